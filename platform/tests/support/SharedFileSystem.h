#pragma once
// File systems the tests cannot mount, as the lock of a user folder sees
// them: while one of these lives, every user folder lies on such a file
// system.

#include "platform/posix/userfolder/FileWrites.h"

namespace platform {

// Answers the lock's questions about the file system for as long as it lives.
class AsIfTheFileSystemAnswered {
 public:
  explicit AsIfTheFileSystemAnswered(const FileAnswers& answers) : answers_(answers) { SetFileAnswers(&answers_); }
  ~AsIfTheFileSystemAnswered() { SetFileAnswers(nullptr); }
  AsIfTheFileSystemAnswered(const AsIfTheFileSystemAnswered&) = delete;
  AsIfTheFileSystemAnswered& operator=(const AsIfTheFileSystemAnswered&) = delete;

 private:
  const FileAnswers answers_;
};

// One that other machines share (a network home): tests see the lock that
// such a folder gets without mounting one.
class AsIfOnASharedFileSystem : public AsIfTheFileSystemAnswered {
 public:
  AsIfOnASharedFileSystem() : AsIfTheFileSystemAnswered({.isShared = [](int) { return true; }}) {}
};

}  // namespace platform
