#pragma once
// Modal message boxes, each shown by a process of its own (see
// MessageBoxProcess.h). Headless runs never block: when VYRE_MESSAGEBOX is
// set ("yes", "no" or "ok") or no display can show the box, the box is
// written to standard error and answered without asking anybody. A box
// that was shown and went without a button (its window destroyed or its
// processes killed from outside, the display gone) answers as its escape
// button (OK, or No), and so does one a quit signal (see QuitSignals.h)
// closes while it waits; the quit request then stays for the event poll,
// so the program ends as a quit does. A box asked for after such a signal
// is not shown and answers the same. The terminal tells which of these
// happened.

#include <string>

namespace platform {

enum class MessageBoxButtons { Ok, YesNo };
enum class MessageBoxIcon { Information, Exclamation, Error };
enum class MessageBoxAnswer { Ok, Yes, No };

// Shows the box and returns the button the player chose.
MessageBoxAnswer ShowMessageBox(const std::string& title, const std::string& text, MessageBoxButtons buttons,
                                MessageBoxIcon icon);

// The answer a scripted run gives for a box with these buttons, or false when
// VYRE_MESSAGEBOX does not script it (unset, or a value that fits no button).
bool ScriptedMessageBoxAnswer(MessageBoxButtons buttons, MessageBoxAnswer* answer);

}  // namespace platform
