#pragma once
// A save or a read of a player's file as the program makes one, in a user
// folder held as the program's start holds it: the steps whose system calls
// the counter counts (see SystemCallCount.h), for the bench and the test.

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

#include "platform/AtomicFile.h"
#include "platform/FileSystem.h"
#include "platform/RegistryStore.h"
#include "platform/UserFolder.h"
#include "platform/UserFolderLock.h"
#include "platform/tests/support/SystemCallCount.h"

namespace platform {

// Holds the user folder of the home as the program's start does (HOME
// names it, the registry store's folder is taken beside it, and the lock
// guards every save), then runs the body: its answer, or false where the
// folder is not held (the standard error says why).
inline bool HoldingTheFolder(const std::string& home, const std::function<bool()>& body) {
  for (const char* name : {"VYRE_USER_DIR", "VYRE_REGISTRY", "XDG_DATA_HOME", "XDG_CONFIG_HOME"}) unsetenv(name);
  setenv("HOME", home.c_str(), 1);
  UserFolderLock lock;
  std::string reason;
  if (lock.Acquire(UserFolder(), reason) != UserFolderLock::Outcome::Held) {
    std::fprintf(stderr, "%s not held: %s\n", UserFolder().c_str(), reason.c_str());
    return false;
  }
  GuardSaves(lock);
  return body();
}

// The registry store's file of the game, in the home's configuration folder.
inline std::string StoreFile() { return RegistryFileFor("Software\\Velk Software Studio\\Novaliths"); }

// Finds the file's path in the user folder as the program does (an
// absolute path names its own place), counted as pathStep (-1: not
// counted), then saves settings' bytes to it, or a value into the registry
// store as it stands, or reads it, counted as step: false where that fails
// (the standard error says why).
inline bool SaveOrRead(const std::string& file, bool save, int pathStep, int step) {
  constexpr size_t kMostBytes = 64 * 1024;
  std::string bytes = "[System]\nLogsToFiles=0\n";
  std::string reason;
  syscount::MarkStep(pathStep);
  const std::string path = save ? UserWritePath(file) : UserReadPath(file);
  syscount::MarkStep(step);
  const auto saveValue = [&bytes] {
    return RegistryWrite("Software\\Velk Software Studio\\Novaliths", "Profile", RegistryValueType::Text, bytes.data(),
                         static_cast<uint32_t>(bytes.size()));
  };
  const bool done = !save                 ? ReadFileBytes(path, kMostBytes, bytes, reason) == FileRead::Read
                    : file == StoreFile() ? saveValue()
                                          : ReplaceFileAtomically(path, bytes, &reason);
  syscount::MarkStep(-1);
  if (!done) std::fprintf(stderr, "%s of %s: %s\n", save ? "a save" : "a read", path.c_str(), reason.c_str());
  return done;
}

}  // namespace platform
