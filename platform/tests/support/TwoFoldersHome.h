#pragma once
// A player's home that holds both folders a copy of the program guards: the
// user folder (data/Novaliths, XDG_DATA_HOME naming data) and the registry
// store's folder, in the home's own configuration folder or, for root's run
// in the player's home, in one of root's own: for the tests of what one of
// a copy's two takes makes of the other's folders.

#include <stdlib.h>
#include <sys/types.h>

#include <functional>
#include <string>

#include "platform/UserFolderLock.h"
#include "platform/tests/support/ChildProcess.h"
#include "platform/tests/support/OwnedPaths.h"
#include "platform/tests/support/TakenUserFolder.h"

namespace platform {

struct TwoFoldersHome {
  std::string home;
  std::string user;      // the user folder, which a take makes where missing
  std::string store;     // the registry store's folder, likewise
  std::string rootsOwn;  // the folder of root's own that holds the store's folder; empty: the home's
};

// Lays out the home below the scratch folder, the player's with its folders
// of data and configuration; the user folder with the mode given where
// asked (else left for the take to make). Where the store is root's own, it
// lies below the scratch folder, apart from the home.
inline TwoFoldersHome MakeTwoFoldersHome(const std::string& scratch, uid_t player, bool rootsOwnStore,
                                         mode_t userFolderMode = 0) {
  const std::string rootsOwn = rootsOwnStore ? scratch + "/roots" : std::string();
  const TwoFoldersHome at{scratch + "/home", scratch + "/home/data/Novaliths",
                          (rootsOwnStore ? rootsOwn : scratch + "/home/.config") + "/Velk Software Studio", rootsOwn};
  MakeFolderOf(at.home, player);
  MakeFolderOf(at.home + "/data", player);
  MakeFolderOf(at.home + "/.config", player);
  if (userFolderMode != 0) MakeFolderOf(at.user, player, userFolderMode);
  return at;
}

// Points the environment at the home's two folders, as a start finds them
// with nothing set but HOME and XDG_DATA_HOME (and XDG_CONFIG_HOME for
// root's own store): for the child that plays the copy.
inline void FindInTheHome(const TwoFoldersHome& at) {
  for (const char* name : {"VYRE_USER_DIR", "VYRE_REGISTRY", "XDG_CONFIG_HOME"}) unsetenv(name);
  setenv("HOME", at.home.c_str(), 1);
  setenv("XDG_DATA_HOME", (at.home + "/data").c_str(), 1);
  if (!at.rootsOwn.empty()) setenv("XDG_CONFIG_HOME", at.rootsOwn.c_str(), 1);
}

// Runs the body in a child that plays a copy started in the home: it takes
// both folders as a start does, its terminal captured.
inline ChildEnd RunInChildStartedInTheHome(const TwoFoldersHome& at, const std::function<int(std::string&)>& body,
                                           ChildOptions options = {}) {
  options.captureTerminal = true;
  return RunInChild(
      [&](std::string& report) {
        FindInTheHome(at);
        UserFolderLock lock;
        TakeAsNamed(lock, report);
        return body(report);
      },
      options);
}

}  // namespace platform
