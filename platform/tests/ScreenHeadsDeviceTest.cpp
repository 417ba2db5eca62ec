// Full screen on a screen whose heads overlap (a display cloned to a
// smaller one), under a window manager that sizes a full-screen window to
// the head it takes it to be on (openbox on a private Xvfb, whose Xinerama
// heads all stand at the corner). What Xvfb cannot make is checked without
// a server (ScreenHeadsTest.cpp): heads one beside the other, and the order
// SDL lists displays in (it sees Xvfb's first head alone, through RandR,
// so that head is the larger one here).

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/GlWindow.h"
#include "platform/tests/support/ChildProcess.h"
#include "platform/tests/support/PrivateXServer.h"

namespace platform {
namespace {

enum class Cover { Mode, Desktop };

struct HeadsCase {
  const char* name;
  std::vector<std::string> heads;
  Cover cover;
  int width;  // the mode asked for
  int height;
  bool covers;  // the screen lists it
  // The size the window has afterwards.
  int windowWidth;
  int windowHeight;
};

// Opens a 1024 x 768 window at the corner, with the frame the window
// manager gives it, and covers the screen as the case asks; what came out
// goes into the report.
int CoverTheScreen(const HeadsCase& c, std::string& report) {
  const std::unique_ptr<PrivateXServer> server = PrivateXServer::StartDesktop(c.heads, nullptr, &report);
  if (server == nullptr) return 2;
  auto window = CreateSdlGlWindow();
  GlWindowConfig config;
  config.title = "heads test";
  config.width = 1024;
  config.height = 768;
  if (!window->Open(config)) {
    report = "no window: " + window->LastErrorText();
    return 2;
  }
  WindowRoom room;
  if (!window->GetWindowRoom(0, 0, 1024, 768, &room) || room.width != 1024 || room.height != 768) {
    report += "judged against a room of " + std::to_string(room.width) + " x " + std::to_string(room.height) + "\n";
  }
  const bool covered =
      c.cover == Cover::Mode ? window->EnterFullscreen(c.width, c.height, 0) : window->EnterDesktopFullscreen();
  if (covered != c.covers) report += covered ? "covered the screen\n" : "refused to cover the screen\n";
  int width = 0;
  int height = 0;
  window->GetDrawableSize(&width, &height);
  if (width != c.windowWidth || height != c.windowHeight) {
    report += "the window is " + std::to_string(width) + " x " + std::to_string(height) + "\n";
  }
  return 0;
}

// Full screen at a size the screen lists opens at that size, on the largest
// head that holds the window's centre, whatever head the window manager
// would take; a size it does not list is refused, the window left as it was.
TEST(ScreenHeadsDevice, FullScreenCoversTheLargestHeadHoldingTheWindow) {
  const HeadsCase cases[] = {
      {"one head", {"1024x768x24"}, Cover::Mode, 1024, 768, true, 1024, 768},
      {"cloned to a smaller head", {"1024x768x24", "800x600x24"}, Cover::Mode, 1024, 768, true, 1024, 768},
      {"cloned, the smaller head's size", {"1024x768x24", "800x600x24"}, Cover::Mode, 800, 600, false, 1024, 768},
      {"cloned, the desktop covered", {"1024x768x24", "800x600x24"}, Cover::Desktop, 0, 0, true, 1024, 768},
  };
  const SharedChildTime time;
  for (const HeadsCase& c : cases) {
    SCOPED_TRACE(c.name);
    ChildOptions options;
    options.seconds = time.For(60);
    const ChildEnd end = RunInChild([&c](std::string& report) { return CoverTheScreen(c, report); }, options);
    EXPECT_EQ(end.ended, "exit 0") << end.report;
    EXPECT_EQ(end.report, "");
  }
}

}  // namespace
}  // namespace platform
