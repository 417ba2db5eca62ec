#pragma once
// A question put to a child process (a message box, say), waited for in a
// way a quit signal can end: a box must never keep the program up after the
// player asked it to end, and a box a library shows cannot be interrupted
// inside the program, but a process can be killed.

#include <functional>
#include <string>

namespace platform {

enum class ChildAnswerEnd {
  Answered,          // the child wrote its answer
  NotStarted,        // no child could be made
  NoAnswer,          // the child ended without answering (killed, say)
  QuitBeforeAsking,  // a quit signal had come already: no child was made
  QuitWhileAsking,   // a quit signal came while the child was asked; the child and its group are gone
};

// The most an answer holds: a few words, written at once (a pipe keeps a
// write of up to 4096 bytes whole).
inline constexpr size_t kMaxChildAnswerBytes = 512;

struct ChildAnswer {
  ChildAnswerEnd end = ChildAnswerEnd::NotStarted;
  std::string answer;  // what the child wrote, when Answered: never empty
  int error = 0;       // why no child could be made (an errno), when NotStarted
};

// Runs ask in a forked child, in a process group of its own (so what the
// child starts in turn goes with it), and waits for the answer it writes to
// the descriptor it is given: at most kMaxChildAnswerBytes, in one write. The
// wait also ends when the child ends without an answer, even while something
// it started still holds the descriptor (a child killed alone). A quit signal
// (QuitSignals.h) while it waits ends it too, and one that came before makes
// no child at all; the quit request stays pending for the event poll.
// However the wait ends, the child's group is killed and the child reaped;
// and should the program end while it waits, however it ends (killed
// outright, say), the kernel kills the child, through an exec too (what the
// child starts in turn is its own to end). In the child, ask runs just after
// fork: only async-signal-safe calls (it may exec).
ChildAnswer WaitForChildAnswer(const std::function<void(int answerFd)>& ask);

}  // namespace platform
