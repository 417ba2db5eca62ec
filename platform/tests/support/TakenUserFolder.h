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

// Takes the user folder the environment names now and guards the saves
// with the lock, as the program's start does: the registry store's folder
// is the one the environment names at the take, and a run that cannot take
// the user folder keeps out of it. What keeps the folder from being taken
// goes into the report.
inline void TakeAsNamed(UserFolderLock& lock, std::string& report) {
  std::string reason;
  if (lock.Acquire(UserFolder(), reason) != UserFolderLock::Outcome::Held) {
    report += "not held: " + reason + "\n";
    KeepOutOfUserFolder();
  }
  GuardSaves(lock);
}

class TakenUserFolder {
 public:
  // What keeps the folder from being taken goes into the report. A store
  // given is the registry store's file (VYRE_REGISTRY) from the take on.
  TakenUserFolder(const std::string& folder, std::string& report, const std::string& store = "") {
    setenv("VYRE_USER_DIR", folder.c_str(), 1);
    if (!store.empty()) setenv("VYRE_REGISTRY", store.c_str(), 1);
    TakeAsNamed(lock_, report);
  }
  TakenUserFolder(const TakenUserFolder&) = delete;
  TakenUserFolder& operator=(const TakenUserFolder&) = delete;

 private:
  UserFolderLock lock_;
};

// Runs the body in a child that has taken the folder first (and the store's,
// as TakenUserFolder does), with its terminal captured: what the copy says
// comes back as the end's terminal.
inline ChildEnd RunInChildThatTookTheFolder(const std::string& folder,
                                            const std::function<int(std::string& report)>& body,
                                            const std::string& store = "") {
  ChildOptions options;
  options.captureTerminal = true;
  return RunInChild(
      [&](std::string& report) {
        TakenUserFolder taken(folder, report, store);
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
