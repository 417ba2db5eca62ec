#pragma once
// User folders a run cannot take for itself, in shapes a player's disk can
// hold, for tests that play such a run in a child process (see
// ChildProcess.h). The player's files already in them belong to the account
// that runs, which could replace or remove every one of them: only the run's
// own restraint keeps them as they are.

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/UserFolderLock.h"
#include "platform/tests/support/ChildProcess.h"
#include "platform/tests/support/PlayersFolder.h"

namespace platform {

struct UntakeableUserFolder {
  const char* what;
  std::string folder;
  const uid_t* account;  // the account the run takes; null: the test's own
  bool shared;           // the run takes the folder for one on a network file system
  std::string reason;    // the system's reason, as the start reports it
};

// Makes the shapes below the scratch folder, with a registry store folder
// "store" beside them that the account may write. Where the folder itself
// cannot be locked, the lock file stands in; these are the shapes in which
// neither can be had:
// - a folder the account owns but cannot open for reading (mode 0300: it may
//   still write in it), with a folder at the lock file's name (needs root,
//   else left out);
// - a folder the account owns holding a lock file of root's that the
//   account cannot open (mode 0600), which a copy of root's through a mount
//   may hold (needs root, else left out);
// - a folder the account owns but may not enter (mode 0000; needs root,
//   else left out);
// - a folder on a network file system, where a link that leads nowhere
//   stands at the lock file's name;
// - a folder that cannot be made, as a plain file stands where its parent
//   should be.
// The first four hold the player's files of an earlier run.
inline std::vector<UntakeableUserFolder> MakeUntakeableUserFolders(const std::string& scratch) {
  std::vector<UntakeableUserFolder> shapes;
  const uid_t* account = geteuid() == 0 ? &kOrdinaryAccount : nullptr;
  const std::string notAFile = std::string(UserFolderLock::kFileName) + " is not a regular file";
  constexpr const char* kUnreadable = "a folder its account cannot read, with a folder at the lock file's name";
  constexpr const char* kUnopenable = "a folder whose lock file its account cannot open";
  constexpr const char* kShut = "a folder its account may not enter";
  MakeOwnedFolder(scratch + "/store", 0755, account);
  if (account == nullptr) {
    // Permission bits stop only an account that is not root.
    for (const char* what : {kUnreadable, kUnopenable, kShut})
      std::printf("\"%s\" needs root: not tried here.\n", what);
  } else {
    if (chown(scratch.c_str(), *account, *account) != 0) std::abort();  // so the account reaches below it
    const std::string folder = scratch + "/unreadable";
    MakePlayersFolder(folder, account);
    MakeOwnedFolder(folder + "/" + UserFolderLock::kFileName, 0755, account);
    if (chmod(folder.c_str(), 0300) != 0) std::abort();
    shapes.push_back({kUnreadable, folder, account, false, notAFile});
    const std::string unopenable = scratch + "/unopenable";
    MakePlayersFolder(unopenable, account);
    const std::string lockFile = unopenable + "/" + UserFolderLock::kFileName;
    std::ofstream(lockFile) << "";
    if (chmod(lockFile.c_str(), 0600) != 0) std::abort();
    shapes.push_back({kUnopenable, unopenable, account, false,
                      std::string(UserFolderLock::kFileName) +
                          " cannot be opened: Permission denied; remove it, or let this account read it"});
    const std::string shut = scratch + "/shut";
    MakePlayersFolder(shut, account);
    if (chmod(shut.c_str(), 0) != 0) std::abort();
    shapes.push_back({kShut, shut, account, false, "the folder " + shut + " may not be entered"});
  }
  const std::string network = scratch + "/network";
  MakePlayersFolder(network, account);
  if (symlink("/gone/Novaliths.lock", (network + "/" + UserFolderLock::kFileName).c_str()) != 0) std::abort();
  shapes.push_back({"a network folder with a link that leads nowhere at the lock file's name", network, account, true,
                    std::string(UserFolderLock::kFileName) + " is a link to /gone/Novaliths.lock"});
  MakeOwnedFolder(scratch + "/files", 0755, nullptr);
  std::ofstream(scratch + "/files/plain") << "a file";
  shapes.push_back({"a folder below a plain file", scratch + "/files/plain/Novaliths", nullptr, false,
                    "cannot make the folder " + scratch + "/files/plain: File exists"});
  return shapes;
}

// The store file a run in those shapes is pointed at.
inline std::string UntakeableStore(const std::string& scratch) { return scratch + "/store/Novaliths.reg"; }

// The names in the folder, in order, as the test's own account lists it
// (root lists any); empty where it cannot be listed.
inline std::vector<std::string> NamesIn(const std::string& folder) {
  std::vector<std::string> names;
  if (DIR* dir = opendir(folder.c_str())) {
    while (const dirent* entry = readdir(dir)) {
      const std::string name = entry->d_name;
      if (name != "." && name != "..") names.push_back(name);
    }
    closedir(dir);
  }
  std::sort(names.begin(), names.end());
  return names;
}

// Every name below the folder with its kind and, for a file, its bytes, in
// name order: two snapshots differ when anything was made, changed, moved
// or removed.
inline std::string TreeSnapshot(const std::string& folder) {
  std::string snapshot;
  for (const std::string& name : NamesIn(folder)) {
    const std::string path = folder + "/" + name;
    struct stat info;
    if (lstat(path.c_str(), &info) != 0) continue;
    snapshot += path;
    if (S_ISDIR(info.st_mode)) {
      snapshot += "/\n" + TreeSnapshot(path);
    } else {
      std::ifstream file(path, std::ios::binary);
      std::ostringstream bytes;
      bytes << file.rdbuf();
      snapshot += " = " + bytes.str() + "\n";
    }
  }
  return snapshot;
}

}  // namespace platform
