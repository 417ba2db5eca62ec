#include "platform/tests/support/PrivateXServer.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace platform {

PrivateXServer::PrivateXServer(const char* screen) {
  int channel[2];
  if (pipe(channel) != 0) return;
  const pid_t pid = fork();
  if (pid == 0) {
    // The server dies with the process that started it, however it ends.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    close(channel[0]);
    const int quiet = open("/dev/null", O_WRONLY);
    dup2(quiet, STDOUT_FILENO);
    dup2(quiet, STDERR_FILENO);
    const std::string fd = std::to_string(channel[1]);
    // Without -noreset the server resets whenever its last client leaves
    // (a test's look at its windows, say) and drops whoever connects
    // meanwhile: a box or a game starting then would find no display.
    execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen, "-nolisten", "tcp", "-noreset",
           static_cast<char*>(nullptr));
    _exit(127);
  }
  close(channel[1]);
  // Xvfb writes the display number and a line end once it accepts clients.
  std::string number;
  char c = 0;
  while (pid > 0 && read(channel[0], &c, 1) == 1 && c != '\n') number += c;
  close(channel[0]);
  if (pid <= 0) return;
  pid_ = pid;
  if (number.empty()) {
    Kill();
    return;
  }
  name_ = ":" + number;
}

PrivateXServer::~PrivateXServer() { Kill(); }

void PrivateXServer::PointVideoHere() const {
  setenv("DISPLAY", name_.c_str(), 1);
  setenv("SDL_VIDEODRIVER", "x11", 1);
  unsetenv("WAYLAND_DISPLAY");
}

void PrivateXServer::Kill() {
  if (pid_ <= 0) return;
  kill(pid_, SIGKILL);
  waitpid(pid_, nullptr, 0);
  pid_ = -1;
}

namespace {

// Runs act on every top-level window with this title, through a connection
// of its own; the number of windows acted on.
// A window that goes while it is looked at (a box closing) is no error of
// the test's: without this, Xlib's own handler would end the process.
int IgnoreXError(Display*, XErrorEvent*) { return 0; }

int ForWindowsTitled(const std::string& displayName, const char* title, void (*act)(Display*, Window, unsigned long),
                     unsigned long argument) {
  Display* display = XOpenDisplay(displayName.c_str());
  if (display == nullptr) return 0;
  XErrorHandler previous = XSetErrorHandler(&IgnoreXError);
  Window root = 0;
  Window parent = 0;
  Window* children = nullptr;
  unsigned count = 0;
  int found = 0;
  if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count) != 0) {
    for (unsigned i = 0; i < count; ++i) {
      // The name's bytes as they are: SDL's message box stores it as UTF-8,
      // which XFetchName does not give.
      XTextProperty name{};
      if (XGetWMName(display, children[i], &name) != 0 && name.value != nullptr) {
        if (std::string(reinterpret_cast<const char*>(name.value), name.nitems) == title) {
          act(display, children[i], argument);
          ++found;
        }
        XFree(name.value);
      }
    }
    if (children != nullptr) XFree(children);
  }
  XSync(display, False);
  XCloseDisplay(display);
  XSetErrorHandler(previous);
  return found;
}

void SendKey(Display* display, Window window, int type, KeyCode code) {
  XEvent event{};
  event.xkey.type = type;
  event.xkey.display = display;
  event.xkey.window = window;
  event.xkey.root = DefaultRootWindow(display);
  event.xkey.subwindow = None;
  event.xkey.time = CurrentTime;
  event.xkey.same_screen = True;
  event.xkey.keycode = code;
  // Both go to whoever listens for presses, as xdotool sends them: a client
  // may take its releases without asking for them.
  XSendEvent(display, window, True, KeyPressMask, &event);
}

}  // namespace

int PrivateXServer::DestroyWindowsTitled(const char* title) const {
  return ForWindowsTitled(
      name_, title, [](Display* display, Window window, unsigned long) { XDestroyWindow(display, window); }, 0);
}

int PrivateXServer::CountWindowsTitled(const char* title) const {
  return ForWindowsTitled(
      name_, title, [](Display*, Window, unsigned long) {}, 0);
}

int PrivateXServer::PressKeyInWindowsTitled(const char* title, unsigned long keySymbol) const {
  return ForWindowsTitled(
      name_, title,
      [](Display* display, Window window, unsigned long symbol) {
        const KeyCode code = XKeysymToKeycode(display, symbol);
        SendKey(display, window, KeyPress, code);
        SendKey(display, window, KeyRelease, code);
      },
      keySymbol);
}

}  // namespace platform
