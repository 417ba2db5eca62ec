// A window manager may hold a request to map a window for as long as it
// likes (openbox held one that reached it while it started, until something
// else reached it): the program asks for the map itself and waits only so
// long, so that neither a new window nor one shown for full screen waits
// on the manager for ever, and the terminal says the window is not shown
// yet. Once such a wait has run out, no window is waited for again until
// one of the program's has shown: each switch would wait as long again on
// a manager that may never serve. A switch to full screen whose window does
// not show answers that it did not go through.

#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/Events.h"
#include "platform/GlWindow.h"
#include "platform/tests/support/ChildProcess.h"
#include "platform/tests/support/PrivateXServer.h"
#include "platform/tests/support/TextCount.h"

namespace platform {
namespace {

constexpr char kNotShownYet[] =
    "The window manager has not shown the window after 10 s: playing on, it shows once mapped.";

// A window manager that takes the screen and serves nothing: every map
// request stays with it, until it shows them all and lets go.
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

  // Maps every window whose map it held, as openbox does once something
  // else reaches it, and lets go of the screen.
  void ShowWhatItHeldAndLetGo() {
    // Once the reply is in, every map request passed on before it is read.
    std::free(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
    while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
      if ((event->response_type & 0x7f) == XCB_MAP_REQUEST) {
        xcb_map_window(connection_, reinterpret_cast<xcb_map_request_event_t*>(event)->window);
      }
      std::free(event);
    }
    std::free(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
    xcb_disconnect(connection_);
    connection_ = nullptr;
  }

 private:
  xcb_connection_t* connection_;
  bool holds_ = false;
};

// What the game does, one step after another, and the answer each should get.
enum class Step {
  OpenWindow,          // a window opens (back from full screen, say)
  SwitchToFullScreen,  // a window opens unseen and switches to full screen, as Alt+Return has it
  CoverTheDesktop,     // the same window covers the desktop, as No at the refusal's box has it
  ManagerServes,       // the manager shows what it held, and openbox takes over, serving
};
struct Act {
  Step step;
  bool answer;
};

bool Play(Step step, GlWindow& window, HoldingWindowManager& manager, PrivateXServer& server, std::string& report) {
  GlWindowConfig config;
  config.title = "held";
  config.width = 320;
  config.height = 240;
  config.hidden = step == Step::SwitchToFullScreen;
  switch (step) {
    case Step::OpenWindow:
      return window.Open(config);
    case Step::SwitchToFullScreen:
      return window.Open(config) && window.EnterFullscreen(640, 480, 0);
    case Step::CoverTheDesktop:
      return window.EnterDesktopFullscreen();
    case Step::ManagerServes: {
      manager.ShowWhatItHeldAndLetGo();
      std::string whyNot;
      if (!server.StartWindowManager(&whyNot)) report += whyNot + "\n";
      // The game reads its events every frame: the map among them.
      for (Event event; PollEvent(&event);) {
      }
      return whyNot.empty();
    }
  }
  return false;
}

TEST(WindowMapDevice, AWindowTheWindowManagerDoesNotShowIsWaitedForOnceAndASwitchSaysSo) {
  struct Case {
    const char* name;
    std::vector<Act> acts;
  };
  const Case cases[] = {
      {"a window", {{Step::OpenWindow, true}}},
      {"switches after the wait ran out",
       {{Step::SwitchToFullScreen, false},
        {Step::CoverTheDesktop, false},
        {Step::OpenWindow, true},
        {Step::SwitchToFullScreen, false}}},
      {"a switch after the manager showed the window",
       {{Step::SwitchToFullScreen, false}, {Step::ManagerServes, true}, {Step::SwitchToFullScreen, true}}},
  };
  const SharedChildTime time;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ChildOptions options;
    options.seconds = time.For(60);
    options.captureTerminal = true;
    const ChildEnd end = RunInChild(
        [&c](std::string& report) {
          PrivateXServer server("640x480x24");
          if (!server.Started()) {
            report = server.WhyNotStarted();
            return 2;
          }
          HoldingWindowManager manager(server.Name());
          if (!manager.Holds()) {
            report = "the holding window manager could not take the screen";
            return 2;
          }
          server.PointVideoHere();
          auto window = CreateSdlGlWindow();
          for (size_t i = 0; i < c.acts.size(); ++i) {
            if (Play(c.acts[i].step, *window, manager, server, report) != c.acts[i].answer) {
              report += "step " + std::to_string(i + 1) + " answered " + (c.acts[i].answer ? "false" : "true") + "\n";
            }
          }
          window->Close();
          return 0;
        },
        options);
    EXPECT_EQ(end.ended, "exit 0") << end.report << end.terminal;
    EXPECT_EQ(end.report, "");
    EXPECT_EQ(CountOf(end.terminal, kNotShownYet), 1) << end.terminal;
  }
}

}  // namespace
}  // namespace platform
