#pragma once
// What a save of a player's file and a move of a damaged one aside share: a
// new file that never lets in more than the file whose bytes it takes, its
// bytes written whole, and its name made to last.

#include <sys/stat.h>
#include <sys/types.h>

#include <string>
#include <string_view>

namespace platform {

// Makes a new file for writing (O_CREAT | O_EXCL | O_CLOEXEC). With like (the
// file whose bytes it is to hold), it has that file's permissions from the
// moment it is there, less what the umask or a default ACL of its folder
// takes, and then all of them: another account never opens it where it
// could not open that file. Without, it gets what the umask or a default ACL
// leaves of 0666, as any new file. -1, with errno, when it cannot be made
// (EEXIST: the name is taken).
int MakeNewFile(const std::string& path, const struct stat* like);

// Writes all the bytes; false, with errno, when a write fails.
bool WriteAllBytes(int fd, std::string_view bytes);

// Makes a name made or removed in the folder holding the file last (fsync of
// the folder); a folder that cannot be opened is left as it is.
void SyncFolderOf(const std::string& file);

// Gives the file a second name, as link(2): 0, or the error (EEXIST: the
// name is taken; EPERM, EOPNOTSUPP or ENOSYS: the file system has no hard
// links; EXDEV: the file is mounted over its name).
int AddName(const std::string& file, const std::string& newName);

// What the functions above ask of the system.
struct FileAnswers {
  // As open(2) with O_CREAT: the descriptor, or -1 with errno.
  int (*makeFile)(const char* path, int flags, mode_t mode);
  // As link(2): 0, or the error.
  int (*addName)(const char* file, const char* newName);
};
// Tests answer in place of the system; null answers, or a null member, ask
// the system again.
void SetFileAnswers(const FileAnswers* answers);

}  // namespace platform
