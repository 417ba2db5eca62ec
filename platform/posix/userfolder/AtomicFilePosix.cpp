#include <fcntl.h>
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
#include "platform/posix/Descriptor.h"
#include "platform/posix/userfolder/FileWrites.h"
#include "platform/posix/userfolder/FolderNames.h"
#include "platform/posix/userfolder/FolderWalk.h"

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

// A save cut short by the user folder's going is made again in the folder
// held then; a folder that keeps going stops it after this many tries.
constexpr int kMostSaves = 3;

// A file this run's last read of it could not read is never replaced: it
// may be the player's file in a state the program cannot see into. False,
// with the reason, for such a name.
bool WasReadWhole(const std::string& target, std::string& outReason) {
  std::string unread;
  if (!WasFoundUnreadable(target, &unread)) return true;
  outReason = "it is there but could not be read (" + unread + "), so it is kept as it is";
  return false;
}

// Nor is a name at the end of the links that is there but is no file that
// could have been read (a FIFO, a device, a folder). False, with the reason,
// for such a name; outReplacing tells whether a file stands there, and
// outReplaced then whom it lets in.
bool MayReplace(const LinkEnd& end, Access& outReplaced, bool& outReplacing, std::string& outReason) {
  outReplacing = false;
  // Nothing at the name is a new file: the write says what keeps it from
  // being made.
  if (!ReadAccess(end.folder.Get(), end.name, outReplaced)) return true;
  if (S_ISDIR(outReplaced.info.st_mode)) {
    outReason = std::strerror(EISDIR);
    return false;
  }
  if (!S_ISREG(outReplaced.info.st_mode)) {
    outReason = "not a regular file";
    return false;
  }
  outReplacing = true;
  return true;
}

// Makes the temporary file a save writes ("<name>.tmpXXXXXX") in the open
// folder, as a new file that takes the access of the file replaced when
// there is one (see MakeNewFile). -1, with errno, when it cannot be made.
int MakeTemporary(int folder, const std::string& name, const Access* replaced, std::string& outTemp) {
  static constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  // Another save beside the same file may hold a name: another is tried.
  constexpr int kMostTries = 100;
  for (int tries = 0; tries < kMostTries; ++tries) {
    unsigned char random[kTemporaryLetters];
    if (getrandom(random, sizeof random, 0) != static_cast<ssize_t>(sizeof random)) return -1;
    outTemp = name + kTemporaryMark;
    for (unsigned char r : random) outTemp += kLetters[r % (sizeof kLetters - 1)];
    const int fd = MakeNewFile(folder, outTemp, replaced);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

// Removes the temporaries of saves beside the files in the open folder whose
// names match the pattern; how many went. Only files go: a link or a folder
// of that name is no save's.
int RemoveTemporariesIn(int folder, const std::string& namePattern) {
  std::vector<DirectoryEntry> entries;
  if (!ListFolder(folder, namePattern + kTemporaryMark + std::string(kTemporaryLetters, '?'), entries)) return 0;
  int removed = 0;
  for (const DirectoryEntry& entry : entries) {
    const std::string_view name = entry.name;
    if (name.size() <= sizeof kTemporaryMark - 1 + kTemporaryLetters) continue;
    const size_t markAt = name.size() - kTemporaryLetters - (sizeof kTemporaryMark - 1);
    if (name.substr(markAt, sizeof kTemporaryMark - 1) != kTemporaryMark) continue;
    if (!IsTemporaryTail(name.substr(name.size() - kTemporaryLetters))) continue;
    struct stat info;
    if (fstatat(folder, entry.name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(info.st_mode)) continue;
    if (unlinkat(folder, entry.name.c_str(), 0) == 0) ++removed;
  }
  return removed;
}

// One try at a save: every step works in the folder the file's path led to
// when the try began (for a path in the user folder, the folder the lock
// holds), whatever stands at that path meanwhile. outHeld tells that it
// was that folder.
bool SaveOnce(const std::string& target, std::string_view bytes, MissingFolders folders, std::string& outReason,
              bool& outHeld) {
  std::string name;
  std::string reason;
  Descriptor folder = OpenFolderOf(target, folders, name, &reason, &outHeld);
  if (!folder.IsOpen()) {
    // The file's folder is missing because it could not be made (nothing
    // there, a plain file or a link that loops in its place): the player
    // hears which folder that was and why, rather than of the file.
    const std::string unmade = WhyFolderIsMissing(target);
    outReason = unmade.empty() ? reason : unmade;
    return false;
  }
  if (!WasReadWhole(target, outReason)) return false;
  LinkEnd end;
  if (!FollowLinks(std::move(folder), name, end, &outReason)) return false;
  Access replaced;
  bool replacing = false;
  if (!MayReplace(end, replaced, replacing, outReason)) return false;
  // A failure beside the file a link leads to names that file: the line
  // names the link.
  const auto failThere = [&end, &outReason](const std::string& why) {
    outReason =
        end.throughLink ? BesideTheFileItLeadsTo(JoinedName(FolderPathNow(end.folder.Get(), ""), end.name), why) : why;
    return false;
  };
  // The temporary lets in no one the file it replaces keeps out (through a
  // link, the file it leads to) from the moment it is made: a file the
  // player made private is never open to another account, not even while
  // its new bytes are written.
  std::string temp;
  const int fd = MakeTemporary(end.folder.Get(), end.name, replacing ? &replaced : nullptr, temp);
  if (fd < 0) {
    const int error = errno;
    const std::string unmade = WhyFolderIsMissing(target);
    return failThere(unmade.empty() ? std::strerror(error) : unmade);
  }
  bool ok = WriteAllBytes(fd, bytes) && fsync(fd) == 0;
  int error = ok ? 0 : errno;
  if (close(fd) != 0 && ok) {
    ok = false;
    error = errno;
  }
  if (ok) {
    error = RenameInFolder(end.folder.Get(), temp, end.name);
    ok = error == 0;
  }
  if (!ok) {
    // From the folder it was made in, wherever that folder stands now.
    unlinkat(end.folder.Get(), temp.c_str(), 0);
    return failThere(std::strerror(error));
  }
  // Make the rename itself durable.
  SyncFolder(end.folder.Get());
  return true;
}

}  // namespace

bool ReplaceFileAtomically(const std::string& path, std::string_view bytes, std::string* outReason) {
  std::string reason;
  const auto fail = [&reason, outReason] {
    if (outReason != nullptr) *outReason = reason;
    return false;
  };
  const std::string target = ResolvePath(path);
  // No name at all would make the temporary in the working directory.
  if (target.empty()) {
    reason = std::strerror(ENOENT);
    return fail();
  }
  int takenAgain = TimesUserFolderWasTakenAgain();
  if (!MayWriteInUserFolder(target, &reason)) return fail();
  // A folder made again by the check has none of the folders of the file's
  // path: they are made first, as the caller made them for the first.
  MissingFolders folders = TimesUserFolderWasTakenAgain() == takenAgain ? MissingFolders::Fail : MissingFolders::Make;
  for (int save = 1;; ++save) {
    takenAgain = TimesUserFolderWasTakenAgain();
    bool held = false;
    const bool saved = SaveOnce(target, bytes, folders, reason, held);
    if (held) {
      // The folder held takes the save even once it has left its path
      // (moved away, another folder swapped in) or gone (removed) while the
      // save went on. The check after it tells, and takes the folder at the
      // path again where it may: the save is then made once more there. A
      // temporary another copy cleared is told the same way.
      if (!MayWriteInUserFolder(target, &reason)) return fail();
      if (TimesUserFolderWasTakenAgain() != takenAgain) {
        if (save == kMostSaves) {
          reason = "the user folder was removed or moved away during each try to save the file";
          return fail();
        }
        folders = MissingFolders::Make;
        continue;
      }
    }
    if (!saved) return fail();
    if (outReason != nullptr) outReason->clear();
    return true;
  }
}

int RemoveStaleTemporaries(std::string_view filePattern) {
  // Another copy's save in progress looks just like a killed one: only the
  // copy that holds the user folder clears them.
  if (KeepsOutOfUserFolder()) return 0;
  const std::string pattern = ToForwardSlashes(filePattern);
  std::string name;
  const Descriptor opened = OpenFolderOf(JoinedName(ResolvePath(FolderPart(pattern)), "*"), MissingFolders::Fail, name);
  // A file saved through a link leaves a killed save's temporary beside the
  // file the link leads to, in a folder this copy holds no lock on: another
  // copy may be saving there, so those stay.
  return opened.IsOpen() ? RemoveTemporariesIn(opened.Get(), LastName(pattern)) : 0;
}

}  // namespace platform
