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

// An account to act as, with the groups its own login would have.
struct Acting {
  uid_t user = 0;
  gid_t group = 0;
  std::vector<gid_t> groups;
  pid_t thread = 0;  // the one thread that acts as it: the one that took the user folder
};

// Whether this process may act as another account at all: it holds, in
// effect, the capabilities to change its user and group. Root without them
// (a container's, or one that dropped them) works as itself, as any
// account does.
bool MayActAsAnother();

// The account to act as in a folder of that status, for a process that may
// act as another: its owner, where that is another account than the
// process's own and is mapped in the process's user namespace (an owner
// that is not shows as the overflow user, who is never acted as). None
// elsewhere: the run works as itself.
std::optional<Acting> AccountToActAsIn(const struct stat& folder);

// The user the calling thread acts as in the file system now, as the
// kernel answers.
uid_t ActingUser();

// While one lives, the calling thread acts in the file system as the
// account given, or as it does where none is given (null). The identity is the
// kernel's alone: the scope reads it at its start and puts it back at its
// end, so nothing of this process can believe the thread acts as another
// than it does.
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
  uid_t user_ = 0;
  gid_t group_ = 0;
  std::vector<gid_t> groups_;
  std::string refused_;
};

}  // namespace platform
