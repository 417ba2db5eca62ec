#include "platform/tests/support/PrivateXServer.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>
// Debian 12's C library declares pidfd_open without C linkage for C++.
extern "C" {
#include <sys/pidfd.h>
}

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

extern char** environ;

namespace platform {
namespace {

// How long the server or its window manager, asked to end, may take before
// it is killed.
constexpr auto kEndingTime = std::chrono::seconds(10);
// How long the server, or its window manager, may take to start; a busy
// machine may take many times what an idle one does.
constexpr auto kStartingTime = std::chrono::seconds(30);
// How often a wait looks again.
constexpr auto kLookAgain = std::chrono::milliseconds(20);
// How long a window manager asked something gets before it is asked again.
constexpr auto kAskAgain = std::chrono::milliseconds(100);

// A program to start in a forked child, made whole before the fork: the
// test process may have threads (SDL's, a test's own), and the child of
// a process with threads may only make calls that are safe inside a signal
// handler until it execs: no setenv, no memory from the heap, no search of
// PATH that may take some.
class ProgramLaunch {
 public:
  // The program, found on PATH, with these arguments, and the test's
  // environment but for these variables ("NAME=value"), which take the
  // place of the test's.
  ProgramLaunch(const char* program, std::vector<std::string> arguments, const std::vector<std::string>& variables)
      : executable_(OnPath(program)), arguments_(std::move(arguments)) {
    arguments_.insert(arguments_.begin(), program);
    for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
      const std::string text = *entry;
      const std::string name = text.substr(0, text.find('=') + 1);
      bool replaced = false;
      for (const std::string& variable : variables) replaced = replaced || variable.compare(0, name.size(), name) == 0;
      if (!replaced) environment_.push_back(text);
    }
    environment_.insert(environment_.end(), variables.begin(), variables.end());
    for (std::string& argument : arguments_) argumentPointers_.push_back(argument.data());
    argumentPointers_.push_back(nullptr);
    for (std::string& entry : environment_) environmentPointers_.push_back(entry.data());
    environmentPointers_.push_back(nullptr);
  }

  // In the forked child: the program takes the child's place, or the child
  // ends with 127, as a shell's does for a program it cannot start.
  [[noreturn]] void Exec() {
    execve(executable_.c_str(), argumentPointers_.data(), environmentPointers_.data());
    _exit(127);
  }

 private:
  // The program's path in the first folder of PATH that holds it; the name
  // alone (which then cannot be started) where none does.
  static std::string OnPath(const std::string& program) {
    const char* path = std::getenv("PATH");
    const std::string folders = path != nullptr ? path : "/usr/bin:/bin";
    for (size_t start = 0; start <= folders.size();) {
      const size_t end = std::min(folders.find(':', start), folders.size());
      const std::string candidate = folders.substr(start, end - start) + "/" + program;
      if (end > start && access(candidate.c_str(), X_OK) == 0) return candidate;
      start = end + 1;
    }
    return program;
  }

  std::string executable_;
  std::vector<std::string> arguments_;
  std::vector<std::string> environment_;
  std::vector<char*> argumentPointers_;
  std::vector<char*> environmentPointers_;
};

}  // namespace

PrivateXServer::PrivateXServer(const char* screen) : PrivateXServer(std::vector<std::string>{screen}) {}

PrivateXServer::PrivateXServer(const char* screen, const char* fontPath)
    : PrivateXServer(std::vector<std::string>{screen}, fontPath) {}

PrivateXServer::PrivateXServer(const std::vector<std::string>& heads, const char* fontPath) {
  int channel[2];
  if (pipe(channel) != 0) {
    whyNotStarted_ = "Xvfb could not be started (no pipe)";
    return;
  }
  // Without -noreset the server resets whenever its last client leaves (a
  // test's look at its windows, say) and drops whoever connects meanwhile:
  // a box or a game starting then would find no display.
  std::vector<std::string> words{"-displayfd", std::to_string(channel[1]), "-nolisten", "tcp", "-noreset"};
  for (size_t i = 0; i < heads.size(); ++i) {
    words.insert(words.end(), {"-screen", std::to_string(i), heads[i]});
  }
  if (heads.size() > 1) words.push_back("+xinerama");
  if (fontPath != nullptr) words.insert(words.end(), {"-fp", fontPath});
  ProgramLaunch server("Xvfb", std::move(words), {});
  const pid_t pid = fork();
  if (pid == 0) {
    // The server ends with the process that started it, however it ends;
    // asked to, it takes its socket in /tmp/.X11-unix along (killed, it
    // would leave it behind).
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    close(channel[0]);
    const int quiet = open("/dev/null", O_WRONLY);
    dup2(quiet, STDOUT_FILENO);
    dup2(quiet, STDERR_FILENO);
    server.Exec();
  }
  close(channel[1]);
  if (pid < 0) {
    close(channel[0]);
    whyNotStarted_ = "Xvfb could not be started (no fork)";
    return;
  }
  pid_ = pid;
  // Xvfb writes the display number and a line end once it accepts clients;
  // a server that ends first closes the pipe.
  const auto deadline = std::chrono::steady_clock::now() + kStartingTime;
  std::string number;
  char c = 0;
  for (;;) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    pollfd said{channel[0], POLLIN, 0};
    const int ready = left.count() > 0 ? poll(&said, 1, static_cast<int>(left.count())) : 0;
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) {
      whyNotStarted_ = "Xvfb named no display within " + std::to_string(kStartingTime.count()) + " s";
      break;
    }
    if (read(channel[0], &c, 1) != 1) {
      whyNotStarted_ = "Xvfb ended before it took a display: is it installed (scripts/install-deps.sh installs it)?";
      break;
    }
    if (c == '\n') break;
    number += c;
  }
  close(channel[0]);
  if (!whyNotStarted_.empty()) {
    Kill();
    return;
  }
  name_ = ":" + number;
}

PrivateXServer::~PrivateXServer() { Kill(); }

std::unique_ptr<PrivateXServer> PrivateXServer::StartDesktop(const std::vector<std::string>& heads,
                                                             const char* fontPath, std::string* whyNot) {
  auto server = std::make_unique<PrivateXServer>(heads, fontPath);
  if (!server->Started()) {
    *whyNot = server->WhyNotStarted();
    return nullptr;
  }
  if (!server->StartWindowManager(whyNot)) return nullptr;
  server->PointVideoHere();
  return server;
}

void PrivateXServer::PointVideoHere() const {
  setenv("DISPLAY", name_.c_str(), 1);
  setenv("SDL_VIDEODRIVER", "x11", 1);
  unsetenv("WAYLAND_DISPLAY");
}

namespace {

// Asks a program of the test's to end and waits for its end; one that does
// not end in time is killed (a server then leaves its socket behind). Its
// end wakes the wait at once where the system gives a descriptor for it.
void EndProgram(pid_t pid) {
  kill(pid, SIGTERM);
  const auto deadline = std::chrono::steady_clock::now() + kEndingTime;
  const int ending = pidfd_open(pid, 0);
  while (waitpid(pid, nullptr, WNOHANG) == 0) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
      break;
    }
    if (ending >= 0) {
      pollfd wait{ending, POLLIN, 0};
      poll(&wait, 1, static_cast<int>(left.count()));
    } else {
      std::this_thread::sleep_for(kLookAgain);
    }
  }
  if (ending >= 0) close(ending);
}

}  // namespace

void PrivateXServer::Kill() {
  EndWindowManager();
  if (pid_ <= 0) return;
  EndProgram(pid_);
  pid_ = -1;
}

namespace {

// The window helpers talk to the server over xcb, on a connection of
// their own, where each request's error comes back with that request's
// reply or check. Xlib would route errors through one handler for the
// whole process, which the game under test installs and relies on.

// A window's title may be long; more is never needed to tell it.
constexpr uint32_t kTitleWords = 1024;

using WindowAct = std::function<void(xcb_connection_t*, xcb_window_t root, xcb_window_t window)>;

xcb_window_t RootWindow(xcb_connection_t* connection, int screenNumber) {
  xcb_screen_iterator_t screen = xcb_setup_roots_iterator(xcb_get_setup(connection));
  for (int i = 0; i < screenNumber && screen.rem > 0; ++i) xcb_screen_next(&screen);
  return screen.rem > 0 ? screen.data->root : XCB_NONE;
}

std::vector<xcb_window_t> ChildrenOf(xcb_connection_t* connection, xcb_window_t parent) {
  xcb_generic_error_t* error = nullptr;
  xcb_query_tree_reply_t* tree = xcb_query_tree_reply(connection, xcb_query_tree(connection, parent), &error);
  std::free(error);
  std::vector<xcb_window_t> windows;
  if (tree == nullptr) return windows;
  const xcb_window_t* children = xcb_query_tree_children(tree);
  windows.assign(children, children + xcb_query_tree_children_length(tree));
  std::free(tree);
  return windows;
}

// The titles (WM_NAME) of the windows, as their bytes are: SDL's message
// box stores its title as UTF-8. A window that has gone meanwhile (a box
// closing) has none. The requests go out together, then the replies are read.
std::vector<std::string> Titles(xcb_connection_t* connection, const std::vector<xcb_window_t>& windows) {
  std::vector<xcb_get_property_cookie_t> asked;
  for (const xcb_window_t window : windows) {
    asked.push_back(
        xcb_get_property(connection, 0, window, XCB_ATOM_WM_NAME, XCB_GET_PROPERTY_TYPE_ANY, 0, kTitleWords));
  }
  std::vector<std::string> titles;
  for (const xcb_get_property_cookie_t cookie : asked) {
    xcb_generic_error_t* error = nullptr;
    xcb_get_property_reply_t* property = xcb_get_property_reply(connection, cookie, &error);
    std::free(error);
    titles.emplace_back();
    if (property == nullptr) continue;
    if (property->format == 8) {
      titles.back().assign(static_cast<const char*>(xcb_get_property_value(property)),
                           static_cast<size_t>(xcb_get_property_value_length(property)));
    }
    std::free(property);
  }
  return titles;
}

// How far below the root a client's window lies: a window manager puts it a
// level or two below its frame.
constexpr int kClientDepth = 3;

// Runs act on every top-level window with this title (where a window
// manager framed it, the client's window in the frame), through a
// connection of its own; the number of windows acted on.
int ForWindowsTitled(const std::string& displayName, const char* title, const WindowAct& act) {
  int screenNumber = 0;
  xcb_connection_t* connection = xcb_connect(displayName.c_str(), &screenNumber);
  int found = 0;
  if (xcb_connection_has_error(connection) == 0) {
    const xcb_window_t root = RootWindow(connection, screenNumber);
    std::vector<xcb_window_t> windows = ChildrenOf(connection, root);
    for (int depth = 0; depth < kClientDepth && !windows.empty(); ++depth) {
      const std::vector<std::string> titles = Titles(connection, windows);
      std::vector<xcb_window_t> below;
      for (size_t i = 0; i < windows.size(); ++i) {
        if (!titles[i].empty() && titles[i] == title) {
          act(connection, root, windows[i]);
          ++found;
          continue;
        }
        const std::vector<xcb_window_t> children = ChildrenOf(connection, windows[i]);
        below.insert(below.end(), children.begin(), children.end());
      }
      windows = std::move(below);
    }
  }
  xcb_disconnect(connection);
  return found;
}

// Waits for the server to have done the request; an error (a window gone
// meanwhile) is no error of the test's.
void Done(xcb_connection_t* connection, xcb_void_cookie_t request) {
  std::free(xcb_request_check(connection, request));
}

// The key code that gives the key symbol in the server's keyboard map; 0
// when none does.
xcb_keycode_t KeyCodeOf(xcb_connection_t* connection, xcb_keysym_t symbol) {
  const xcb_setup_t* setup = xcb_get_setup(connection);
  const int codes = setup->max_keycode - setup->min_keycode + 1;
  xcb_generic_error_t* error = nullptr;
  xcb_get_keyboard_mapping_reply_t* map = xcb_get_keyboard_mapping_reply(
      connection, xcb_get_keyboard_mapping(connection, setup->min_keycode, static_cast<uint8_t>(codes)), &error);
  std::free(error);
  if (map == nullptr) return 0;
  const xcb_keysym_t* symbols = xcb_get_keyboard_mapping_keysyms(map);
  const int perCode = map->keysyms_per_keycode;
  const int known = xcb_get_keyboard_mapping_keysyms_length(map);
  xcb_keycode_t found = 0;
  for (int i = 0; i < known && found == 0; ++i) {
    if (symbols[i] == symbol) found = static_cast<xcb_keycode_t>(setup->min_keycode + i / perCode);
  }
  std::free(map);
  return found;
}

void SendKey(xcb_connection_t* connection, xcb_window_t root, xcb_window_t window, uint8_t type, xcb_keycode_t code) {
  xcb_key_press_event_t event{};
  static_assert(sizeof event == 32, "X sends events of 32 bytes");
  event.response_type = type;
  event.detail = code;
  event.time = XCB_CURRENT_TIME;
  event.root = root;
  event.event = window;
  event.child = XCB_NONE;
  event.same_screen = 1;
  // Both go to whoever listens for presses, as xdotool sends them: a client
  // may take its releases without asking for them.
  Done(connection,
       xcb_send_event_checked(connection, 1, window, XCB_EVENT_MASK_KEY_PRESS, reinterpret_cast<const char*>(&event)));
}

// True when the window shows: mapped, and every window above it too.
bool Viewable(xcb_connection_t* connection, xcb_window_t window) {
  xcb_get_window_attributes_reply_t* attributes =
      xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, window), nullptr);
  const bool viewable = attributes != nullptr && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
  std::free(attributes);
  return viewable;
}

// True when the window has the property, with a value.
bool HasProperty(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t property) {
  xcb_get_property_reply_t* reply = xcb_get_property_reply(
      connection, xcb_get_property(connection, 0, window, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 1), nullptr);
  const bool has = reply != nullptr && xcb_get_property_value_length(reply) > 0;
  std::free(reply);
  return has;
}

xcb_atom_t AtomNamed(xcb_connection_t* connection, const std::string& name) {
  xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
      connection, xcb_intern_atom(connection, 0, static_cast<uint16_t>(name.size()), name.c_str()), nullptr);
  const xcb_atom_t atom = reply != nullptr ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
  std::free(reply);
  return atom;
}

// Asks the window manager for the frame it would put around the window,
// as a program does before it maps one (_NET_REQUEST_FRAME_EXTENTS): a
// manager answers with the window's _NET_FRAME_EXTENTS, managed or not.
void AskForTheFrame(xcb_connection_t* connection, xcb_window_t root, xcb_window_t window, xcb_atom_t request) {
  xcb_client_message_event_t ask{};
  static_assert(sizeof ask == 32, "X sends events of 32 bytes");
  ask.response_type = XCB_CLIENT_MESSAGE;
  ask.format = 32;
  ask.window = window;
  ask.type = request;
  xcb_send_event(connection, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                 reinterpret_cast<const char*>(&ask));
  xcb_flush(connection);
}

// Waits until the window manager serves requests: empty then, else what it
// had not done when it ended or the time ran out. openbox announces itself
// on the root window as it takes the screen, but serves requests only once
// its loop runs, and reads what came meanwhile into a queue of its own that
// the loop looks at only when more comes: a window mapped then stays
// unmapped until something else reaches the manager, and SDL, which waits
// to see its window mapped, waits with no end. So the manager is asked for a
// frame until it answers: each ask wakes its loop, which then serves all
// that waited, and a window mapped afterwards is mapped at once.
std::string WaitUntilServing(const std::string& displayName, pid_t manager) {
  const auto deadline = std::chrono::steady_clock::now() + kStartingTime;
  const std::string within = " within " + std::to_string(kStartingTime.count()) + " s";
  std::string missing = "openbox did not announce itself on the root window" + within;
  int screenNumber = 0;
  xcb_connection_t* connection = xcb_connect(displayName.c_str(), &screenNumber);
  if (xcb_connection_has_error(connection) == 0) {
    const xcb_window_t root = RootWindow(connection, screenNumber);
    const xcb_atom_t check = AtomNamed(connection, "_NET_SUPPORTING_WM_CHECK");
    const xcb_atom_t request = AtomNamed(connection, "_NET_REQUEST_FRAME_EXTENTS");
    const xcb_atom_t extents = AtomNamed(connection, "_NET_FRAME_EXTENTS");
    // A window of the test's own, never mapped, to ask about.
    const xcb_window_t probe = xcb_generate_id(connection);
    xcb_create_window(connection, XCB_COPY_FROM_PARENT, probe, root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      XCB_COPY_FROM_PARENT, 0, nullptr);
    while (!missing.empty() && std::chrono::steady_clock::now() < deadline) {
      if (waitpid(manager, nullptr, WNOHANG) != 0) {
        missing = "openbox ended as it started: is it installed (scripts/install-deps.sh installs it)?";
        break;
      }
      if (!HasProperty(connection, root, check)) {
        std::this_thread::sleep_for(kLookAgain);
        continue;
      }
      missing = "openbox took the screen but answered no request" + within;
      AskForTheFrame(connection, root, probe, request);
      std::this_thread::sleep_for(kAskAgain);
      if (HasProperty(connection, probe, extents)) missing.clear();
    }
    xcb_destroy_window(connection, probe);
  }
  xcb_disconnect(connection);
  return missing;
}

}  // namespace

bool PrivateXServer::StartWindowManager(std::string* whyNot) {
  if (pid_ <= 0 || windowManager_ > 0) {
    *whyNot = "no server to manage, or a window manager on it already";
    return false;
  }
  windowManagerHome_ = std::make_unique<ScopedTempFolder>("vyre-window-manager");
  const std::string home = windowManagerHome_->Path();
  // Its log and settings go to a folder of the test's, not the account's.
  ProgramLaunch manager(
      "openbox", {"--sm-disable"},
      {"HOME=" + home, "XDG_CACHE_HOME=" + home + "/cache", "XDG_CONFIG_HOME=" + home + "/config", "DISPLAY=" + name_});
  const pid_t pid = fork();
  if (pid == 0) {
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    const int quiet = open("/dev/null", O_WRONLY);
    dup2(quiet, STDOUT_FILENO);
    dup2(quiet, STDERR_FILENO);
    manager.Exec();
  }
  if (pid < 0) {
    *whyNot = "openbox could not be started (no fork)";
    return false;
  }
  windowManager_ = pid;
  *whyNot = WaitUntilServing(name_, pid);
  if (!whyNot->empty()) EndWindowManager();
  return whyNot->empty();
}

void PrivateXServer::EndWindowManager() {
  if (windowManager_ > 0) {
    EndProgram(windowManager_);
    windowManager_ = -1;
  }
  windowManagerHome_.reset();
}

int PrivateXServer::DestroyWindowsTitled(const char* title) const {
  return ForWindowsTitled(name_, title, [](xcb_connection_t* connection, xcb_window_t, xcb_window_t window) {
    Done(connection, xcb_destroy_window_checked(connection, window));
  });
}

int PrivateXServer::KillClientsOfWindowsTitled(const char* title) const {
  return ForWindowsTitled(name_, title, [](xcb_connection_t* connection, xcb_window_t, xcb_window_t window) {
    Done(connection, xcb_kill_client_checked(connection, window));
  });
}

int PrivateXServer::CountWindowsTitled(const char* title) const {
  return ForWindowsTitled(name_, title, [](xcb_connection_t*, xcb_window_t, xcb_window_t) {});
}

bool PrivateXServer::WaitForWindowsTitled(const char* title, int count, std::chrono::milliseconds timeout) const {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    if (CountWindowsTitled(title) == count) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(kLookAgain);
  }
}

bool PrivateXServer::OutlineOfWindowTitled(const char* title, Outline* outline) const {
  int screenNumber = 0;
  xcb_connection_t* connection = xcb_connect(name_.c_str(), &screenNumber);
  bool found = false;
  if (xcb_connection_has_error(connection) == 0) {
    const xcb_window_t root = RootWindow(connection, screenNumber);
    for (const xcb_window_t top : ChildrenOf(connection, root)) {
      if (!Viewable(connection, top)) continue;
      std::vector<xcb_window_t> below{top};
      for (int depth = 0; depth < kClientDepth && !found; ++depth) {
        const std::vector<std::string> titles = Titles(connection, below);
        for (const std::string& seen : titles) found = found || seen == title;
        std::vector<xcb_window_t> next;
        for (const xcb_window_t window : below) {
          const std::vector<xcb_window_t> children = ChildrenOf(connection, window);
          next.insert(next.end(), children.begin(), children.end());
        }
        below = std::move(next);
      }
      if (!found) continue;
      xcb_get_geometry_reply_t* geometry =
          xcb_get_geometry_reply(connection, xcb_get_geometry(connection, top), nullptr);
      found = geometry != nullptr;
      if (found) {
        *outline = Outline{geometry->x, geometry->y, geometry->width + 2 * geometry->border_width,
                           geometry->height + 2 * geometry->border_width};
      }
      std::free(geometry);
      break;
    }
  }
  xcb_disconnect(connection);
  return found;
}

int PrivateXServer::PressKeyInWindowsTitled(const char* title, unsigned long keySymbol) const {
  return ForWindowsTitled(name_, title,
                          [keySymbol](xcb_connection_t* connection, xcb_window_t root, xcb_window_t window) {
                            const xcb_keycode_t code = KeyCodeOf(connection, static_cast<xcb_keysym_t>(keySymbol));
                            SendKey(connection, root, window, XCB_KEY_PRESS, code);
                            SendKey(connection, root, window, XCB_KEY_RELEASE, code);
                          });
}

}  // namespace platform
