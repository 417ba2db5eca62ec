#pragma once
// A terminal, pipe or socket whose other side has gone, for the writes a
// test expects to go nowhere: nobody will ever read what is written there,
// and a write must neither end the program nor wait for a reader. Each kind
// answers a poll for room its own way.

#include <fcntl.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <unistd.h>

#include "platform/tests/support/FillWithoutWaiting.h"

namespace platform {

class GoneTerminal {
 public:
  enum class Kind {
    // Room, and an error: a write fails with EPIPE.
    PipeWithoutReader,
    // An error and no room.
    FullPipeWithoutReader,
    // Room, and a hang-up: a write fails with EPIPE.
    SocketWithoutPeer,
    // A terminal's slave side whose master side has closed (the terminal
    // window closed): room, a hang-up and an error; a write fails with EIO.
    TerminalThatHungUp,
    // A terminal's master side whose slave side has closed (the program
    // that read it through the terminal ended): a hang-up, with room while
    // the terminal holds bytes nobody will read and without once it is full,
    // when a write that blocks waits for good.
    MasterWithoutSlave,
  };

  explicit GoneTerminal(Kind kind) {
    switch (kind) {
      case Kind::PipeWithoutReader:
      case Kind::FullPipeWithoutReader:
        MakePipeWithoutReader(kind == Kind::FullPipeWithoutReader);
        break;
      case Kind::SocketWithoutPeer:
        MakeSocketWithoutPeer();
        break;
      case Kind::TerminalThatHungUp:
      case Kind::MasterWithoutSlave:
        MakeTerminalWithOneSide(kind == Kind::MasterWithoutSlave);
        break;
    }
  }
  ~GoneTerminal() {
    if (writeEnd_ >= 0) close(writeEnd_);
  }
  GoneTerminal(const GoneTerminal&) = delete;
  GoneTerminal& operator=(const GoneTerminal&) = delete;

  // The descriptor to write to; -1 when it could not be made.
  int WriteEnd() const { return writeEnd_; }

 private:
  void MakePipeWithoutReader(bool full) {
    int ends[2];
    if (pipe(ends) != 0) return;
    writeEnd_ = ends[1];
    // The description is this pipe's own, shared with nobody, so its flags
    // may change for the fill.
    if (full && !FillWithoutWaiting(writeEnd_)) return Fail(ends[0]);
    close(ends[0]);
  }

  void MakeSocketWithoutPeer() {
    int ends[2];
    if (socketpair(AF_UNIX, SOCK_STREAM, 0, ends) != 0) return;
    writeEnd_ = ends[0];
    close(ends[1]);
  }

  // A terminal of which only the master side (master) or only the slave
  // side stays open.
  void MakeTerminalWithOneSide(bool master) {
    const int masterSide = posix_openpt(O_RDWR | O_NOCTTY);
    if (masterSide < 0 || grantpt(masterSide) != 0 || unlockpt(masterSide) != 0) return Fail(masterSide);
    const char* name = ptsname(masterSide);
    const int slaveSide = name != nullptr ? open(name, O_RDWR | O_NOCTTY) : -1;
    if (slaveSide < 0) return Fail(masterSide);
    writeEnd_ = master ? masterSide : slaveSide;
    close(master ? slaveSide : masterSide);
  }

  void Fail(int other) {
    if (other >= 0) close(other);
    if (writeEnd_ >= 0) close(writeEnd_);
    writeEnd_ = -1;
  }

  int writeEnd_ = -1;
};

}  // namespace platform
