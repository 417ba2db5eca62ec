// A window manager may hold a request to map a window for as long as it
// likes (openbox held one that reached it while it started, until something
// else reached it): the program asks for the map itself and waits only so
// long, so that neither a new window nor one shown for full screen waits
// on the manager for ever, and the terminal says the window is not shown
// yet.

#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <string>

#include "platform/GlWindow.h"
#include "platform/tests/support/ChildProcess.h"
#include "platform/tests/support/PrivateXServer.h"

namespace platform {
namespace {

constexpr char kNotShownYet[] =
    "The window manager has not shown the window after 10 s: playing on, it shows once mapped.";

// A window manager that takes the screen and serves nothing: every map
// request stays with it.
class HoldingWindowManager {
 public:
  explicit HoldingWindowManager(const std::string& display) : connection_(xcb_connect(display.c_str(), nullptr)) {
    if (xcb_connection_has_error(connection_) != 0) return;
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
    const uint32_t redirect = XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT;
    xcb_generic_error_t* error = xcb_request_check(
        connection_, xcb_change_window_attributes_checked(connection_, root, XCB_CW_EVENT_MASK, &redirect));
    holds_ = error == nullptr;
    std::free(error);
  }
  ~HoldingWindowManager() { xcb_disconnect(connection_); }
  HoldingWindowManager(const HoldingWindowManager&) = delete;
  HoldingWindowManager& operator=(const HoldingWindowManager&) = delete;

  bool Holds() const { return holds_; }

 private:
  xcb_connection_t* connection_;
  bool holds_ = false;
};

// Counts the lines holding the text.
int LinesWith(const std::string& terminal, const std::string& text) {
  int count = 0;
  for (size_t at = terminal.find(text); at != std::string::npos; at = terminal.find(text, at + 1)) ++count;
  return count;
}

TEST(WindowMapDevice, AWindowTheWindowManagerNeverMapsStillOpensAndFullScreenStillAnswers) {
  struct Case {
    const char* name;
    bool waitsForFullScreen;  // opened unseen, shown by the switch to full screen
  };
  const Case cases[] = {{"a window", false}, {"a window waiting for full screen", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ChildOptions options;
    options.seconds = 60;
    options.captureTerminal = true;
    const ChildEnd end = RunInChild(
        [&c](std::string& report) {
          PrivateXServer server("640x480x24");
          if (!server.Started()) {
            report = server.WhyNotStarted();
            return 2;
          }
          const HoldingWindowManager manager(server.Name());
          if (!manager.Holds()) {
            report = "the holding window manager could not take the screen";
            return 2;
          }
          server.PointVideoHere();
          auto window = CreateSdlGlWindow();
          GlWindowConfig config;
          config.title = "held";
          config.width = 320;
          config.height = 240;
          config.hidden = c.waitsForFullScreen;
          if (!window->Open(config)) report += "no window: " + window->LastErrorText() + "\n";
          if (c.waitsForFullScreen) window->EnterFullscreen(640, 480, 0);
          window->Close();
          return 0;
        },
        options);
    EXPECT_EQ(end.ended, "exit 0") << end.report << end.terminal;
    EXPECT_EQ(end.report, "");
    EXPECT_EQ(LinesWith(end.terminal, kNotShownYet), 1) << end.terminal;
  }
}

}  // namespace
}  // namespace platform
