// The box process is this program's own executable, started again with its
// request in the environment: a hook that runs before anything else of the
// program serves it and never returns.

#include "platform/sdl/MessageBoxProcess.h"

#include <SDL2/SDL.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

extern char** environ;

namespace platform {
namespace {

// The box process's request, in its environment, and where its answer goes.
constexpr char kBoxFormVariable[] = "VYRE_MESSAGEBOX_PROCESS";  // buttons and icon, one digit each
constexpr char kBoxTitleVariable[] = "VYRE_MESSAGEBOX_TITLE";
constexpr char kBoxTextVariable[] = "VYRE_MESSAGEBOX_TEXT";
constexpr char kBoxVariablePrefix[] = "VYRE_MESSAGEBOX_";
constexpr int kBoxAnswerFd = 3;

// In the box process: SDL's box, and what was pressed.
char ShowSdlBox(const char* title, const char* text, MessageBoxButtons buttons, MessageBoxIcon icon) {
  Uint32 flags = SDL_MESSAGEBOX_INFORMATION;
  if (icon == MessageBoxIcon::Exclamation) flags = SDL_MESSAGEBOX_WARNING;
  if (icon == MessageBoxIcon::Error) flags = SDL_MESSAGEBOX_ERROR;
  const SDL_MessageBoxButtonData okButtons[] = {
      {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT | SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, 0, "OK"}};
  const SDL_MessageBoxButtonData yesNoButtons[] = {{SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, 1, "Yes"},
                                                   {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, 2, "No"}};
  SDL_MessageBoxData data{};
  data.flags = flags;
  data.title = title;
  data.message = text;
  if (buttons == MessageBoxButtons::YesNo) {
    data.numbuttons = 2;
    data.buttons = yesNoButtons;
  } else {
    data.numbuttons = 1;
    data.buttons = okButtons;
  }
  int pressed = -1;
  if (SDL_ShowMessageBox(&data, &pressed) != 0) return kBoxNotShown;
  if (buttons == MessageBoxButtons::Ok) return kBoxPressedOk;
  return pressed == 1 ? kBoxPressedYes : kBoxPressedNo;
}

// In the box process: the box goes with the program however the program
// ends (killed outright, say), with the box SDL may fork. A watcher
// process, made while the box process has one thread only (SDL forks
// again, which another thread's locks would spoil), waits for the answer
// pipe's far end to close, then kills the box's whole group; it dies with
// the box process, so it never keeps the pipe open alone.
void WatchTheProgram() {
  const pid_t box = getpid();
  if (fork() != 0) return;
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (getppid() != box) _exit(0);
  pollfd farEnd{kBoxAnswerFd, 0, 0};  // a write end reports only that its reader has gone
  while (poll(&farEnd, 1, -1) < 0 && errno == EINTR) {
  }
  kill(0, SIGKILL);
  _exit(0);
}

// A copy of the program started to show one box shows it, reports the
// button and ends, before anything of the program proper has run: no
// other static initialiser, no main, no file of the player's touched.
__attribute__((constructor(101))) void ServeBoxProcess() {
  const char* form = std::getenv(kBoxFormVariable);
  struct stat answerPipe {};
  if (form == nullptr || fstat(kBoxAnswerFd, &answerPipe) != 0 || !S_ISFIFO(answerPipe.st_mode)) return;
  // Started through /proc/self/exe, it would show as "exe" where most
  // tools look (ps -e, top, pgrep), whatever its first argument says.
  prctl(PR_SET_NAME, "vyre-messagebox");
  const bool yesNo = form[0] == '1';
  const char iconDigit = form[0] != '\0' ? form[1] : '\0';
  const MessageBoxIcon icon = iconDigit == '1'   ? MessageBoxIcon::Exclamation
                              : iconDigit == '2' ? MessageBoxIcon::Error
                                                 : MessageBoxIcon::Information;
  WatchTheProgram();
  const char* title = std::getenv(kBoxTitleVariable);
  const char* text = std::getenv(kBoxTextVariable);
  const char answer = ShowSdlBox(title != nullptr ? title : "", text != nullptr ? text : "",
                                 yesNo ? MessageBoxButtons::YesNo : MessageBoxButtons::Ok, icon);
  _exit(write(kBoxAnswerFd, &answer, 1) == 1 ? 0 : 1);
}

// A box process that could not start never showed its box: it says so, and
// the box is answered as one no display can show (a box process that ends
// without a word was closed, by whoever ended it).
void SayNotShown(int answerFd) {
  const char notShown = kBoxNotShown;
  [[maybe_unused]] const ssize_t written = write(answerFd, &notShown, 1);
}

// Everything the box process is started with, made before the fork: the
// child may only exec.
class BoxProcessLaunch {
 public:
  BoxProcessLaunch(const std::string& title, const std::string& text, MessageBoxButtons buttons, MessageBoxIcon icon) {
    for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
      if (std::strncmp(*entry, kBoxVariablePrefix, sizeof kBoxVariablePrefix - 1) != 0) environment_.push_back(*entry);
    }
    const char form[] = {buttons == MessageBoxButtons::YesNo ? '1' : '0',
                         icon == MessageBoxIcon::Exclamation ? '1'
                         : icon == MessageBoxIcon::Error     ? '2'
                                                             : '0',
                         '\0'};
    environment_.push_back(std::string(kBoxFormVariable) + "=" + form);
    environment_.push_back(std::string(kBoxTitleVariable) + "=" + title);
    environment_.push_back(std::string(kBoxTextVariable) + "=" + text);
    for (std::string& entry : environment_) environmentPointers_.push_back(entry.data());
    environmentPointers_.push_back(nullptr);
  }

  // In the forked child: the answer descriptor becomes the box process's
  // only one beyond the standard three, then the program starts again.
  void Exec(int answerFd) {
    if (answerFd == kBoxAnswerFd) {
      fcntl(kBoxAnswerFd, F_SETFD, 0);
    } else if (dup2(answerFd, kBoxAnswerFd) != kBoxAnswerFd) {
      SayNotShown(answerFd);
      return;
    }
    close_range(kBoxAnswerFd + 1, ~0U, 0);
    char name[] = "vyre-messagebox";
    char* arguments[] = {name, nullptr};
    execve("/proc/self/exe", arguments, environmentPointers_.data());
    SayNotShown(kBoxAnswerFd);
  }

 private:
  std::vector<std::string> environment_;
  std::vector<char*> environmentPointers_;
};

}  // namespace

ChildAnswer ShowInBoxProcess(const std::string& title, const std::string& text, MessageBoxButtons buttons,
                             MessageBoxIcon icon) {
  BoxProcessLaunch launch(title, text, buttons, icon);
  return WaitForChildAnswer([&launch](int answerFd) { launch.Exec(answerFd); });
}

}  // namespace platform
