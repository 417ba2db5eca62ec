#pragma once
// A user folder where the program finds one by default, a home's
// .local/share/Novaliths, laid out below a scratch folder: the counts of the
// player's files' system calls are taken there, and of the registry store's
// in the home's configuration folder.

#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <string>

namespace platform {

// Makes <root>/home/player/.local/share/Novaliths and returns the home,
// <root>/home/player, the player's folder and those below it given to the
// owner (when not this process's own account); empty when a folder could not
// be made or given.
inline std::string MakeHomeUserFolder(const std::string& root, uid_t owner) {
  std::string path = root + "/home";
  if (mkdir(root.c_str(), 0755) != 0 || mkdir(path.c_str(), 0755) != 0) return "";
  for (const char* name : {"/player", "/.local", "/share", "/Novaliths"}) {
    path += name;
    if (mkdir(path.c_str(), 0755) != 0 || (owner != geteuid() && chown(path.c_str(), owner, owner) != 0)) return "";
  }
  return root + "/home/player";
}

}  // namespace platform
