// The private X server's window helpers run on a test's thread while the
// game runs in the same process, on a connection of its own: they must
// touch nothing process-wide, least of all Xlib's error handler, which the
// game installs and relies on (an error about its window ends it as a lost
// display does). And a desktop is ready only once its window manager serves
// requests: a window mapped the moment it is handed over is mapped at once.

// gtest before Xlib, whose macros (None, Bool) would spoil its names.
// clang-format off
#include <gtest/gtest.h>
#include <X11/Xlib.h>
// clang-format on

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "platform/tests/support/ChildProcess.h"
#include "platform/tests/support/PrivateXServer.h"

namespace platform {
namespace {

// Windows for the helper to look through, so its look takes a while.
constexpr int kWindowsToLookAt = 500;

int gGameErrors = 0;
int CountGameError(Display*, XErrorEvent*) {
  ++gGameErrors;
  return 0;
}

TEST(PrivateXServer, TheGamesXErrorsReachItsHandlerWhileAHelperLooksAtTheWindows) {
  PrivateXServer server("320x240x24");
  ASSERT_TRUE(server.Started());
  Display* game = XOpenDisplay(server.Name().c_str());
  ASSERT_NE(game, nullptr);
  for (int i = 0; i < kWindowsToLookAt; ++i) XCreateSimpleWindow(game, DefaultRootWindow(game), 0, 0, 1, 1, 0, 0, 0);
  XSync(game, False);
  const XErrorHandler before = XSetErrorHandler(&CountGameError);
  std::atomic<bool> looked{false};
  std::thread helper([&server, &looked] {
    server.CountWindowsTitled("Nobody's window");
    looked.store(true);
  });
  // The game makes errors of its own all the while: each must reach it.
  int made = 0;
  do {
    XDestroyWindow(game, XAllocID(game));  // an id never made: BadWindow
    XSync(game, False);
    ++made;
  } while (!looked.load());
  helper.join();
  EXPECT_EQ(gGameErrors, made) << "the game's own errors went to another handler";
  EXPECT_EQ(XSetErrorHandler(before), &CountGameError);
  XCloseDisplay(game);
}

// A window manager still starting when a window is mapped may hold the
// request until something else reaches it (openbox does, and on a busy
// machine it is often still starting): a few desktops make that likely.
// Each runs in a child of its own, and they share the test's time.
constexpr int kDesktops = 4;
// Far more than a window manager that serves takes to map a window.
constexpr auto kMapWait = std::chrono::seconds(20);
// A desktop's own bound: the server's start, the manager's, and the map.
constexpr int kDesktopSeconds = 80;

// Starts a desktop and maps a window on it the moment its manager serves;
// what went otherwise goes into the report.
void MapAWindowOnANewDesktop(std::string& report) {
  PrivateXServer server("640x480x24");
  if (!server.Started()) {
    report = server.WhyNotStarted();
    return;
  }
  if (!server.StartWindowManager(&report)) return;
  Display* client = XOpenDisplay(server.Name().c_str());
  if (client == nullptr) {
    report = "no connection to the server";
    return;
  }
  const Window window = XCreateSimpleWindow(client, DefaultRootWindow(client), 0, 0, 200, 100, 0, 0, 0);
  XStoreName(client, window, "Mapped at once");
  XMapRaised(client, window);
  XFlush(client);
  // Shown, and framed: what shows holds the window and a title bar, which
  // the window manager may size a moment after it maps the frame.
  PrivateXServer::Outline outline;
  const auto deadline = std::chrono::steady_clock::now() + kMapWait;
  bool shown = false;
  while (!((shown = server.OutlineOfWindowTitled("Mapped at once", &outline)) && outline.height > 100) &&
         std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  const std::string within = " the window within " + std::to_string(kMapWait.count()) + " s\n";
  if (!shown) report += "the window manager did not map" + within;
  if (shown && outline.height <= 100) report += "the window manager did not frame" + within;
  XCloseDisplay(client);
}

TEST(PrivateXServer, AWindowMappedAsSoonAsTheWindowManagerIsUpIsMapped) {
  const SharedChildTime time;
  for (int desktop = 0; desktop < kDesktops; ++desktop) {
    SCOPED_TRACE("desktop " + std::to_string(desktop));
    const ChildEnd end = RunInChild(
        [](std::string& report) {
          MapAWindowOnANewDesktop(report);
          return 0;
        },
        {.seconds = time.For(kDesktopSeconds)});
    EXPECT_EQ(end.ended, "exit 0") << end.report;
    EXPECT_EQ(end.report, "");
  }
}

}  // namespace
}  // namespace platform
