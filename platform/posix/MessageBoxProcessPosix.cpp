// The box process is this program's own executable, started again with its
// request in the environment and its answer pipe as descriptor 3; the top
// of main serves it and never returns.

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/ChildAnswer.h"
#include "platform/MessageBoxProcess.h"
#include "platform/ReadableText.h"
#include "platform/posix/ParentDeath.h"

extern char** environ;

namespace platform {

// A box shown by something else than the box process, for tests: it runs
// in a forked child of the program and returns what a box process reports
// (it may also never return, as a box nobody answers). Declared for the
// tests in platform/tests/support/MessageBoxStandIn.h.
using MessageBoxStandIn = char (*)(MessageBoxButtons buttons);
MessageBoxStandIn SetMessageBoxStandIn(MessageBoxStandIn standIn);

namespace {

// The box process's request, in its environment, and where its answer goes.
// Buttons and icon, one digit each: their places in their enums.
constexpr char kBoxFormVariable[] = "VYRE_MESSAGEBOX_PROCESS";
constexpr char kBoxTitleVariable[] = "VYRE_MESSAGEBOX_TITLE";
constexpr char kBoxTextVariable[] = "VYRE_MESSAGEBOX_TEXT";
constexpr char kBoxVariablePrefix[] = "VYRE_MESSAGEBOX_";
constexpr int kBoxAnswerFd = 3;
// What is started, and the names it shows in the process list (what ps,
// top and pgrep go by): the box process and the box SDL draws in a child
// of it carry the first, the watcher the second.
constexpr char kBoxExecutable[] = "/proc/self/exe";
constexpr char kBoxProcessName[] = "vyre-messagebox";
constexpr char kWatcherName[] = "vyre-boxwatch";
// The report of a box process that could not start, followed by the
// errno of the failed step as one byte (every errno fits).
constexpr char kBoxNotStarted = 'S';

MessageBoxStandIn gStandIn = nullptr;
// Set once main has called ServeMessageBoxProcess: a copy of this program
// started as a box process then shows the box rather than run the program.
bool gServesBoxProcess = false;

// ---- In the box process ----

// The box process itself, as its children see it.
pid_t gBoxProcess = -1;
// Its watcher, whose end says nothing about the box.
pid_t gWatcher = -1;
// Set once the first child the box was drawn in has ended.
volatile sig_atomic_t gFirstBoxChildEnded = 0;

// Sends the report, in one write, and ends the box process.
[[noreturn]] void Report(std::string_view report) {
  _exit(write(kBoxAnswerFd, report.data(), report.size()) == static_cast<ssize_t>(report.size()) ? 0 : 1);
}

// The box goes with the program however the program ends (killed outright,
// say), with all the box process starts: the kernel kills the box process
// when the program ends (see ChildAnswer.h), and each child of the box
// process when the box process ends. The tie is made in every child as
// fork() makes it: the child SDL draws the box in, zenity where SDL starts
// it, the watcher. They are forked by the box process's one thread, the
// thread that shows the box and outlives them.
void TieToTheBoxProcess() { EndWithParent(gBoxProcess); }

// A second guard, for where the kernel's tie does not last through the exec
// that started the box process (an executable that gains privileges). A
// watcher process, made while the box process has one thread only (SDL
// forks again, which another thread's locks would spoil), waits for the
// answer pipe's far end to close, then kills the box's whole group; it is
// tied to the box process, so it never keeps the pipe open alone.
pid_t StartWatcher() {
  const pid_t watcher = fork();
  if (watcher != 0) return watcher;
  prctl(PR_SET_NAME, kWatcherName);
  pollfd farEnd{kBoxAnswerFd, 0, 0};  // a write end reports only that its reader has gone
  while (poll(&farEnd, 1, -1) < 0 && errno == EINTR) {
  }
  kill(0, SIGKILL);
  _exit(0);
}

// SDL's X11 box draws in a child of its own, which opens its own display
// connection and writes the button back. When that child goes without a
// button (killed; or ended by Xlib's error handlers, which exit 1, once its
// window was destroyed, its connection killed or the display lost), SDL
// tries its other back-ends and fails as it does for a box that never came
// up, its error text overwritten ("No message system available"): nothing
// SDL returns tells the two apart. How the child ended does: a child that
// could not show its box (no display, no fonts) reports that and exits 0.
// The kernel hands that ending to this handler whoever reaps the child
// (SDL does). A box child killed by a signal always had its box taken
// away; an exit status speaks only for the first child, as SDL tries X11
// before any other back-end, and a later child (the Wayland back-end's
// zenity) tells its buttons by its exit status. The report goes at once,
// from the handler: left to go on, SDL would put up another back-end's
// box in place of the one the player saw taken away.
void OnChildEnded(int, siginfo_t* ended, void*) {
  if (ended->si_pid == gWatcher) {
    waitpid(gWatcher, nullptr, WNOHANG);  // the box stays, tied to the program by the kernel alone
    return;
  }
  const bool first = gFirstBoxChildEnded == 0;
  gFirstBoxChildEnded = 1;
  const bool killed = ended->si_code == CLD_KILLED || ended->si_code == CLD_DUMPED;
  const bool endedByXlib = first && ended->si_code == CLD_EXITED && ended->si_status != 0;
  if (!killed && !endedByXlib) return;
  waitpid(ended->si_pid, nullptr, WNOHANG);  // unless SDL has already
  Report({&kBoxWindowWent, 1});
}

// True when this process was started to show a box: its name, its request
// and its answer pipe, as BoxProcessLaunch leaves them.
bool TakeBoxRequest(int argc, char** argv, BoxRequest* request) {
  const char* form = std::getenv(kBoxFormVariable);
  struct stat answerPipe {};
  if (argc < 1 || argv[0] == nullptr || std::strcmp(argv[0], kBoxProcessName) != 0 || form == nullptr ||
      fstat(kBoxAnswerFd, &answerPipe) != 0 || !S_ISFIFO(answerPipe.st_mode)) {
    return false;
  }
  request->buttons = form[0] == '1' ? MessageBoxButtons::YesNo : MessageBoxButtons::Ok;
  const char icon = form[0] != '\0' ? form[1] : '\0';
  if (icon == '1' || icon == '2') request->icon = static_cast<MessageBoxIcon>(icon - '0');
  const char* title = std::getenv(kBoxTitleVariable);
  const char* text = std::getenv(kBoxTextVariable);
  request->title = title != nullptr ? title : "";
  request->text = text != nullptr ? text : "";
  return true;
}

// ---- In the program ----

// Said by the child when the box process cannot start: one write.
void SayNotStarted(int answerFd, int error) {
  const char report[] = {kBoxNotStarted, static_cast<char>(error)};
  [[maybe_unused]] const ssize_t written = write(answerFd, report, sizeof report);
}

// Everything the box process is started with, made before the fork: the
// child may only exec.
class BoxProcessLaunch {
 public:
  explicit BoxProcessLaunch(const BoxRequest& request) {
    for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
      if (std::strncmp(*entry, kBoxVariablePrefix, sizeof kBoxVariablePrefix - 1) != 0) environment_.push_back(*entry);
    }
    const char form[] = {static_cast<char>('0' + static_cast<int>(request.buttons)),
                         static_cast<char>('0' + static_cast<int>(request.icon)), '\0'};
    environment_.push_back(std::string(kBoxFormVariable) + "=" + form);
    environment_.push_back(std::string(kBoxTitleVariable) + "=" + request.title);
    environment_.push_back(std::string(kBoxTextVariable) + "=" + request.text);
    for (std::string& entry : environment_) environmentPointers_.push_back(entry.data());
    environmentPointers_.push_back(nullptr);
  }

  // In the forked child: the answer descriptor becomes the box process's
  // only one beyond the standard three, then the program starts again.
  void Exec(int answerFd) {
    if (answerFd == kBoxAnswerFd) {
      fcntl(kBoxAnswerFd, F_SETFD, 0);
    } else if (dup2(answerFd, kBoxAnswerFd) != kBoxAnswerFd) {
      SayNotStarted(answerFd, errno);
      return;
    }
    close_range(kBoxAnswerFd + 1, ~0U, 0);
    char name[sizeof kBoxProcessName];
    std::memcpy(name, kBoxProcessName, sizeof name);
    char* arguments[] = {name, nullptr};
    execve(kBoxExecutable, arguments, environmentPointers_.data());
    SayNotStarted(kBoxAnswerFd, errno);
  }

 private:
  std::vector<std::string> environment_;
  std::vector<char*> environmentPointers_;
};

// What the box process (or the stand-in) reported, as the program reads it.
BoxProcessReply ReplyFrom(const ChildAnswer& answer) {
  BoxProcessReply reply;
  reply.end = answer.end;
  if (answer.end == ChildAnswerEnd::NotStarted) {
    reply.why = std::strerror(answer.error);
  } else if (answer.end == ChildAnswerEnd::Answered && answer.answer[0] == kBoxNotStarted) {
    reply.end = ChildAnswerEnd::NotStarted;
    const int error = answer.answer.size() > 1 ? static_cast<unsigned char>(answer.answer[1]) : 0;
    reply.why = std::string(kBoxExecutable) + ": " + (error != 0 ? std::strerror(error) : "no reason given");
  } else if (answer.end == ChildAnswerEnd::Answered) {
    reply.report = answer.answer[0];
    if (reply.report == kBoxNotShown) {
      // Words from the X server and SDL: the terminal shows them as one
      // line, whatever bytes they hold.
      reply.why = answer.answer.size() > 1 ? ReadableText(answer.answer.substr(1)) : "no reason given";
    }
  }
  return reply;
}

}  // namespace

MessageBoxStandIn SetMessageBoxStandIn(MessageBoxStandIn standIn) { return std::exchange(gStandIn, standIn); }

void ServeMessageBoxProcess(int argc, char** argv) {
  BoxRequest request;
  if (!TakeBoxRequest(argc, argv, &request)) {
    gServesBoxProcess = true;
    return;
  }
  // Started through /proc/self/exe, it would show as "exe" where most
  // tools look (ps -e, top, pgrep), whatever its first argument says.
  prctl(PR_SET_NAME, kBoxProcessName);
  gBoxProcess = getpid();
  // Refused only short of memory: the watcher then stands alone.
  [[maybe_unused]] const int tied = pthread_atfork(nullptr, nullptr, &TieToTheBoxProcess);
  gWatcher = StartWatcher();
  struct sigaction judge {};
  judge.sa_sigaction = OnChildEnded;
  judge.sa_flags = SA_SIGINFO | SA_NOCLDSTOP | SA_RESTART;
  sigemptyset(&judge.sa_mask);
  sigaction(SIGCHLD, &judge, nullptr);
  std::string whyNotShown;
  std::string report(1, ShowBoxHere(request, &whyNotShown));
  if (report[0] == kBoxNotShown) report += whyNotShown;
  // As many whole characters of the why as an answer holds.
  report.resize(CharacterBoundary(report, kMaxChildAnswerBytes));
  Report(report);
}

BoxProcessReply ShowInBoxProcess(const BoxRequest& request) {
  if (const MessageBoxStandIn standIn = gStandIn) {
    return ReplyFrom(WaitForChildAnswer([standIn, &request](int answerFd) {
      const char report = standIn(request.buttons);
      [[maybe_unused]] const ssize_t written = write(answerFd, &report, 1);
    }));
  }
  if (!gServesBoxProcess) return BoxProcessReply{.why = "this program does not serve it"};
  BoxProcessLaunch launch(request);
  return ReplyFrom(WaitForChildAnswer([&launch](int answerFd) { launch.Exec(answerFd); }));
}

}  // namespace platform
