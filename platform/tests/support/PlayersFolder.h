#pragma once
// A user folder of another day, as a player's disk holds one (a backup
// restored, an earlier run's): made by another program, which takes no
// lock, for tests that look whether a run leaves every one of its files as
// it is.

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

namespace platform {

namespace players_folder_detail {

inline void WriteOwned(const std::string& path, const std::string& bytes, const uid_t* account) {
  std::ofstream(path) << bytes;
  if (account != nullptr && chown(path.c_str(), *account, *account) != 0) std::abort();
}

}  // namespace players_folder_detail

// Makes the folder (mode 0755), given to the account when one is given.
inline void MakeOwnedFolder(const std::string& path, mode_t mode, const uid_t* account = nullptr) {
  if (mkdir(path.c_str(), mode) != 0 || chmod(path.c_str(), mode) != 0) std::abort();
  if (account != nullptr && chown(path.c_str(), *account, *account) != 0) std::abort();
}

// Makes the folder with the player's files in it, all the account's when
// one is given: the settings (with log files on), the high scores, a
// profile, the registry store, and the temporary file of a save in
// progress. No lock file.
inline void MakePlayersFolder(const std::string& folder, const uid_t* account = nullptr) {
  using players_folder_detail::WriteOwned;
  MakeOwnedFolder(folder, 0755, account);
  WriteOwned(folder + "/Settings.ini", "[System]\nLogsToFiles=1\n", account);
  WriteOwned(folder + "/00000000.dat", std::string("ann\0\1\0\0\0\1\0\0\0", 12), account);
  WriteOwned(folder + "/Novaliths.reg", "[Software\\Velk Software Studio\\Novaliths]\n", account);
  MakeOwnedFolder(folder + "/Profiles", 0755, account);
  WriteOwned(folder + "/Profiles/amy.profile", "amy's progress", account);
  MakeOwnedFolder(folder + "/Vyre", 0755, account);
  WriteOwned(folder + "/Vyre/GUI.TXT.tmpQwErTy", "a save in progress", account);
}

}  // namespace platform
