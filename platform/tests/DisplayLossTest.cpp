// With no handler installed, a lost display is told in one line of the
// debugger output, which says what happened and nothing else, and the
// process ends with the loss's status.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "platform/DisplayLoss.h"
#include "platform/tests/support/TextCount.h"

namespace platform {
namespace {

TEST(DisplayLossDeathTest, WithNoHandlerEachLossIsToldInOneLineOfItsOwn) {
  const struct {
    DisplayLoss what;
    const char* error;
    const char* line;
  } cases[] = {
      {DisplayLoss::Connection, "", "Lost the connection to display \":7\"; the program ends.\n"},
      {DisplayLoss::Window, "",
       "Another program destroyed the program's window on display \":7\"; the program ends.\n"},
      {DisplayLoss::WindowError, "X error BadMatch (8) on request X_SetInputFocus (42)",
       "X error BadMatch (8) on request X_SetInputFocus (42) about the program's window on display \":7\"; the "
       "program ends.\n"},
  };
  for (const auto& c : cases) {
    const std::string line = c.line;
    EXPECT_EXIT(EndAfterDisplayLoss(":7", c.what, c.error), testing::ExitedWithCode(kDisplayLostExitCode),
                testing::Truly([&line](const std::string& terminal) {
                  return terminal.find(line) != std::string::npos && CountOf(terminal, "the program ends") == 1;
                }));
  }
}

}  // namespace
}  // namespace platform
