// Message boxes: answered from VYRE_MESSAGEBOX in scripted runs, shown by a
// box process otherwise, and told on the terminal whenever nobody pressed a
// button.

#include "platform/MessageBox.h"

#include <strings.h>

#include <cstdlib>
#include <string>

#include "platform/ChildAnswer.h"
#include "platform/DebugOutput.h"
#include "platform/MessageBoxProcess.h"

namespace platform {
namespace {

const char* AnswerName(MessageBoxAnswer answer) {
  switch (answer) {
    case MessageBoxAnswer::Yes:
      return "Yes";
    case MessageBoxAnswer::No:
      return "No";
    case MessageBoxAnswer::Ok:
      break;
  }
  return "OK";
}

// The player is told what was asked and answered, developer switch or not.
void Tell(const std::string& title, const std::string& text, MessageBoxAnswer answer, const std::string& why) {
  const std::string line = "[MessageBox] " + title + " : " + text + " -> " + AnswerName(answer) + why + "\n";
  DebugOutput(line.c_str(), Severity::Warning);
}

// A box nobody could see: the scripted answer, else the first button, the
// one a player would most likely press (Yes or OK).
MessageBoxAnswer AnswerUnattended(const std::string& title, const std::string& text, MessageBoxButtons buttons,
                                  const std::string& why) {
  MessageBoxAnswer answer = MessageBoxAnswer::Ok;
  if (!ScriptedMessageBoxAnswer(buttons, &answer)) {
    answer = buttons == MessageBoxButtons::YesNo ? MessageBoxAnswer::Yes : MessageBoxAnswer::Ok;
  }
  Tell(title, text, answer, why);
  return answer;
}

// A box closed without a button counts as its escape button: the player's
// choices stay as they were.
MessageBoxAnswer Escape(const std::string& title, const std::string& text, MessageBoxButtons buttons, const char* why) {
  const MessageBoxAnswer answer = buttons == MessageBoxButtons::YesNo ? MessageBoxAnswer::No : MessageBoxAnswer::Ok;
  Tell(title, text, answer, why);
  return answer;
}

}  // namespace

bool ScriptedMessageBoxAnswer(MessageBoxButtons buttons, MessageBoxAnswer* answer) {
  const char* value = std::getenv("VYRE_MESSAGEBOX");
  if (!value) return false;
  bool yes = strcasecmp(value, "yes") == 0 || strcasecmp(value, "ok") == 0;
  bool no = strcasecmp(value, "no") == 0;
  if (!yes && !no) return false;
  if (buttons == MessageBoxButtons::Ok) {
    *answer = MessageBoxAnswer::Ok;  // the only button there is
  } else {
    *answer = yes ? MessageBoxAnswer::Yes : MessageBoxAnswer::No;
  }
  return true;
}

MessageBoxAnswer ShowMessageBox(const std::string& title, const std::string& text, MessageBoxButtons buttons,
                                MessageBoxIcon icon) {
  MessageBoxAnswer scripted;
  if (ScriptedMessageBoxAnswer(buttons, &scripted)) return AnswerUnattended(title, text, buttons, "");

  const BoxProcessReply reply = ShowInBoxProcess(BoxRequest{title, text, buttons, icon});
  switch (reply.end) {
    case ChildAnswerEnd::QuitBeforeAsking:
      return Escape(title, text, buttons, " (not shown: the program is ending)");
    case ChildAnswerEnd::QuitWhileAsking:
      return Escape(title, text, buttons, " (closed by a request to quit)");
    case ChildAnswerEnd::NoAnswer:
      // Its process ended without a word (killed alone, say).
      return Escape(title, text, buttons, " (closed: its process ended)");
    case ChildAnswerEnd::NotStarted:
      // A box the display might have shown: the player learns why not.
      return AnswerUnattended(title, text, buttons,
                              " (not shown: cannot start the box process: " + reply.notStartedWhy + ")");
    case ChildAnswerEnd::Answered:
      break;
  }
  switch (reply.report) {
    case kBoxPressedYes:
      return buttons == MessageBoxButtons::YesNo ? MessageBoxAnswer::Yes : MessageBoxAnswer::Ok;
    case kBoxPressedNo:
    case kBoxPressedOk:
      return buttons == MessageBoxButtons::YesNo ? MessageBoxAnswer::No : MessageBoxAnswer::Ok;
    case kBoxWindowWent:
      return Escape(title, text, buttons, " (closed: its window went)");
    default:
      // No display could show it.
      return AnswerUnattended(title, text, buttons, "");
  }
}

}  // namespace platform
