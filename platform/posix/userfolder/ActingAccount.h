#pragma once
// A run as root in a folder of another account's works there as that
// account, the way a file server acts for its user: the thread that does
// the work takes the account's file-system identity (its user, its group
// and its groups), so the system judges every name made, replaced, moved,
// removed or followed there as it would for the account's own run, and
// what is made is the account's without being given. An ordinary
// account's run never acts as another.

#include <sys/stat.h>
#include <sys/types.h>

namespace platform {

// Whom a thread acts as in the file system: the account, and the group it
// acts with where the password database does not know the account (which
// else gives the account's own group and groups).
struct Acting {
  uid_t user = 0;
  gid_t group = 0;
};

// Whom the calling thread acts as now.
Acting ActingNow();

// The process's own account.
Acting OwnAccount();

// The calling thread acts as that account from now on, with the account's
// own group and groups as the password database tells them. False, with
// errno, where its identity cannot be taken (the thread then acts as it
// did).
bool ActAs(const Acting& as);

// A walk entering the folder (its status): where the thread acts as the
// process's own account, which is root, and the folder belongs to another
// account, it acts as that account from here on, down every folder reached
// from it. False, with errno, where that account's identity cannot be
// taken: nothing may be done in its folder then.
bool ActAsOwnerOf(const struct stat& folder);

// The thread acts as it did before, once the scope ends: every operation
// that walks folders keeps one, so no other work of the thread is ever done
// as another account.
class ActingScope {
 public:
  ActingScope() : before_(ActingNow()) {}
  ~ActingScope();
  ActingScope(const ActingScope&) = delete;
  ActingScope& operator=(const ActingScope&) = delete;

 private:
  Acting before_;
};

}  // namespace platform
