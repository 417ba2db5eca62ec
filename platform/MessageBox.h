#pragma once
// Modal message boxes, each shown by a process of its own (see
// MessageBoxProcess.h). Headless runs never block: when VYRE_MESSAGEBOX is
// set ("yes", "no" or "ok") or no display can show the box, the box is
// written to standard error and answered without asking anybody.
//
// How an answer arrives, and whether it is the player's own (only that may
// be kept beyond this run):
// - a button pressed at the box shown (Return and Escape too; the close
//   button of its frame counts as Escape): that button, their own;
// - VYRE_MESSAGEBOX: its answer, their own; the terminal says it;
// - the box could not be shown (no display answers, the X server has none
//   of the fonts it is written in, no box process could start): the first
//   button (Yes or OK), the one a player would most likely press, taken
//   for them; the terminal says it was not shown and why;
// - the box was shown and went without a button (its window destroyed, its
//   processes killed or crashed, the display gone): its escape button (No
//   or OK), so the player's choices stay as they were, taken for them; the
//   terminal says how;
// - a quit signal (see QuitSignals.h) while it waits, or before it (it is
//   then not shown): the escape button, taken for them; the terminal says
//   which, and the quit request stays for the event poll, so the program
//   ends as a quit does.
// A box waits for its player as long as they take: no time runs out on it.

#include <string>

namespace platform {

enum class MessageBoxButtons { Ok, YesNo };
enum class MessageBoxIcon { Information, Exclamation, Error };
enum class MessageBoxAnswer { Ok, Yes, No };

// What came of a box.
struct MessageBoxReply {
  MessageBoxAnswer answer = MessageBoxAnswer::Ok;
  // The player gave it (see above); an answer taken for them serves this run only.
  bool playersOwn = false;
};

// Shows the box and returns what came of it.
MessageBoxReply ShowMessageBox(const std::string& title, const std::string& text, MessageBoxButtons buttons,
                               MessageBoxIcon icon);

// The answer a scripted run gives for a box with these buttons, or false when
// VYRE_MESSAGEBOX does not script it (unset, or a value that fits no button).
bool ScriptedMessageBoxAnswer(MessageBoxButtons buttons, MessageBoxAnswer* answer);

}  // namespace platform
