// Whatever took the display from a run, it says what happened in one line,
// which is true (a destroyed window or a refused request leaves the
// connection standing), and keeps what a quit keeps. Each in a child: the
// end is the process's.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>
#include <iterator>
#include <string>

#include "engine/app/DisplayLossSaving.h"
#include "engine/app/GEMApplication.h"
#include "engine/app/PrepareSettings.h"
#include "engine/runtime/settings/Settings.h"
#include "platform/DisplayLoss.h"
#include "platform/FileSystem.h"
#include "platform/tests/support/ChildProcess.h"
#include "platform/tests/support/PathLooks.h"
#include "platform/tests/support/TempFolder.h"
#include "platform/tests/support/TextCount.h"

namespace {

using platform::DisplayLoss;

constexpr const char* kRefusal = "X error BadMatch (8) on request X_SetInputFocus (42)";
constexpr const char* kLost = "Lost the connection to display";
constexpr const char* kDestroyed = "destroyed the game's window";

TEST(DisplayLossSaving, EachLossIsToldInOneTrueLineAndKeepsTheLayoutAndTheChangedSettings) {
  const struct {
    DisplayLoss what;
    const char* error;
    const char* line;
  } cases[] = {
      {DisplayLoss::Connection, "", "Lost the connection to display \":7\"; the program ends without shutting down.\n"},
      {DisplayLoss::Window, "", "Another program destroyed the game's window.\n"},
      {DisplayLoss::WindowError, kRefusal,
       "X error BadMatch (8) on request X_SetInputFocus (42) about the game's window on display \":7\"; the program "
       "ends without shutting down.\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    // Made and removed here: the child ends without destructors.
    const platform::ScopedTempFolder user("vyre-display-loss-saving");
    platform::ChildOptions options;
    options.captureTerminal = true;
    const platform::ChildEnd end = platform::RunInChild(
        [&](std::string&) -> int {
          setenv("VYRE_USER_DIR", user.Path().c_str(), 1);
          setenv("VYRE_REGISTRY", (user / "registry.reg").c_str(), 1);
          PrepareSettings("Vyre");
          CSettings* settings = GetSettings();
          settings->width = 640;
          settings->modified = true;
          CGEMApplication application;
          DisplayLossSaving saving(&application, settings);
          platform::EndAfterDisplayLoss(":7", c.what, c.error);
        },
        options);
    EXPECT_EQ(end.ended, "exit " + std::to_string(platform::kDisplayLostExitCode)) << end.terminal;
    EXPECT_NE(end.terminal.find(c.line), std::string::npos) << end.terminal;
    // Exactly one of the three lines.
    EXPECT_EQ(platform::CountOf(end.terminal, kLost) + platform::CountOf(end.terminal, kDestroyed) +
                  platform::CountOf(end.terminal, kRefusal),
              1)
        << end.terminal;
    EXPECT_TRUE(platform::PathExists(user / "Vyre/GUI.TXT")) << "the layout is written";
    std::ifstream ini(user / "Vyre.ini");
    const std::string written((std::istreambuf_iterator<char>(ini)), std::istreambuf_iterator<char>());
    EXPECT_NE(written.find("Width=640\n"), std::string::npos) << "the changed settings are written: " << written;
  }
}

}  // namespace
