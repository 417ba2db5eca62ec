#pragma once
// Modal message boxes. Headless runs never block: when VYRE_MESSAGEBOX is set
// ("yes", "no" or "ok") or no display can show the box, the box is written to
// standard error and answered without asking anybody. A quit signal (see
// QuitSignals.h) while a box waits closes it without a button: it answers
// as its escape button (OK, or No), and the request stays for the event
// poll, so the program then ends as a quit does. A box asked for after
// such a signal is not shown and answers the same; the terminal tells
// which of the two happened.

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

// What a box's process reports when it ends: the button pressed, or that
// it could not show the box (no display).
inline constexpr char kBoxPressedOk = 'O';
inline constexpr char kBoxPressedYes = 'Y';
inline constexpr char kBoxPressedNo = 'N';
inline constexpr char kBoxNotShown = 'F';

// A box shown by something else than SDL, for tests: it runs in the box's
// own process and returns what that process reports (it may also never
// return, as a box nobody answers).
using MessageBoxStandIn = char (*)(MessageBoxButtons buttons);

// Installs the stand-in (null: SDL's box again); returns the previous one.
MessageBoxStandIn SetMessageBoxStandIn(MessageBoxStandIn standIn);

}  // namespace platform
