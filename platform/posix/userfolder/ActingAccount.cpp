#include "platform/posix/userfolder/ActingAccount.h"

#include <grp.h>
#include <pwd.h>
#include <sys/fsuid.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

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
// thread had, and one given twice is had only where it was taken.
bool SetFileSystemIdentity(uid_t user, gid_t group) {
  setfsgid(group);
  setfsuid(user);
  return static_cast<uid_t>(setfsuid(user)) == user && static_cast<gid_t>(setfsgid(group)) == group;
}

// The account's own group and groups, as its own login would have them.
void GroupsOf(uid_t user, gid_t& ioGroup, std::vector<gid_t>& outGroups) {
  outGroups = {ioGroup};
  std::vector<char> buffer(16384);
  passwd entry;
  passwd* found = nullptr;
  if (getpwuid_r(user, &entry, buffer.data(), buffer.size(), &found) != 0 || found == nullptr) return;
  ioGroup = found->pw_gid;
  int count = 64;
  outGroups.resize(static_cast<size_t>(count));
  if (getgrouplist(found->pw_name, ioGroup, outGroups.data(), &count) < 0) {
    outGroups.resize(static_cast<size_t>(count));
    if (getgrouplist(found->pw_name, ioGroup, outGroups.data(), &count) < 0) count = 0;
  }
  outGroups.resize(static_cast<size_t>(count));
  if (outGroups.empty()) outGroups = {ioGroup};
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
  gid_t group = as.group;
  std::vector<gid_t> groups;
  GroupsOf(as.user, group, groups);
  tOwnGroups.resize(static_cast<size_t>(getgroups(0, nullptr)));
  if (getgroups(static_cast<int>(tOwnGroups.size()), tOwnGroups.data()) < 0) return false;
  // Groups first, while the thread may still give them; the user last.
  if (SetThreadGroups(groups) != 0) return false;
  tActsAsAnother = true;
  tActing = {as.user, as.group};
  if (SetFileSystemIdentity(as.user, group)) return true;
  const int error = errno != 0 ? errno : EPERM;
  ActAsItself();
  errno = error;
  return false;
}

bool ActAsOwnerOf(const struct stat& folder) {
  if (tActsAsAnother || geteuid() != 0 || folder.st_uid == geteuid()) return true;
  return ActAs({folder.st_uid, folder.st_gid});
}

}  // namespace platform
