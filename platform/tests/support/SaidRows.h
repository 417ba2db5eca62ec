#pragma once
// A table of what a run does in a player's folder and the line each step
// should say, played by a copy of the program in a child as a test plays
// it: the same table for root's run and the player's own, which must say
// the same.

#include <grp.h>
#include <sys/fsuid.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/tests/support/ChildProcess.h"
#include "platform/tests/support/TakenUserFolder.h"

namespace platform {

struct SaidRow {
  const char* what;
  std::function<std::string()> act;  // the step, and what it said
  std::string said;                  // what it should say
  // What root's run should say instead, where it differs: a take that
  // decides on another account, which refuses the way, says that account's line.
  std::string saidByRoot = {};
};

// The groups the calling thread has now.
inline std::vector<gid_t> ThreadGroups() {
  std::vector<gid_t> groups(static_cast<size_t>(getgroups(0, nullptr)));
  getgroups(static_cast<int>(groups.size()), groups.data());
  return groups;
}

// Runs the rows in a child that took the user folder (and the store given,
// as TakenUserFolder does) as the account given (null: the test's own): its
// report names each row whose step said another line, and each after which
// the thread did not act as its own account again.
inline ChildEnd RunSaidRows(const std::string& user, const uid_t* account, const std::vector<SaidRow>& rows,
                            const std::string& store = "") {
  ChildOptions options;
  options.account = account;
  return RunInChild(
      [&](std::string& report) {
        TakenUserFolder taken(user, report, store);
        const std::vector<gid_t> groups = ThreadGroups();
        for (const SaidRow& row : rows) {
          const std::string said = row.act();
          if (said != (geteuid() == 0 && !row.saidByRoot.empty() ? row.saidByRoot : row.said))
            report += std::string(row.what) + ": " + said + "\n";
          if (static_cast<uid_t>(setfsuid(static_cast<uid_t>(-1))) != geteuid() || ThreadGroups() != groups)
            report += std::string(row.what) + ": left acting as another account\n";
        }
        return 0;
      },
      options);
}

}  // namespace platform
