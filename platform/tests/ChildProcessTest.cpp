// The tests' forked children: a child that blocks is asked where it stands,
// then ended at its time limit with all it started, so the test that ran it
// fails, saying where, instead of hanging; a child that ends is told as it
// ended, with its report and its terminal.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "platform/tests/support/ChildProcess.h"

namespace {

using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

TEST(ChildProcess, AChildIsToldAsItEndedWithItsReportAndTerminal) {
  struct Case {
    const char* what;
    int (*body)(std::string& report);
    const char* ended;
    const char* report;
    const char* terminal;
  };
  const Case cases[] = {
      {"a status",
       [](std::string& report) {
         report = "done";
         return 3;
       },
       "exit 3", "done", ""},
      {"a line on its terminal",
       [](std::string&) {
         std::fputs("a warning\n", stderr);
         return 0;
       },
       "exit 0", "", "a warning\n"},
      {"a signal", [](std::string&) { return raise(SIGTERM); }, "signal 15", "", ""},
      // A process it started and left behind holds the pipes: the end is still told at once.
      {"a process left behind",
       [](std::string& report) {
         if (fork() == 0) {
           for (;;) pause();
         }
         report = "left one";
         return 0;
       },
       "exit 0", "left one", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Clock::time_point start = Clock::now();
    const platform::ChildEnd end = platform::RunInChild(c.body, {.seconds = 20, .captureTerminal = true});
    EXPECT_EQ(end.ended, c.ended);
    EXPECT_EQ(end.report, c.report);
    EXPECT_EQ(end.terminal, c.terminal);
    EXPECT_LT(SecondsSince(start), 10.0);
  }
}

TEST(ChildProcess, AChildThatBlocksIsEndedAtItsTimeLimit) {
  const Clock::time_point start = Clock::now();
  const platform::ChildEnd end = platform::RunInChild(
      [](std::string&) {
        std::fputs("about to wait\n", stderr);
        for (;;) pause();
        return 0;
      },
      {.seconds = 1, .captureTerminal = true});
  EXPECT_EQ(end.ended, "no end within 1 s");
  // Before it is killed, its terminal says where it waited.
  EXPECT_EQ(end.terminal.rfind("about to wait\n", 0), 0u) << end.terminal;
  EXPECT_NE(end.terminal.find("where the main thread stood when its time ran out"), std::string::npos) << end.terminal;
#if defined(__SANITIZE_ADDRESS__)
  EXPECT_NE(end.terminal.find("ChildProcessTest.cpp"), std::string::npos) << end.terminal;
#endif
  EXPECT_LT(SecondsSince(start), 8.0);
  EXPECT_NE(platform::ReportFromChild(
                [] {
                  // Its stack would look like a crash in a passing run's log.
                  const int quiet = open("/dev/null", O_WRONLY);
                  dup2(quiet, STDERR_FILENO);
                  for (;;) pause();
                  return std::string();
                },
                nullptr, 1),
            "");
}

// The cases of one test share its time: each gets at most its own limit,
// and once the whole has gone none is started, and its ending says so.
TEST(ChildProcess, CasesSharingATestsTimeGetWhatIsLeftAndNoneOnceItHasGone) {
  const platform::SharedChildTime plenty(100);
  EXPECT_EQ(plenty.For(60), 60);
  EXPECT_LE(plenty.For(200), 100);
  const platform::SharedChildTime gone(0);
  EXPECT_EQ(gone.For(60), 0);
  const platform::ChildEnd end = platform::RunInChild(
      [](std::string& report) {
        report = "ran";
        return 0;
      },
      {.seconds = gone.For(60)});
  EXPECT_EQ(end.ended, "not run: no time was left for it");
  EXPECT_EQ(end.report, "");
}

TEST(ChildProcess, AHoldingChildAnswersAndHoldsUntilItIsKilled) {
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  {
    platform::HoldingChild holder([&] {
      close(ends[0]);
      return 'y';
    });
    EXPECT_EQ(holder.Answer(), 'y');
    close(ends[1]);
    char byte = 0;
    // The holder keeps its end of the pipe open while it lives...
    EXPECT_EQ(fcntl(ends[0], F_SETFL, O_NONBLOCK), 0);
    EXPECT_EQ(read(ends[0], &byte, 1), -1);
    holder.Kill();
    // ...and has gone once killed.
    EXPECT_EQ(read(ends[0], &byte, 1), 0);
  }
  close(ends[0]);
  // One that never answers is given up on at its limit.
  const Clock::time_point start = Clock::now();
  platform::HoldingChild silent(
      [] {
        for (;;) pause();
        return 'y';
      },
      1);
  EXPECT_EQ(silent.Answer(), 0);
  EXPECT_LT(SecondsSince(start), 10.0);
}

}  // namespace
