#pragma once
// The process that shows a message box. SDL's box blocks the thread that
// shows it until someone answers, and on X11 may wait in a child of its
// own: no signal reaches the program then. So the box is shown by a fresh
// copy of this program, started only to show it (named vyre-messagebox in
// the process list), which a quit signal can kill with all it started, and
// which the kernel ends with the program however the program ends. A
// forked child could not show it itself: it would share the program's
// display connection (SDL's box shows the cursor and raises the window on
// it) and whatever locks the program's other threads held at the fork.

#include <string>

#include "platform/ChildAnswer.h"
#include "platform/MessageBox.h"

namespace platform {

// The first call of every program that shows boxes, at the top of main. In
// a copy of the program started to show a box, it shows the box, reports
// the button and ends the process, before anything of the program proper
// has run (no file of the player's touched, no line on the terminal). In
// the program itself it returns at once, and from then on its boxes can be
// shown; a program that never calls it cannot start a box process, so its
// boxes are answered as boxes nobody can see.
void ServeMessageBoxProcess(int argc, char** argv);

// What a box process is asked to show.
struct BoxRequest {
  std::string title;
  std::string text;
  MessageBoxButtons buttons = MessageBoxButtons::Ok;
  MessageBoxIcon icon = MessageBoxIcon::Information;
};

// What a box process reports when it ends: the button pressed, that no
// display could show the box (followed by why, in words for the player),
// or that the box was shown and then taken away without a button (its
// window destroyed, what drew it killed, the display gone).
inline constexpr char kBoxPressedOk = 'O';
inline constexpr char kBoxPressedYes = 'Y';
inline constexpr char kBoxPressedNo = 'N';
inline constexpr char kBoxNotShown = 'F';
inline constexpr char kBoxWindowWent = 'W';

struct BoxProcessReply {
  ChildAnswerEnd end = ChildAnswerEnd::NotStarted;
  char report = 0;  // one of the kBox... values, when Answered
  // Why no box process could start (NotStarted), or why it could show no
  // box (kBoxNotShown).
  std::string why;
};

// In the program: shows the box in a box process and waits for its report,
// or for a quit signal (see ChildAnswer.h).
BoxProcessReply ShowInBoxProcess(const BoxRequest& request);

// In the box process: shows the box with what this platform offers (SDL's
// box) and returns the kBox... value of what came of it; for a box that
// could not be shown, says why. The box process watches for the box being
// taken away itself.
char ShowBoxHere(const BoxRequest& request, std::string* whyNotShown);

}  // namespace platform
