#pragma once
// A terminal that takes no bytes, for the writes a test expects to be held
// up: a pipe whose reader is alive but reads nothing (a pager at its prompt,
// "| sleep 600") and already full, a socket likewise (a program's output
// sent to a log collector that stalls), a terminal whose output is paused
// (Ctrl+S), or a terminal's master side whose slave side a program holds
// and never reads, full. A blocking write to any waits until the reader moves,
// which in a test is never.

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include "platform/tests/support/FillWithoutWaiting.h"

namespace platform {

class StuckTerminal {
 public:
  enum class Kind { FullPipe, FullSocket, PausedTerminal, UnreadMaster };

  explicit StuckTerminal(Kind kind) {
    switch (kind) {
      case Kind::FullPipe:
      case Kind::FullSocket:
        MakeFull(kind == Kind::FullSocket);
        break;
      case Kind::PausedTerminal:
        MakePausedTerminal();
        break;
      case Kind::UnreadMaster:
        MakeUnreadMaster();
        break;
    }
  }
  ~StuckTerminal() {
    if (writeEnd_ >= 0) close(writeEnd_);
    if (readEnd_ >= 0) close(readEnd_);
  }
  StuckTerminal(const StuckTerminal&) = delete;
  StuckTerminal& operator=(const StuckTerminal&) = delete;

  // The descriptor to write to; -1 when it could not be made.
  int WriteEnd() const { return writeEnd_; }

 private:
  void MakeFull(bool socket) {
    int ends[2];
    if (socket ? socketpair(AF_UNIX, SOCK_STREAM, 0, ends) != 0 : pipe(ends) != 0) return;
    readEnd_ = ends[0];
    writeEnd_ = ends[1];
    // The description is this pipe's or socket's own, shared with nobody, so
    // its flags may change for the fill.
    if (!FillWithoutWaiting(writeEnd_)) Fail();
  }

  void MakePausedTerminal() {
    readEnd_ = posix_openpt(O_RDWR | O_NOCTTY);
    if (readEnd_ < 0 || grantpt(readEnd_) != 0 || unlockpt(readEnd_) != 0) return Fail();
    const char* name = ptsname(readEnd_);
    writeEnd_ = name != nullptr ? open(name, O_RDWR | O_NOCTTY) : -1;
    // What Ctrl+S does: the terminal's output stops until Ctrl+Q.
    if (writeEnd_ < 0 || tcflow(writeEnd_, TCOOFF) != 0) Fail();
  }

  void MakeUnreadMaster() {
    writeEnd_ = posix_openpt(O_RDWR | O_NOCTTY);
    if (writeEnd_ < 0 || grantpt(writeEnd_) != 0 || unlockpt(writeEnd_) != 0) return Fail();
    const char* name = ptsname(writeEnd_);
    readEnd_ = name != nullptr ? open(name, O_RDWR | O_NOCTTY) : -1;
    // Raw, as the program set it: a terminal that gathers lines takes bytes
    // for good once its line is longer than it holds, dropping them.
    termios raw{};
    if (readEnd_ < 0 || tcgetattr(readEnd_, &raw) != 0) return Fail();
    cfmakeraw(&raw);
    if (tcsetattr(readEnd_, TCSANOW, &raw) != 0) return Fail();
    // Filled again and again until a poll finds no room: the terminal moves
    // what it was given on to its slave side a while after the write. The
    // master side is this terminal's own, so its flags may change for each
    // fill.
    pollfd look{writeEnd_, POLLOUT, POLLOUT};
    for (int round = 0; round < 100 && (look.revents & POLLOUT) != 0; ++round) {
      if (!FillWithoutWaiting(writeEnd_)) return Fail();
      const timespec moment{0, 10000000};
      nanosleep(&moment, nullptr);
      look.revents = 0;
      poll(&look, 1, 0);
    }
    if ((look.revents & POLLOUT) != 0) Fail();
  }

  void Fail() {
    if (writeEnd_ >= 0) close(writeEnd_);
    writeEnd_ = -1;
  }

  int readEnd_ = -1;
  int writeEnd_ = -1;
};

}  // namespace platform
