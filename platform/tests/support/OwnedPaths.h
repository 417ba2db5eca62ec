#pragma once
// Folders, files and links of the accounts a test as root plays (a player,
// a third account, nobody), and who owns what a run left: for the tests of
// whom a run works as in the player's files.

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "platform/tests/support/UntakeableUserFolders.h"

namespace platform {

// The folder, its user and group the owner's, with the mode given.
inline void MakeFolderOf(const std::string& path, uid_t owner, mode_t mode = 0755) {
  if (mkdir(path.c_str(), mode) != 0 || chown(path.c_str(), owner, owner) != 0 || chmod(path.c_str(), mode) != 0)
    std::abort();
}

// The file with the bytes, its user and group the owner's.
inline void WriteFileOf(const std::string& path, const std::string& bytes, uid_t owner, mode_t mode = 0644) {
  std::ofstream(path) << bytes;
  if (chown(path.c_str(), owner, owner) != 0 || chmod(path.c_str(), mode) != 0) std::abort();
}

// A link at the name to where it leads, the owner's.
inline void MakeLinkOf(const std::string& to, const std::string& name, uid_t owner) {
  if (symlink(to.c_str(), name.c_str()) != 0 || lchown(name.c_str(), owner, owner) != 0) std::abort();
}

// The user that owns what stands at the path (a link not followed); -1
// where nothing does.
inline uid_t OwnerOf(const std::string& path) {
  struct stat info;
  return lstat(path.c_str(), &info) == 0 ? info.st_uid : static_cast<uid_t>(-1);
}

// Every file and folder under the folder that does not belong to the
// account, by its path, in name order: its user, and its group or the
// overflow group (65534), the one group an account the password database
// does not know acts with.
inline std::string NotOwnedBy(const std::string& folder, uid_t account) {
  std::string found;
  for (const std::string& name : NamesIn(folder)) {
    const std::string path = folder + "/" + name;
    struct stat info;
    if (lstat(path.c_str(), &info) != 0) continue;
    if (info.st_uid != account || (info.st_gid != account && info.st_gid != 65534)) found += path + "\n";
    if (S_ISDIR(info.st_mode)) found += NotOwnedBy(path, account);
  }
  return found;
}

// Every file and folder of root's that stands in a folder of another
// account's, below the folder (which is not looked at itself), by its path:
// what that account could never remove or mend.
inline std::string RootsInOthersFolders(const std::string& folder) {
  std::string found;
  struct stat above;
  if (lstat(folder.c_str(), &above) != 0) return found;
  for (const std::string& name : NamesIn(folder)) {
    const std::string path = folder + "/" + name;
    struct stat info;
    if (lstat(path.c_str(), &info) != 0) continue;
    if (info.st_uid == 0 && above.st_uid != 0) found += path + "\n";
    if (S_ISDIR(info.st_mode)) found += RootsInOthersFolders(path);
  }
  return found;
}

}  // namespace platform
