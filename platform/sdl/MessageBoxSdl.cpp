// Message boxes over SDL2, answered from VYRE_MESSAGEBOX in scripted runs,
// shown by a process of their own otherwise (see MessageBoxProcess.h).

#include <strings.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "platform/ChildAnswer.h"
#include "platform/DebugOutput.h"
#include "platform/MessageBox.h"
#include "platform/sdl/MessageBoxProcess.h"

namespace platform {
namespace {

MessageBoxStandIn gStandIn = nullptr;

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
void Tell(const std::string& title, const std::string& text, MessageBoxAnswer answer, const char* why) {
  const std::string line = "[MessageBox] " + title + " : " + text + " -> " + AnswerName(answer) + why + "\n";
  DebugOutput(line.c_str(), Severity::Warning);
}

MessageBoxAnswer AnswerUnattended(const std::string& title, const std::string& text, MessageBoxButtons buttons) {
  MessageBoxAnswer answer = MessageBoxAnswer::Ok;
  if (!ScriptedMessageBoxAnswer(buttons, &answer)) {
    // Nobody can see the box: take the first button, the one a player would
    // most likely press (Yes or OK).
    answer = buttons == MessageBoxButtons::YesNo ? MessageBoxAnswer::Yes : MessageBoxAnswer::Ok;
  }
  Tell(title, text, answer, "");
  return answer;
}

// A box closed without a button counts as its escape button.
MessageBoxAnswer EscapeAnswer(MessageBoxButtons buttons) {
  return buttons == MessageBoxButtons::YesNo ? MessageBoxAnswer::No : MessageBoxAnswer::Ok;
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

MessageBoxStandIn SetMessageBoxStandIn(MessageBoxStandIn standIn) {
  const MessageBoxStandIn previous = gStandIn;
  gStandIn = standIn;
  return previous;
}

MessageBoxAnswer ShowMessageBox(const std::string& title, const std::string& text, MessageBoxButtons buttons,
                                MessageBoxIcon icon) {
  MessageBoxAnswer scripted;
  if (ScriptedMessageBoxAnswer(buttons, &scripted)) return AnswerUnattended(title, text, buttons);

  ChildAnswer reply;
  if (const MessageBoxStandIn standIn = gStandIn) {
    reply = WaitForChildAnswer([standIn, buttons](int answerFd) {
      const char pressed = standIn(buttons);
      [[maybe_unused]] const ssize_t written = write(answerFd, &pressed, 1);
    });
  } else {
    reply = ShowInBoxProcess(title, text, buttons, icon);
  }
  switch (reply.end) {
    case ChildAnswerEnd::QuitPending: {
      // The program is ending: the box is never put up.
      const MessageBoxAnswer answer = EscapeAnswer(buttons);
      Tell(title, text, answer, " (not shown: the program is ending)");
      return answer;
    }
    case ChildAnswerEnd::QuitAsked: {
      // The program is ending: the box goes without a button.
      const MessageBoxAnswer answer = EscapeAnswer(buttons);
      Tell(title, text, answer, " (closed by a request to quit)");
      return answer;
    }
    case ChildAnswerEnd::NoAnswer: {
      // Its process ended without a word (killed alone, say): the box went
      // without a button, and the player's choices stay as they were.
      const MessageBoxAnswer answer = EscapeAnswer(buttons);
      Tell(title, text, answer, " (closed: its process ended)");
      return answer;
    }
    case ChildAnswerEnd::NotStarted:
      return AnswerUnattended(title, text, buttons);
    case ChildAnswerEnd::Answered:
      break;
  }
  switch (reply.answer) {
    case kBoxPressedYes:
      return buttons == MessageBoxButtons::YesNo ? MessageBoxAnswer::Yes : MessageBoxAnswer::Ok;
    case kBoxPressedNo:
    case kBoxPressedOk:
      return EscapeAnswer(buttons);
    default:
      // No display could show it.
      return AnswerUnattended(title, text, buttons);
  }
}

}  // namespace platform
