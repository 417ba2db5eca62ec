#pragma once
// A copy of the program as a test plays it in a child: it takes the user
// folder (which VYRE_USER_DIR then names for every path it builds) and
// guards every save with its lock, as the program's start does.

#include <cstdlib>
#include <functional>
#include <string>
#include <string_view>

#include "platform/AtomicFile.h"
#include "platform/UserFolder.h"
#include "platform/UserFolderLock.h"
#include "platform/tests/support/ChildProcess.h"

namespace platform {

class TakenUserFolder {
 public:
  // What keeps the folder from being taken goes into the report.
  TakenUserFolder(const std::string& folder, std::string& report) {
    setenv("VYRE_USER_DIR", folder.c_str(), 1);
    std::string reason;
    if (lock_.Acquire(folder, reason) != UserFolderLock::Outcome::Held) report += "not held: " + reason + "\n";
    GuardSaves(lock_);
  }
  TakenUserFolder(const TakenUserFolder&) = delete;
  TakenUserFolder& operator=(const TakenUserFolder&) = delete;

 private:
  UserFolderLock lock_;
};

// Runs the body in a child that has taken the folder first, with its
// terminal captured: what the copy says comes back as the end's terminal.
inline ChildEnd RunInChildThatTookTheFolder(const std::string& folder,
                                            const std::function<int(std::string& report)>& body) {
  ChildOptions options;
  options.captureTerminal = true;
  return RunInChild(
      [&](std::string& report) {
        TakenUserFolder taken(folder, report);
        return body(report);
      },
      options);
}

// Saves the settings in the user folder, as the program's exit does; false,
// with the reason when asked, where they were not saved.
inline bool SaveSettings(std::string_view bytes, std::string* outReason = nullptr) {
  return ReplaceFileAtomically(UserWritePath("Settings.ini"), bytes, outReason);
}

}  // namespace platform
