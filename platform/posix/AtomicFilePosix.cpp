#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/AtomicFile.h"
#include "platform/FileSystem.h"
#include "platform/Path.h"
#include "platform/UserFolder.h"
#include "platform/posix/FileWrites.h"

namespace platform {
namespace {

// What mkstemp puts after the file's name: ".tmp" and six letters or digits.
constexpr const char kTemporaryMark[] = ".tmp";
constexpr size_t kTemporaryLetters = 6;

bool IsTemporaryTail(std::string_view tail) {
  if (tail.size() != kTemporaryLetters) return false;
  for (char c : tail) {
    if (!std::isalnum(static_cast<unsigned char>(c))) return false;
  }
  return true;
}

void SetReason(std::string* outReason, int error) {
  if (outReason != nullptr) *outReason = std::strerror(error);
}

// A name that is there but is no file that could have been read (a FIFO, a
// device, a link that leads nowhere or loops), or a file this run's last
// read of it could not read, is never replaced: it may be the player's file
// in a state the program cannot see into. False, with the reason, for such
// a name.
bool MayReplace(const std::string& target, std::string* outReason) {
  std::string unread;
  if (WasFoundUnreadable(target, &unread)) {
    if (outReason != nullptr) *outReason = "it is there but could not be read (" + unread + "), so it is kept as it is";
    return false;
  }
  // Nothing at the name is a new file: the write says what keeps it from
  // being made.
  struct stat info;
  if (lstat(target.c_str(), &info) != 0) return true;
  if (stat(target.c_str(), &info) != 0) {
    const int error = errno;
    // A link whose end is missing (into a folder not mounted now, say) is
    // the player's all the same.
    const std::string nowhere = WhyLinkLeadsNowhere(target);
    if (outReason != nullptr) *outReason = nowhere.empty() ? std::strerror(error) : nowhere;
    return false;
  }
  if (S_ISDIR(info.st_mode)) {
    SetReason(outReason, EISDIR);
    return false;
  }
  if (!S_ISREG(info.st_mode)) {
    if (outReason != nullptr) *outReason = "not a regular file";
    return false;
  }
  return true;
}

// Makes the temporary file a save writes ("<file>.tmpXXXXXX") as a new file
// that takes the bytes of the file replaced, when there is one (see
// MakeNewFile). -1, with errno, when it cannot be made.
int MakeTemporary(const std::string& file, const struct stat* replaced, std::string& outTemp) {
  static constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  // Another save beside the same file may hold a name: another is tried.
  constexpr int kMostTries = 100;
  for (int tries = 0; tries < kMostTries; ++tries) {
    unsigned char random[kTemporaryLetters];
    if (getrandom(random, sizeof random, 0) != static_cast<ssize_t>(sizeof random)) return -1;
    outTemp = file + kTemporaryMark;
    for (unsigned char r : random) outTemp += kLetters[r % (sizeof kLetters - 1)];
    const int fd = MakeNewFile(outTemp, replaced);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

// Removes the temporaries of saves beside the files in the folder (given
// with its final "/", or empty for the working directory) whose names match
// the pattern; how many went.
int RemoveTemporariesOf(const std::string& folder, const std::string& namePattern) {
  std::vector<DirectoryEntry> entries;
  if (!SearchDirectory(folder + namePattern + kTemporaryMark + std::string(kTemporaryLetters, '?'), entries)) return 0;
  int removed = 0;
  for (const DirectoryEntry& entry : entries) {
    const std::string_view name = entry.name;
    if (entry.isFolder || name.size() <= sizeof kTemporaryMark - 1 + kTemporaryLetters) continue;
    const size_t markAt = name.size() - kTemporaryLetters - (sizeof kTemporaryMark - 1);
    if (name.substr(markAt, sizeof kTemporaryMark - 1) != kTemporaryMark) continue;
    if (!IsTemporaryTail(name.substr(name.size() - kTemporaryLetters))) continue;
    if (unlink(ResolvePath(folder + entry.name).c_str()) == 0) ++removed;
  }
  return removed;
}

// One try at a save. outTakenAgain tells that it failed as the user folder
// went from under it, and that the check after the failure took the folder
// at its path again (made again, or put back).
bool SaveOnce(const std::string& path, std::string_view bytes, std::string* outReason, bool& outTakenAgain) {
  outTakenAgain = false;
  std::string target = ResolvePath(path);
  // No name at all would make the temporary in the working directory.
  if (target.empty()) {
    SetReason(outReason, ENOENT);
    return false;
  }
  if (!MayWriteInUserFolder(target, outReason) || !MayReplace(target, outReason)) return false;
  const std::string file = FileAtEndOfLinks(target, outReason);
  if (file.empty()) return false;
  // A failure beside the file a link leads to names that file: the line
  // names the link.
  const auto failThere = [&file, &target, outReason] {
    if (file != target && outReason != nullptr) *outReason = BesideTheFileItLeadsTo(file, *outReason);
    return false;
  };
  // The temporary has the permissions of the file it replaces (through a
  // link, those of the file it leads to) from the moment it is made: a file
  // the player made private is never open to another account, not even
  // while its new bytes are written.
  struct stat replaced;
  const bool replacing = stat(file.c_str(), &replaced) == 0;
  std::string temp;
  int fd = MakeTemporary(file, replacing ? &replaced : nullptr, temp);
  if (fd < 0) {
    SetReason(outReason, errno);
    // The file's folder is missing because it could not be made (nothing
    // there, a plain file or a link that loops in its place): the player
    // hears which folder that was and why, rather than of the file.
    const std::string unmade = WhyFolderIsMissing(target);
    if (outReason != nullptr && !unmade.empty()) *outReason = unmade;
    return failThere();
  }
  bool ok = WriteAllBytes(fd, bytes) && fsync(fd) == 0;
  int error = ok ? 0 : errno;
  if (close(fd) != 0 && ok) {
    ok = false;
    error = errno;
  }
  if (ok && std::rename(temp.c_str(), file.c_str()) != 0) {
    ok = false;
    error = errno;
  }
  if (!ok) {
    SetReason(outReason, error);
    unlink(temp.c_str());
    // A temporary gone before its rename was cleared as a killed save's by a
    // copy that took the folder's lock file after it was removed, or went
    // with the user folder: the check before a save then tells the first,
    // rather than of a missing file, and takes the folder again after the
    // second.
    const int takenAgain = TimesUserFolderWasTakenAgain();
    if (error == ENOENT && !MayWriteInUserFolder(target, outReason)) return false;
    outTakenAgain = error == ENOENT && TimesUserFolderWasTakenAgain() != takenAgain;
    return failThere();
  }
  // Make the rename itself durable.
  SyncFolderOf(file);
  return true;
}

}  // namespace

bool ReplaceFileAtomically(const std::string& path, std::string_view bytes, std::string* outReason) {
  bool takenAgain = false;
  if (SaveOnce(path, bytes, outReason, takenAgain)) return true;
  if (!takenAgain) return false;
  // The user folder was removed or moved away during the save, and made
  // again (or put back) and locked by the check after it: the save is made
  // once more there, the folders of its path made first as for any save.
  // Once only, and through the check before a save again, so it goes into
  // the folder held or nowhere.
  MakeParentFolders(ResolvePath(path));
  return SaveOnce(path, bytes, outReason, takenAgain);
}

int RemoveStaleTemporaries(std::string_view filePattern) {
  // Another copy's save in progress looks just like a killed one: only the
  // copy that holds the user folder clears them.
  if (KeepsOutOfUserFolder()) return 0;
  const std::string pattern = ToForwardSlashes(filePattern);
  const size_t slash = pattern.rfind('/');
  const std::string folder = slash == std::string::npos ? std::string() : pattern.substr(0, slash + 1);
  const std::string namePattern = slash == std::string::npos ? pattern : pattern.substr(slash + 1);
  // A file saved through a link leaves a killed save's temporary beside the
  // file the link leads to, in a folder this copy holds no lock on: another
  // copy may be saving there, so those stay.
  return RemoveTemporariesOf(folder, namePattern);
}

}  // namespace platform
