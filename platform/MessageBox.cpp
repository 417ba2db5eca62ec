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

// The answer VYRE_MESSAGEBOX gives: the player's own, told as such.
MessageBoxReply AnswerScripted(const std::string& title, const std::string& text, MessageBoxAnswer answer) {
  Tell(title, text, answer, "");
  return MessageBoxReply{answer, true};
}

// A box nobody could see: the first button, the one a player would most
// likely press (Yes or OK), taken for this run only.
MessageBoxReply AnswerUnseen(const std::string& title, const std::string& text, MessageBoxButtons buttons,
                             const std::string& why) {
  const MessageBoxAnswer answer = buttons == MessageBoxButtons::YesNo ? MessageBoxAnswer::Yes : MessageBoxAnswer::Ok;
  Tell(title, text, answer, " (not shown: " + why + ")");
  return MessageBoxReply{answer, false};
}

// A box closed without a button counts as its escape button: the player's
// choices stay as they were.
MessageBoxReply Escape(const std::string& title, const std::string& text, MessageBoxButtons buttons, const char* why) {
  const MessageBoxAnswer answer = buttons == MessageBoxButtons::YesNo ? MessageBoxAnswer::No : MessageBoxAnswer::Ok;
  Tell(title, text, answer, why);
  return MessageBoxReply{answer, false};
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

MessageBoxReply ShowMessageBox(const std::string& title, const std::string& text, MessageBoxButtons buttons,
                               MessageBoxIcon icon) {
  MessageBoxAnswer scripted;
  if (ScriptedMessageBoxAnswer(buttons, &scripted)) return AnswerScripted(title, text, scripted);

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
      return AnswerUnseen(title, text, buttons, "cannot start the box process: " + reply.why);
    case ChildAnswerEnd::Answered:
      break;
  }
  switch (reply.report) {
    case kBoxPressedYes:
      return MessageBoxReply{buttons == MessageBoxButtons::YesNo ? MessageBoxAnswer::Yes : MessageBoxAnswer::Ok, true};
    case kBoxPressedNo:
    case kBoxPressedOk:
      return MessageBoxReply{buttons == MessageBoxButtons::YesNo ? MessageBoxAnswer::No : MessageBoxAnswer::Ok, true};
    case kBoxWindowWent:
      return Escape(title, text, buttons, " (closed: its window went)");
    case kBoxNotShown:
      // No display could show it: its process says why.
      return AnswerUnseen(title, text, buttons, reply.why);
    default:
      return AnswerUnseen(title, text, buttons, "the box process's report could not be read");
  }
}

}  // namespace platform
