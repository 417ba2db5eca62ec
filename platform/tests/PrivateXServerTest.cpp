// The private X server's window helpers run on a test's thread while the
// game runs in the same process, on a connection of its own: they must
// touch nothing process-wide, least of all Xlib's error handler, which the
// game installs and relies on (an error about its window ends it as a lost
// display does).

// gtest before Xlib, whose macros (None, Bool) would spoil its names.
// clang-format off
#include <gtest/gtest.h>
#include <X11/Xlib.h>
// clang-format on

#include <atomic>
#include <thread>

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

}  // namespace
}  // namespace platform
