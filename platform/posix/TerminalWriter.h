#pragma once
// Writing to what a standard stream leads to, which may take no bytes for as
// long as it likes: a pipe nobody reads, a pager at its prompt, a terminal
// paused with Ctrl+S. A write waits where a quit signal can end it, and the
// flush of a crash waits only a moment. The terminal's writer
// (DebugOutputPosix.cpp) holds the lines and takes turns; this part knows of
// lines only that a pipe or terminal takes one of up to PIPE_BUF bytes whole.

#include <sys/stat.h>
#include <sys/uio.h>

#include <atomic>

namespace platform {

// How long a write waits for a terminal that takes no bytes (see
// DebugOutput.h).
enum class Patience {
  // As long as the terminal needs until a quit signal has come; after it, a
  // short while in all, from the first time the terminal keeps a write
  // waiting (finds no room, takes part of a write, refuses it or holds it).
  UntilQuit,
  // The flush of a fatal signal: a moment, so that a reader a little behind
  // still gets the last words and a crash still ends as a crash.
  Crash,
};

// A pipe or terminal is written through a description of the stream's own,
// opened again from /proc without blocking: the descriptor the program was
// given shares its description (and its blocking) with the shell and the
// programs beside it, and between a poll that finds room and a blocking
// write another writer can take the room, leaving the write waiting where a
// quit signal only restarts it. Only a pipe, or a terminal other than a
// master, opens again as itself; where none can be had, a timer bounds each
// write that may block instead. Opened, and what the writer learns of the
// pipe or terminal kept, under the writer's lock; read (and a failure
// marked) in the flush of a fatal signal.
struct OwnDescription {
  std::atomic<int> fd{-1};
  // The pipe or terminal it was opened for (or found not to open again),
  // once known: the stream's descriptor may be pointed elsewhere since (a
  // test capturing standard error, say).
  bool known = false;
  struct stat status {};
  // The number of the terminal whose master side it is, else -1.
  int master = -1;
  // It answered a poll with a hang-up or an error, and no room (the master
  // side of a terminal whose slave side nobody holds, a full pipe whose
  // reader has gone): its lines go nowhere without a wait, until a look
  // finds room and neither (a FIFO's new reader, the slave side opened
  // again), which each write takes, once.
  std::atomic<bool> failed{false};
};

// A standard stream, as its writes see it.
struct TerminalStream {
  const int fd;
  OwnDescription own;
};

// The most pieces one write takes.
constexpr int kMostPieces = 8;

// Writes the pieces (at most kMostPieces), in order, in as few writes as the
// system allows; what the stream does not take in time (see Patience) is
// dropped, as is everything for a stream that has said it failed and not
// come back (see OwnDescription::failed). Under the writer's lock, which keeps the stream's
// description and the grace after a quit; with Patience::Crash, from the
// flush of a fatal signal, safe inside a signal handler.
void WriteToTerminal(TerminalStream& stream, iovec* pieces, int count, Patience patience);

// Tests take the streams' own descriptions away (false), as where none can
// be had (no /proc, a terminal of another account): every write then goes
// through the stream's descriptor. True, the start: wherever one can be had.
void AllowOwnDescriptions(bool allowed);

}  // namespace platform
