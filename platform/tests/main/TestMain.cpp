// The main of every test executable: as the program's own main, it first
// gives a standard stream it was started without /dev/null and serves a
// message box when this copy was started only to show one (a test that
// brings up a real box starts the test executable again for it), then runs
// the tests.

#include <gtest/gtest.h>

#include "platform/DebugOutput.h"
#include "platform/MessageBoxProcess.h"

int main(int argc, char** argv) {
  platform::OpenMissingStandardStreams();
  platform::ServeMessageBoxProcess(argc, argv);
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
