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
  return answer == MessageBoxAnswer::Yes ? "Yes" : answer == MessageBoxAnswer::No ? "No" : "OK";
}

// The first button, the one a player would most likely press (Yes or OK).
MessageBoxAnswer FirstButton(MessageBoxButtons buttons) {
  return buttons == MessageBoxButtons::YesNo ? MessageBoxAnswer::Yes : MessageBoxAnswer::Ok;
}

// The escape button (No or OK).
MessageBoxAnswer EscapeButton(MessageBoxButtons buttons) {
  return buttons == MessageBoxButtons::YesNo ? MessageBoxAnswer::No : MessageBoxAnswer::Ok;
}

// The player is told what was asked and answered, developer switch or not.
MessageBoxReply Told(const std::string& title, const std::string& text, MessageBoxReply reply, const std::string& why) {
  const std::string line = "[MessageBox] " + title + " : " + text + " -> " + AnswerName(reply.answer) + why + "\n";
  DebugOutput(line.c_str(), Severity::Warning);
  return reply;
}

}  // namespace

bool ScriptedMessageBoxAnswer(MessageBoxButtons buttons, MessageBoxAnswer* answer) {
  const char* value = std::getenv("VYRE_MESSAGEBOX");
  if (!value) return false;
  bool yes = strcasecmp(value, "yes") == 0 || strcasecmp(value, "ok") == 0;
  bool no = strcasecmp(value, "no") == 0;
  if (!yes && !no) return false;
  // A box with OK alone answers OK either way: the only button there is.
  *answer = yes ? FirstButton(buttons) : EscapeButton(buttons);
  return true;
}

MessageBoxReply ShowMessageBox(const std::string& title, const std::string& text, MessageBoxButtons buttons,
                               MessageBoxIcon icon) {
  MessageBoxAnswer scripted;
  if (ScriptedMessageBoxAnswer(buttons, &scripted)) return Told(title, text, {scripted, true}, "");
  // A box nobody could see: the first button, taken for this run only.
  const auto unseen = [&](const std::string& why) {
    return Told(title, text, {FirstButton(buttons), false}, " (not shown: " + why + ")");
  };
  // A box closed without a button counts as its escape button: the player's
  // choices stay as they were.
  const auto escape = [&](const char* why) { return Told(title, text, {EscapeButton(buttons), false}, why); };

  const BoxProcessReply reply = ShowInBoxProcess(BoxRequest{title, text, buttons, icon});
  switch (reply.end) {
    case ChildAnswerEnd::QuitBeforeAsking:
      return escape(" (not shown: the program is ending)");
    case ChildAnswerEnd::QuitWhileAsking:
      return escape(" (closed by a request to quit)");
    case ChildAnswerEnd::NoAnswer:
      return escape(" (closed: its process ended)");
    case ChildAnswerEnd::NotStarted:
      return unseen("cannot start the box process: " + reply.why);
    case ChildAnswerEnd::Answered:
      break;
  }
  if (reply.report == kBoxPressedYes) return MessageBoxReply{FirstButton(buttons), true};
  if (reply.report == kBoxPressedNo || reply.report == kBoxPressedOk)
    return MessageBoxReply{EscapeButton(buttons), true};
  if (reply.report == kBoxWindowWent) return escape(" (closed: its window went)");
  if (reply.report == kBoxNotShown) return unseen(reply.why);
  return unseen("the box process's report could not be read");
}

}  // namespace platform
