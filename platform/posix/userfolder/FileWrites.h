#pragma once
// What a save of a player's file and a move of a damaged one aside share: a
// new file that lets in no one the file whose bytes it takes kept out, its
// bytes written whole, and its name made to last. Each works in a folder
// open at a descriptor (see FolderWalk.h), never through a path, as the
// account the thread acts as.

#include <sys/stat.h>
#include <sys/types.h>

#include <string>
#include <string_view>

namespace platform {

// Whom a file lets in: its permissions, owner and group, and its access
// list beyond them.
struct Access {
  struct stat info {};
  std::string acl;       // the raw "system.posix_acl_access" value; empty: none beyond the permissions
  bool aclKnown = true;  // false: there may be one, which could not be read
};

// Reads the access of what stands at the name in the open folder (not
// through a link). False, with errno, when nothing there can be examined.
bool ReadAccess(int folder, const std::string& name, Access& outAccess);

// Makes a new file at the name in the open folder, for writing (O_CREAT |
// O_EXCL | O_NOFOLLOW | O_CLOEXEC); with no name, one without a name there
// (O_TMPFILE), which its close removes unless a name is given to it first.
// With like (the access of the file whose bytes it is to hold), it is made
// open to its owner alone, then takes that file's owner and group where
// this process may give them, its access list (or none), and its
// permissions, all before a byte is written: another account never opens
// it where it could not open that file. A group it cannot keep gets no more
// than others had. Without like, it gets what the umask or a default ACL of
// the folder leaves of 0666, as any new file, and belongs to whom the
// thread acts as (see ActingAccount.h). -1, with errno, when it cannot be
// made (EEXIST: the name is taken; EOPNOTSUPP: the file system makes no
// file without a name). Where the access list of like could not be read,
// none is given, and the group gets no more than others.
int MakeNewFile(int folder, const std::string& name, const Access* like);

// Writes all the bytes; false, with errno, when a write fails or takes
// nothing (ENOSPC).
bool WriteAllBytes(int fd, std::string_view bytes);

// Reads up to the buffer's size, asking again when a signal cuts the read
// short: the count, 0 at the end, -1 with errno on failure.
ssize_t ReadSome(int fd, char* buffer, size_t size);

// Reads the file open at fd to its end, or to maxBytes (outBytes); false,
// with errno and no bytes, when a read fails.
bool ReadAllBytes(int fd, size_t maxBytes, std::string& outBytes);

// Renames a name in the open folder over another there: 0, or the error.
int RenameInFolder(int folder, const std::string& from, const std::string& to);

// Makes the names made or removed in the open folder last (fsync of the
// folder); a folder that cannot be opened for it is left as it is.
void SyncFolder(int folder);

// Gives the file at the name in the open folder a second name there, as
// linkat(2): 0, or the error (EEXIST: the name is taken; EPERM, EOPNOTSUPP
// or ENOSYS: the file system has no hard links; EXDEV: the file is mounted
// over its name).
int AddName(int folder, const std::string& name, const std::string& newName);

// What this code asks of the system at the steps tests play a part in,
// one member a step: tests answer in place of the system, or change what
// stands on the disk at that very step and then let the system answer. A
// member left null is the system's.
struct FileAnswers {
  // As openat(2) with O_CREAT, or O_TMPFILE at the name ".": the
  // descriptor, or -1 with errno.
  int (*makeFile)(int folder, const char* name, int flags, mode_t mode) = nullptr;
  // As write(2).
  ssize_t (*writeBytes)(int fd, const void* bytes, size_t count) = nullptr;
  // As renameat(2) within one folder: 0, or the error.
  int (*rename)(int folder, const char* from, const char* to) = nullptr;
  // As fsync(2) of a folder open for it: 0, or the error.
  int (*syncFolder)(int fd) = nullptr;
  // As linkat(2) within one folder: 0, or the error.
  int (*addName)(int folder, const char* name, const char* newName) = nullptr;
  // As fsetxattr(2) of a file's access list: 0, or the error.
  int (*giveAccessList)(int fd, const void* list, size_t size) = nullptr;
  // As openat(2) of a name in a folder (O_PATH, a link not followed): the
  // descriptor, or -1 with errno. A walk opens each name of its path so; the
  // first open of a save's walk comes right after the check before the save.
  int (*openFolder)(int folder, const char* name, int flags) = nullptr;
  // Whether the folder open at the descriptor lies on a file system other
  // machines share, where its lock holds for this machine only.
  bool (*isShared)(int folder) = nullptr;
  // Takes a record lock of the type (F_WRLCK, or F_RDLCK for a file open
  // for reading only) on the whole file open at the descriptor without
  // waiting: 0, or the error the file system refused it with.
  int (*takeRecordLock)(int fd, short type) = nullptr;
  // Examines the lock file, or the folder, the lock holds open (fstat): 0,
  // or the error the file system answered with (NFS: ESTALE once it was
  // removed from another machine; FUSE: ENOENT once it was removed from the
  // disk below the mount).
  int (*examineHeldFile)(int fd, struct stat* outInfo) = nullptr;
  int (*examineHeldFolder)(int fd, struct stat* outInfo) = nullptr;
};
// An examination asked again while a signal cuts its answer short (a FUSE
// or network file system passes one on): 0, or the error it ends with.
template <typename Examine>
int Examined(Examine examine) {
  int error = 0;
  do {
    error = examine();
  } while (error == EINTR);
  return error;
}

// Tests answer in place of the system; null answers the system again.
void SetFileAnswers(const FileAnswers* answers);

// The answers given: each member null but where a test answers.
const FileAnswers& Answers();

// The test's answer for a step where it gives one, else the system's.
template <typename Answer>
Answer Answered(Answer FileAnswers::*member, Answer system) {
  const Answer given = Answers().*member;
  return given != nullptr ? given : system;
}

}  // namespace platform
