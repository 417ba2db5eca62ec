#pragma once
// A run as root in a player's user folder works there as the folder's
// owner, the way a file server acts for its user: the thread that does the
// work takes the owner's file-system identity (user, group and groups), so
// the system judges every name there as it would for the player's own run,
// and what is made is the player's without being given. Whom to act as is
// decided once for the run, by the walk that takes the user folder (and the
// registry store's folder) on the folders it holds (see UserFolderLock), and
// never again. Every other run, and every file that is not the player's,
// works as the process itself.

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
  // False where this run keeps its rights over files whatever its
  // file-system user (SECBIT_NO_SETUID_FIXUP, as a service may be started
  // with): it could only pretend to be the account, so it never acts as it.
  bool mayTake = true;
  bool operator==(const Acting&) const = default;
};

// Whom a run works as in a folder of that status, as the take's walk asks of
// the folder it starts from and of each it meets that stood already and is
// another account's (see UserFolderLock): its owner where the run is root and
// the owner is another account its user namespace maps; null (the run itself)
// for an ordinary account, in its own folder, and where the namespace does not
// map the owner (the overflow user, as a rootless container sees /tmp). An
// owner the password database does not know has the overflow group alone.
std::optional<Acting> AccountToActAsIn(const struct stat& folder);

// Whether a thread acting as the user in the file system works as another
// account than that in a folder of that status.
bool WorksAsAnotherIn(const struct stat& folder, uid_t actingAs);

// The user the calling thread acts as in the file system now, as the
// kernel answers.
uid_t FileSystemUser();

// While one lives, the calling thread acts in the file system as the
// identity given (null: as it does, changing nothing). The identity is the
// kernel's alone: the scope reads it once at its start and puts it back at
// its end, so nothing of this process can believe the thread acts as
// another than it does. A thread or a process started within a scope starts
// with its identity: none is.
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
  void PutBack() const;

  bool changed_ = false;
  Acting before_;
  std::string refused_;
};

}  // namespace platform
