// The run tests work in folders of their own under the temporary folder, and
// remove them however they end: after an ASSERT that failed, and when the
// folder served a death test's child, which ends without destructors (or is
// killed). Run each under a /tmp of its own, they pass (so they did run) and
// leave nothing there.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/tests/support/PrivateTmp.h"

namespace {

// Time enough for every other test of this executable, one after the other.
constexpr int kSecondsForAll = 240;

TEST(TestCleanup, EveryOtherTestHereLeavesNothingInTmp) {
  const testing::UnitTest& unit = *testing::UnitTest::GetInstance();
  const std::string self = unit.current_test_info()->test_suite_name();
  std::vector<std::string> tests;
  for (int i = 0; i < unit.total_test_suite_count(); ++i) {
    const testing::TestSuite* suite = unit.GetTestSuite(i);
    if (suite->name() == self) continue;
    for (int j = 0; j < suite->total_test_count(); ++j) {
      tests.push_back(std::string(suite->name()) + "." + suite->GetTestInfo(j)->name());
    }
  }
  const platform::ChildEnd end = platform::RunUnderAPrivateTmp(tests, kSecondsForAll);
  if (end.ended == "exit " + std::to_string(platform::kNoPrivateTmp)) {
    GTEST_SKIP() << "no /tmp of the tests' own can be had here: it needs root, and the build and sources outside /tmp";
  }
  EXPECT_EQ(end.ended, "exit 0") << end.report;
  EXPECT_TRUE(end.report.empty()) << end.report;
}

}  // namespace
