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
#include "platform/UserFolder.h"
#include "platform/UserFolderLock.h"
#include "platform/tests/support/SystemCallCount.h"

namespace platform {

// Holds the folder as the program's start does (VYRE_USER_DIR names it, and
// the lock guards every save), then runs the body: its answer, or false
// where the folder is not held (the standard error says why).
inline bool HoldingTheFolder(const std::string& folder, const std::function<bool()>& body) {
  setenv("VYRE_USER_DIR", folder.c_str(), 1);
  UserFolderLock lock;
  std::string reason;
  if (lock.Acquire(folder, reason) != UserFolderLock::Outcome::Held) {
    std::fprintf(stderr, "%s not held: %s\n", folder.c_str(), reason.c_str());
    return false;
  }
  GuardSaves(lock);
  return body();
}

// Finds the file's path in the user folder as the program does, counted as
// pathStep (-1: not counted), then saves settings' bytes to it or reads it,
// counted as step: false where that fails (the standard error says why).
inline bool SaveOrRead(const char* file, bool save, int pathStep, int step) {
  constexpr size_t kMostBytes = 64 * 1024;
  std::string bytes = "[System]\nLogsToFiles=0\n";
  std::string reason;
  syscount::MarkStep(pathStep);
  const std::string path = save ? UserWritePath(file) : UserReadPath(file);
  syscount::MarkStep(step);
  const bool done = save ? ReplaceFileAtomically(path, bytes, &reason)
                         : ReadFileBytes(path, kMostBytes, bytes, reason) == FileRead::Read;
  syscount::MarkStep(-1);
  if (!done) std::fprintf(stderr, "%s of %s: %s\n", save ? "a save" : "a read", path.c_str(), reason.c_str());
  return done;
}

}  // namespace platform
