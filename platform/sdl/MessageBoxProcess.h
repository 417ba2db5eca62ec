#pragma once
// The process that shows a message box. SDL's box blocks the thread that
// shows it until someone answers, and on X11 may wait in a child of its
// own: no signal reaches the program then. So the box is shown by a fresh
// copy of this program, started only to show it, which a quit signal can
// kill with all it started. A forked child could not show it itself: it
// would share the program's display connection (SDL's box shows the
// cursor and raises the window on it) and whatever locks the program's
// other threads held at the fork.

#include <string>

#include "platform/ChildAnswer.h"
#include "platform/MessageBox.h"

namespace platform {

// Shows SDL's box in a box process and waits for the byte it reports (the
// kBox... values of MessageBox.h), or for a quit signal (see ChildAnswer.h).
ChildAnswer ShowInBoxProcess(const std::string& title, const std::string& text, MessageBoxButtons buttons,
                             MessageBoxIcon icon);

}  // namespace platform
