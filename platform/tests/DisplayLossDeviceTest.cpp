// The X server going away under the running program, another program
// destroying its window, or the server refusing a request about the window
// ends it at once through the loss handler, named for what happened, before
// any static destructor can reach the connection. The test runs its own X
// server (Xvfb) and kills it, destroys the window from a connection of its
// own, or has the program ask for the focus of its window unmapped.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "platform/DisplayLoss.h"
#include "platform/Events.h"
#include "platform/GlWindow.h"
#include "platform/Time.h"
#include "platform/tests/support/ChildProcess.h"
#include "platform/tests/support/GameWindowRequests.h"
#include "platform/tests/support/PrivateXServer.h"

namespace platform {
namespace {

constexpr uint32_t kNoticeTimeoutMs = 10000;
constexpr uint32_t kPollPauseMs = 10;
constexpr const char* kTitle = "Display loss test";

void ReportLoss(const char* displayName, DisplayLoss what, const char* error) {
  const char* lost = what == DisplayLoss::Connection ? "the connection"
                     : what == DisplayLoss::Window   ? "the window"
                                                     : "a refusal";
  std::fprintf(stderr, "reported loss of %s (%s) [%s]\n", displayName, lost, error);
}

struct StaticWitness {
  ~StaticWitness() { std::fprintf(stderr, "a static destructor ran\n"); }
};

enum class Loss { KillTheServer, DestroyTheWindow, FocusTheWindowUnmapped };

// Opens a GL window on a private X server, loses it and keeps polling
// events and swapping as the frame loop does; returns only through exit().
[[noreturn]] void OpenAWindowAndLose(Loss loss) {
  static PrivateXServer server("320x240x24");
  if (!server.Started()) {
    std::fprintf(stderr, "Xvfb could not start\n");
    std::_Exit(2);
  }
  server.PointVideoHere();
  SetDisplayLostHandler(&ReportLoss);
  static StaticWitness witness;

  std::unique_ptr<GlWindow> window = CreateSdlGlWindow();
  GlWindowConfig config;
  config.title = kTitle;
  config.width = 64;
  config.height = 48;
  config.hidden = true;
  if (!window->Open(config)) {
    std::fprintf(stderr, "no window on %s: %s\n", server.Name().c_str(), window->LastErrorText().c_str());
    std::_Exit(2);
  }
  if (loss == Loss::KillTheServer) {
    server.Kill();
  } else if (loss == Loss::DestroyTheWindow && server.DestroyWindowsTitled(kTitle) != 1) {
    std::fprintf(stderr, "the window was not found\n");
    std::_Exit(2);
  } else if (loss == Loss::FocusTheWindowUnmapped && !FocusTheCurrentWindowUnmapped()) {
    std::fprintf(stderr, "the window is no X window\n");
    std::_Exit(2);
  }

  const uint32_t start = TickCountMs();
  while (TickCountMs() - start < kNoticeTimeoutMs) {
    Event event;
    while (PollEvent(&event)) {
    }
    window->SwapBuffers();
    SleepMs(kPollPauseMs);
  }
  std::fprintf(stderr, "the loss went unnoticed\n");
  std::exit(0);
}

TEST(DisplayLossDevice, EachLossIsReportedForWhatItIsAndEndsWithoutStaticDestructors) {
  const struct {
    Loss loss;
    const char* report;
  } cases[] = {
      {Loss::KillTheServer, "reported loss of :[0-9]+ \\(the connection\\) \\[\\]"},
      {Loss::DestroyTheWindow, "reported loss of :[0-9]+ \\(the window\\) \\[\\]"},
      // A window that stands is no destroyed one: the refusal is named.
      {Loss::FocusTheWindowUnmapped,
       "reported loss of :[0-9]+ \\(a refusal\\) \\[X error BadMatch \\(8\\) on request X_SetInputFocus \\(42\\)\\]"},
  };
  // A process each, whose SDL starts its video on the private server.
  const SharedChildTime time;
  for (const auto& c : cases) {
    const ChildEnd end = RunInChild([&c](std::string&) -> int { OpenAWindowAndLose(c.loss); },
                                    {.seconds = time.For(60), .captureTerminal = true});
    EXPECT_EQ(end.ended, "exit " + std::to_string(kDisplayLostExitCode)) << end.terminal;
    EXPECT_THAT(end.terminal, testing::AllOf(testing::ContainsRegex(c.report),
                                             testing::Not(testing::HasSubstr("a static destructor ran"))));
  }
}

}  // namespace
}  // namespace platform
