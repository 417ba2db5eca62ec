#include "platform/DisplayLoss.h"

#include <cstdio>
#include <cstdlib>
#include <utility>

#include "platform/DebugOutput.h"

namespace platform {
namespace {

DisplayLostHandler g_displayLostHandler = nullptr;
// Set while the handler runs: a loss met inside it ends the process at once.
bool g_ending = false;

}  // namespace

DisplayLostHandler SetDisplayLostHandler(DisplayLostHandler handler) {
  return std::exchange(g_displayLostHandler, handler);
}

void EndAfterDisplayLoss(const char* displayName, DisplayLoss what, const char* error) {
  const char* name = displayName != nullptr ? displayName : "";
  const char* refusal = error != nullptr ? error : "";
  const bool first = !std::exchange(g_ending, true);
  if (first && g_displayLostHandler != nullptr) {
    g_displayLostHandler(name, what, refusal);
  } else if (first) {
    // One line, which says what happened and nothing else.
    if (what == DisplayLoss::WindowError) DebugOutput(refusal, Severity::Error);
    DebugOutput(what == DisplayLoss::Connection ? "Lost the connection to display \""
                : what == DisplayLoss::Window   ? "Another program destroyed the program's window on display \""
                                                : " about the program's window on display \"",
                Severity::Error);
    DebugOutput(name, Severity::Error);
    DebugOutput("\"; the program ends.\n", Severity::Error);
  }
  FlushTerminal();
  std::fflush(nullptr);
  std::_Exit(kDisplayLostExitCode);
}

}  // namespace platform
