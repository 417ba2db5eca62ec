#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/AtomicFile.h"
#include "platform/DebugOutput.h"
#include "platform/FileSystem.h"
#include "platform/Path.h"
#include "platform/UserFolder.h"
#include "platform/posix/Descriptor.h"
#include "platform/posix/SameFile.h"
#include "platform/posix/userfolder/ActingAccount.h"
#include "platform/posix/userfolder/FileWrites.h"
#include "platform/posix/userfolder/FolderNames.h"
#include "platform/posix/userfolder/FolderWalk.h"
#include "platform/posix/userfolder/PathChanges.h"
#include "platform/posix/userfolder/UserFolderPosix.h"

namespace platform {
namespace {

// What mkstemp puts after the file's name: ".tmp" and six letters or digits.
constexpr const char kTemporaryMark[] = ".tmp";
constexpr size_t kTemporaryLetters = 6;

// A save cut short by the user folder's going, or a folder's of its path in
// it, is made again at its path; a folder that keeps going stops it after
// this many tries.
constexpr int kMostSaves = 3;

// A failure, told by the reason given.
bool Failed(std::string& outReason, std::string why) {
  outReason = std::move(why);
  return false;
}

// Why a file that is there but cannot be read is never replaced: it may be
// the player's file in a state the program cannot see into.
std::string KeptUnread(const std::string& why) {
  return "it is there but could not be read (" + why + "), so it is kept as it is";
}

// False, with the reason, for a file this run's last read of it could not read.
bool WasReadWhole(const std::string& target, std::string& outReason) {
  std::string unread;
  return !WasFoundUnreadable(target, &unread) || Failed(outReason, KeptUnread(unread));
}

// Whether the name in the open folder holds the file of that status: 0, else
// ENOENT where nothing stands there, or EEXIST where something else does.
int StandsAtItsName(int folder, const std::string& name, const struct stat& file) {
  struct stat named;
  if (fstatat(folder, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0) return errno == ENOENT ? ENOENT : EEXIST;
  return SameFile(named, file) ? 0 : EEXIST;
}

// An update whose file was replaced meanwhile (by another machine's copy,
// which the folder's lock does not stop, or by a hand) writes nothing.
constexpr const char* kReplacedMeanwhile = "the file was replaced by another while it was saved";
constexpr struct stat kNothing {};

// Removes the name from the open folder where, as it is looked at last, it
// holds the file open at fd: another put there before that look stays. The
// system removes by name alone, so one swapped in between the look and the
// removal (by whoever may write in the folder) goes. Whether it went.
bool RemoveIfItHolds(int folder, const std::string& name, int fd) {
  struct stat file;
  return !name.empty() && fstat(fd, &file) == 0 && StandsAtItsName(folder, name, file) == 0 &&
         unlinkat(folder, name.c_str(), 0) == 0;
}

// How often, a millisecond apart, a temporary's lock is asked for while
// another holds it: a copy's start that looks whether a save holds one holds
// it a moment itself. An update's lock on its folder waits for another
// copy's update there, a save on a busy disk, for longer.
constexpr int kMostLockTries = 10;
constexpr int kMostFolderLockTries = 2000;

// Takes the lock of the open file or folder, asked again while another
// holds it, at most `tries` times: 0, EWOULDBLOCK where another held it
// each time, or the error of a file system that locks nothing.
int LockWithin(int fd, int tries) {
  for (int tried = 1; flock(fd, LOCK_EX | LOCK_NB) != 0; ++tried) {
    if (errno != EWOULDBLOCK && errno != EINTR) return errno;
    if (tried == tries) return EWOULDBLOCK;
    usleep(1000);
  }
  return 0;
}

// Finds a free name beside the file for a temporary ("<name>.tmp" and six
// letters or digits, outTemp; empty where none is had), which `take` makes
// or gives: 0, or the error. Another save beside it may hold a name.
template <typename Take>
int TakeTemporaryName(const std::string& name, std::string& outTemp, Take take) {
  static constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  constexpr int kMostTries = 100;
  int error = EEXIST;
  for (int tries = 0; tries < kMostTries && error == EEXIST; ++tries) {
    unsigned char random[kTemporaryLetters];
    if (getrandom(random, sizeof random, 0) != static_cast<ssize_t>(sizeof random)) return errno;
    outTemp = name + kTemporaryMark;
    for (unsigned char r : random) outTemp += kLetters[r % (sizeof kLetters - 1)];
    error = take(outTemp);
  }
  if (error != 0) outTemp.clear();
  return error;
}

// Makes the temporary a save writes in the open folder, as a new file that
// takes the access of the file replaced when there is one (see MakeNewFile),
// locked before its first byte: a copy's start clears only leftovers no save
// holds (see RemoveTemporariesIn). Unless `named`, it has no name where the
// file system allows (see NameTemporary); else it is made at its name
// (outTemp), and not at all where another holds its lock past a few
// milliseconds. Where the file system locks nothing, it goes without: no
// start can clear it there. -1, with the reason, when it is not made.
int MakeTemporary(int folder, const std::string& name, const Access* replaced, bool named, std::string& outTemp,
                  std::string& outWhy) {
  outTemp.clear();
  // Where none can be made without a name (a file system that makes none,
  // or any other reason), the making at its name tells why.
  int fd = named ? -1 : MakeNewFile(folder, std::string(), replaced);
  if (fd < 0) {
    errno = TakeTemporaryName(name, outTemp, [&](const std::string& temp) {
      return (fd = MakeNewFile(folder, temp, replaced)) >= 0 ? 0 : errno;
    });
  }
  if (fd >= 0 && LockWithin(fd, kMostLockTries) == EWOULDBLOCK) {
    outWhy = std::string("its temporary file could not be locked: ") + std::strerror(EWOULDBLOCK);
    RemoveIfItHolds(folder, outTemp, fd);
    close(fd);
    return -1;
  }
  if (fd < 0) outWhy = std::strerror(errno);
  return fd;
}

// Gives the temporary made without a name (open at fd) a free name beside
// the file in the open folder (outTemp): 0, or the error.
int NameTemporary(int fd, int folder, const std::string& name, std::string& outTemp) {
  const std::string self = "/proc/self/fd/" + std::to_string(fd);
  return TakeTemporaryName(name, outTemp, [&](const std::string& temp) {
    return linkat(AT_FDCWD, self.c_str(), folder, temp.c_str(), AT_SYMLINK_FOLLOW) == 0 ? 0 : errno;
  });
}

// Removes the temporaries of saves beside the files in the open folder whose
// names match the pattern; how many went. A save locks its temporary from
// before its first byte to its rename, so only files that hold bytes and no
// save holds go: a killed save's. An empty one may be a save's that has not
// locked it yet, one that cannot be opened or locked may be another copy's
// save's, and a link or a folder of that name is no save's.
int RemoveTemporariesIn(int folder, const std::string& namePattern) {
  std::vector<DirectoryEntry> entries;
  if (!ListFolder(folder, namePattern + kTemporaryMark + std::string(kTemporaryLetters, '?'), entries)) return 0;
  int removed = 0;
  for (const DirectoryEntry& entry : entries) {
    // Matched ignoring case: a save's own are spelled as it makes them.
    const std::string& name = entry.name;
    constexpr size_t kMarkLength = sizeof kTemporaryMark - 1;
    if (name.size() < kMarkLength + kTemporaryLetters) continue;
    const size_t tail = name.size() - kTemporaryLetters;
    const auto isLetter = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; };
    if (name.compare(tail - kMarkLength, kMarkLength, kTemporaryMark) != 0 ||
        !std::all_of(name.begin() + tail, name.end(), isLetter))
      continue;
    // Only what stood there as a file is opened (a device is never opened
    // for it), and what is opened is judged again through its descriptor.
    // Opened for writing where it may: a network file system locks only a
    // file open so, and meets a lock another machine holds.
    struct stat info;
    if (fstatat(folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(info.st_mode)) continue;
    const int flags = O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    Descriptor temporary(openat(folder, name.c_str(), O_RDWR | flags));
    if (!temporary.IsOpen()) temporary = Descriptor(openat(folder, name.c_str(), O_RDONLY | flags));
    if (temporary.IsOpen() && flock(temporary.Get(), LOCK_EX | LOCK_NB) == 0 && fstat(temporary.Get(), &info) == 0 &&
        S_ISREG(info.st_mode) && info.st_size > 0 && RemoveIfItHolds(folder, name, temporary.Get()))
      ++removed;
  }
  return removed;
}

// Writes the bytes to a new temporary file beside the name in the open
// folder and renames it over the name, which holds the file `replaced`
// lets in (none: a new file), and only over that one where `onlyOverIt`.
// False, with errno's words in outWhy, where a step fails; no temporary of
// the save's is left then.
bool WriteInPlace(int folder, const std::string& name, const Access* replaced, bool onlyOverIt, std::string_view bytes,
                  std::string& outWhy) {
  // The temporary lets in no one the file it replaces keeps out (through a
  // link, the file it leads to) from the moment it is made: a file the
  // player made private is never open to another account, not even while
  // its new bytes are written.
  std::string temp;
  struct stat written;
  int fd = -1;
  int error = 0;
  // Without a name first; one that cannot be given one here (no /proc, a
  // security module that forbids the link) is written again at its name.
  for (const bool named : {false, true}) {
    fd = MakeTemporary(folder, name, replaced, named, temp, outWhy);
    if (fd < 0) return false;
    error = WriteAllBytes(fd, bytes) && fsync(fd) == 0 && fstat(fd, &written) == 0 ? 0 : errno;
    if (error != 0 || !temp.empty() || (error = NameTemporary(fd, folder, name, temp)) == 0 ||
        WhatBecameOf(folder) == Went::Removed)
      break;
    close(fd);
  }
  bool ok = error == 0;
  // Held open until the last look at the file's name, so that no other file
  // is given its inode meanwhile and taken for it.
  const Descriptor pinned = DuplicateOf(fd);
  if (close(fd) != 0 && ok) {
    ok = false;
    error = errno;
  }
  // Whoever may write in the folder may put something else at the
  // temporary's name while it is written, or remove it: the name is looked
  // at last just before the rename, which takes what stands there then, and
  // the save counts only where the file's name holds the file written after
  // it. A folder removed meanwhile holds no name at all.
  constexpr const char* kReplaced = "its temporary file was replaced by something else while it was written";
  const auto went = [folder](int error) {
    if (WhatBecameOf(folder) == Went::Removed) return "its folder was removed while it was written";
    return error == ENOENT ? "its temporary file was removed while it was written" : kReplaced;
  };
  // What stands at the temporary's name then is not this save's to remove.
  if (ok && (error = StandsAtItsName(folder, temp, written)) != 0) return Failed(outWhy, went(error));
  if (ok && onlyOverIt &&
      StandsAtItsName(folder, name, replaced != nullptr ? replaced->info : kNothing) != (replaced ? 0 : ENOENT)) {
    RemoveIfItHolds(folder, temp, pinned.Get());
    return Failed(outWhy, kReplacedMeanwhile);
  }
  if (ok) {
    error = RenameInFolder(folder, temp, name);
    ok = error == 0;
  }
  if (!ok) {
    // From the folder it was made in, wherever that folder stands now.
    RemoveIfItHolds(folder, temp, pinned.Get());
    return Failed(outWhy, error == ENOENT ? went(error) : std::strerror(error));
  }
  if (StandsAtItsName(folder, name, written) != 0) return Failed(outWhy, kReplaced);
  // Make the rename itself durable.
  SyncFolder(folder);
  return true;
}

// Keeps every other copy's update on this machine out of the walk's folder
// until outLock goes. A folder this copy holds with its lock (the user
// folder) needs no other; one that may not be read, or whose file system
// locks nothing, has none. False, with the reason, where another holds it.
bool LockForUpdate(const WalkedFolder& folder, Descriptor& outLock, std::string& outWhy) {
  // A description of its own, which nothing else holds open once it goes.
  outLock = Descriptor(openat(folder.folder.Get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!outLock.IsOpen() || LockWithin(outLock.Get(), 1) != EWOULDBLOCK || LockedByThisCopy(folder.reached)) return true;
  return LockWithin(outLock.Get(), kMostFolderLockTries) != EWOULDBLOCK ||
         Failed(outWhy, "another copy of the program kept its folder locked for over two seconds");
}

// What the update makes of the file at the name in the open folder, read up
// to one byte past maxBytes (none where nothing stands there, or maxBytes is
// 0): false, with the reason, where it cannot be read or the update refuses.
bool Updated(int folder, const std::string& name, const FileUpdate& update, size_t maxBytes, std::string& outBytes,
             std::string& outWhy) {
  std::string held;
  const Descriptor file(maxBytes > 0 ? openat(folder, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC)
                                     : -1);
  if (maxBytes > 0 && (file.IsOpen() ? !ReadAllBytes(file.Get(), maxBytes + 1, held) : errno != ENOENT))
    return Failed(outWhy, KeptUnread(std::strerror(errno)));
  return update(held, outBytes, outWhy);
}

// One try at a save: every step works in the folder the file's path led to
// when the try began (for a path in the user folder, the folder the lock
// holds, with the folders of the path made there), whatever stands at that
// path meanwhile; an update reads the file there too. outWalk has the
// folders walked; outHeld tells that the walk started in the folder held.
bool SaveOnce(const FileAccess& file, const std::string& target, const FileUpdate& update, size_t maxBytes,
              FolderWalk& outWalk, std::string& outReason, bool& outHeld) {
  outWalk = file.Reach(kFollowLast | (file.MakesFolders() ? kMakeFolders : 0), &outHeld);
  // What stands in the way (a plain file in a folder's place, a link that
  // leads nowhere, a folder that may not be entered) is named, rather than
  // the file.
  if (!outWalk.Reached()) return Failed(outReason, file.Why(outWalk));
  const int folder = outWalk.EndFolder().folder.Get();
  const std::string& name = outWalk.name;
  std::string why;
  Descriptor lock;
  if (maxBytes > 0 && !LockForUpdate(outWalk.EndFolder(), lock, why)) return Failed(outReason, file.Why(outWalk, why));
  // Nor is a name at the end of the links that is there but is no file that
  // could have been read (a FIFO, a device, a folder), nor a file this run's
  // read could not read (an update reads it itself, now). Nothing there is a
  // new file: the write says what keeps it from being made.
  Access replaced;
  const bool replacing = ReadAccess(folder, name, replaced);
  std::string bytes;
  if (!replacing && errno != ENOENT) {
    // Whom the file there lets in cannot be told: it stays as it is.
    why = std::strerror(errno);
  } else if (replacing && !S_ISREG(replaced.info.st_mode)) {
    why = WhatStands(replaced.info, std::string(), true);
  } else if (replacing && maxBytes == 0 && !WasReadWhole(target, outReason)) {
    return false;
  } else if (Updated(folder, name, update, maxBytes, bytes, why) &&
             WriteInPlace(folder, name, replacing ? &replaced : nullptr, maxBytes > 0, bytes, why)) {
    return true;
  }
  return Failed(outReason, file.Why(outWalk, why));
}

// The first folder a save walked to below the user folder that no longer
// stands where it stood, walked again: its path, else empty.
std::string FolderThatLeft(const FolderWalk& walked) {
  if (walked.folders.size() < 2) return std::string();
  const size_t changed = FirstChanged(walked.folders, WalkAgain(walked.folders));
  return changed < walked.folders.size() ? walked.folders[changed].shown : std::string();
}

}  // namespace

bool ReplaceFileAtomically(const std::string& path, std::string_view bytes, std::string* outReason) {
  const auto whole = [bytes](std::string_view, std::string& outBytes, std::string&) {
    outBytes = bytes;
    return true;
  };
  return UpdateFileAtomically(path, 0, whole, outReason);
}

bool UpdateFileAtomically(const std::string& path, size_t maxBytes, const FileUpdate& update, std::string* outReason) {
  std::string unasked;
  std::string& reason = outReason != nullptr ? *outReason : unasked;
  reason.clear();
  const std::string target = PathOnDisk(path);
  // No name at all would make the temporary in the working directory.
  if (target.empty()) return Failed(reason, std::strerror(ENOENT));
  for (int save = 1;; ++save) {
    // Each try, the check before it and the one after it are done as the
    // account of the player's files, taken once.
    FileAccess file(target);
    if (!file.MayWrite(&reason)) return false;
    const int timesTaken = file.TimesTakenAgain();
    bool held = false;
    FolderWalk walked;
    const bool saved = SaveOnce(file, target, update, maxBytes, walked, reason, held);
    // The folder held takes the save even once it has left its path (moved
    // away, another folder swapped in) or gone (removed) while the save went
    // on, and so do the folders walked to in it. The check after it tells,
    // and takes the folder at the path again where it may; a folder below it
    // that left its path is walked to again. The save is then made once
    // more at its path. A temporary another copy cleared is told the same
    // way.
    if (held && !file.MayWrite(&reason)) return false;
    const bool takenAgain = held && file.TimesTakenAgain() != timesTaken;
    const std::string left = held && !takenAgain ? FolderThatLeft(walked) : std::string();
    if (!takenAgain && left.empty()) {
      if (saved) reason.clear();
      return saved;
    }
    if (save == kMostSaves) {
      reason = left.empty()
                   ? "its folder was removed or moved away during each try to save the file"
                   : "the folder " + left + " was removed, moved away or replaced during each try to save the file";
      return false;
    }
    if (!left.empty())
      DebugOutput(("The folder " + left +
                   " was removed, moved away or replaced during a save; the save is made once more at its path.\n")
                      .c_str(),
                  Severity::Warning);
  }
}

int RemoveStaleTemporaries(std::string_view filePattern) {
  // Worked on as the account of the files the pattern names (the store's,
  // or the user folder's), in the folder they lie in. Another copy's save in
  // progress looks just like a killed one: only the copy that holds the
  // folder clears them.
  FileAccess files(PathOnDisk(filePattern));
  if (!files.MayWrite(nullptr)) return 0;
  const FolderWalk walk = files.Reach(0);
  // A file saved through a link leaves a killed save's temporary beside the
  // file the link leads to, in a folder this copy holds no lock on: another
  // copy may be saving there, so those stay.
  return walk.Reached() ? RemoveTemporariesIn(walk.Folder(), walk.name) : 0;
}

}  // namespace platform
