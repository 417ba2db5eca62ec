#pragma once
// A run as root in a player's user folder works there as the folder's
// owner, the way a file server acts for its user: the thread that does the
// work takes the owner's file-system identity (user, group and groups), so
// the system judges every name made, replaced, moved, removed or followed
// there as it would for the player's own run, and what is made is the
// player's without being given. Whom to act as is decided once, when the
// user folder is taken (see UserFolderLock), and only where this process
// may take another identity; every other run, and every file that is not
// the player's, works as the process itself.

#include <sys/stat.h>
#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

namespace platform {

// Why work in the player's files is refused on any thread but the one that
// took the user folder: an identity is a thread's own, and the folder's
// state is that thread's.
inline constexpr const char* kNotTheFoldersThread =
    "the player's files are worked on only by the thread that took the user folder";

// An identity in the file system: a user, a group, and the groups its own
// login would have.
struct Acting {
  uid_t user = 0;
  gid_t group = 0;
  std::vector<gid_t> groups;
  bool operator==(const Acting&) const = default;
};

// Whether this process may act as another account at all: it is root, holds
// in effect the capabilities to change its user and group, and its rights
// over files go with its file-system user (as they do unless a service
// keeps them with SECBIT_NO_SETUID_FIXUP). Root without those (a
// container's, or one that dropped them), and any other account, works as
// itself.
bool MayActAsAnother();

// The identity the calling thread has now: taken as the process's own
// where it acts as itself (when the user folder is taken).
Acting IdentityNow();

// Whom a process that may act as another acts as in a folder of that
// status: its owner, where that is another account than `own` and is
// mapped in the process's user namespace (an owner that is not shows as
// the overflow user, who is never acted as); `own` elsewhere.
Acting AccountToActAsIn(const struct stat& folder, const Acting& own);

// The user the calling thread acts as in the file system now, as the
// kernel answers.
uid_t ActingUser();

// While one lives, the calling thread acts in the file system as the
// identity given (null: as it does, changing nothing). The identity is the
// kernel's alone: the scope reads it at its start and puts it back at its
// end, so nothing of this process can believe the thread acts as another
// than it does. A thread or a process started within a scope starts with
// its identity: none is.
class ActingScope {
 public:
  explicit ActingScope(const Acting* as);
  ~ActingScope();
  ActingScope(const ActingScope&) = delete;
  ActingScope& operator=(const ActingScope&) = delete;

  // Empty where the thread acts as asked; else why it could not take the
  // identity, which it then never took (the work must not be done).
  const std::string& Refused() const { return refused_; }

 private:
  bool changed_ = false;
  Acting before_;
  std::string refused_;
};

}  // namespace platform
