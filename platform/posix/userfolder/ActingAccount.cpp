#include "platform/posix/userfolder/ActingAccount.h"

#include <grp.h>
#include <pwd.h>
#include <sys/fsuid.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <map>
#include <vector>

#include "platform/DebugOutput.h"

namespace platform {
namespace {

// The identity each thread acts as, where it acts as another account; the
// groups it had as itself, for its return.
thread_local bool tActsAsAnother = false;
thread_local Acting tActing;
thread_local std::vector<gid_t> tOwnGroups;

// The C library's setgroups(2) changes the groups of every thread of the
// process; the system call itself, those of the calling thread alone.
int SetThreadGroups(const std::vector<gid_t>& groups) {
  return static_cast<int>(syscall(SYS_setgroups, groups.size(), groups.data()));
}

// setfsuid(2) and setfsgid(2) tell no failure: they answer the identity the
// thread had, and one given twice is had only where it was taken. False,
// with EPERM, where it was not.
bool SetFileSystemIdentity(uid_t user, gid_t group) {
  setfsgid(group);
  setfsuid(user);
  if (static_cast<uid_t>(setfsuid(user)) == user && static_cast<gid_t>(setfsgid(group)) == group) return true;
  errno = EPERM;
  return false;
}

// An account's own group and groups, as its own login would have them, by
// its number: the password database is asked once for each by each thread,
// and again where it could not answer.
struct AccountGroups {
  bool known = false;  // the password database knows the account
  gid_t group = 0;
  std::vector<gid_t> groups;
};
const AccountGroups& GroupsOf(uid_t user) {
  thread_local std::map<uid_t, AccountGroups> asked;
  const auto found = asked.find(user);
  if (found != asked.end()) return found->second;
  std::vector<char> buffer(16384);
  passwd entry;
  passwd* known = nullptr;
  thread_local AccountGroups unanswered;
  if (getpwuid_r(user, &entry, buffer.data(), buffer.size(), &known) != 0) return unanswered = AccountGroups();
  AccountGroups& account = asked[user];
  if (known == nullptr) return account;
  account.known = true;
  account.group = known->pw_gid;
  int count = 64;
  account.groups.resize(static_cast<size_t>(count));
  if (getgrouplist(known->pw_name, account.group, account.groups.data(), &count) < 0) {
    account.groups.resize(static_cast<size_t>(count));
    if (getgrouplist(known->pw_name, account.group, account.groups.data(), &count) < 0) count = 0;
  }
  account.groups.resize(static_cast<size_t>(count));
  return account;
}

// The thread acts as the process's own account again.
bool ActAsItself() {
  if (!tActsAsAnother) return true;
  // Root keeps the right to change identities whichever it acts as: only
  // its rights over files go with its user, and come back with it.
  const bool done = SetFileSystemIdentity(geteuid(), getegid()) && SetThreadGroups(tOwnGroups) == 0;
  if (done) tActsAsAnother = false;
  return done;
}

}  // namespace

Acting ActingNow() { return tActsAsAnother ? tActing : OwnAccount(); }

Acting OwnAccount() { return {geteuid(), getegid()}; }

bool ActAs(const Acting& as) {
  const Acting now = ActingNow();
  if (as.user == now.user && as.group == now.group) return true;
  if (as.user == geteuid()) return ActAsItself();
  if (!ActAsItself()) return false;
  // An account the password database does not know has no groups of its
  // own: it acts with the group given, and no other.
  const AccountGroups& account = GroupsOf(as.user);
  const gid_t group = account.known ? account.group : as.group;
  tOwnGroups.resize(static_cast<size_t>(getgroups(0, nullptr)));
  if (getgroups(static_cast<int>(tOwnGroups.size()), tOwnGroups.data()) < 0) return false;
  // Groups first, while the thread may still give them; the user last.
  if (SetThreadGroups(account.groups) != 0) return false;
  tActsAsAnother = true;
  tActing = {as.user, as.group};
  if (SetFileSystemIdentity(as.user, group)) return true;
  ActAsItself();
  errno = EPERM;
  return false;
}

ActingScope::~ActingScope() {
  // Root can always act as itself again; a thread that could not would go
  // on with less than its rights, never more, and is told once.
  if (!ActAs(before_)) DebugOutput("A thread could not act as its own account again after a walk.\n", Severity::Error);
}

bool ActAsOwnerOf(const struct stat& folder) {
  if (tActsAsAnother || geteuid() != 0 || folder.st_uid == geteuid()) return true;
  return ActAs({folder.st_uid, folder.st_gid});
}

}  // namespace platform
