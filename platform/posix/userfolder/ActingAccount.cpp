#include "platform/posix/userfolder/ActingAccount.h"

#include <grp.h>
#include <linux/securebits.h>
#include <pwd.h>
#include <sys/fsuid.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>

namespace platform {
namespace {

// Whether the run's user namespace maps the user: an owner it does not map
// shows as the overflow user, who is then no account of this run's. Where
// the map cannot be read, every user counts as mapped, as in the first
// namespace.
bool NamespaceMaps(uid_t user) {
  std::ifstream map("/proc/self/uid_map");
  if (!map) return true;
  unsigned long inside = 0;
  unsigned long outside = 0;
  unsigned long count = 0;
  while (map >> inside >> outside >> count) {
    if (user >= inside && user - inside < count) return true;
  }
  return false;
}

// The group that stands for groups the namespace does not map, and the one
// group of an account the password database does not know: its folder's
// group may guard another's files (shadow, adm, disk guard root's).
gid_t OverflowGroup() {
  gid_t group = 65534;
  std::ifstream("/proc/sys/kernel/overflowgid") >> group;
  return group;
}

// The account as the password database knows it, with its groups; false
// where the database does not know it.
bool KnownAccount(uid_t user, Acting& outAccount) {
  std::vector<char> buffer(16384);
  passwd entry;
  passwd* known = nullptr;
  int error = 0;
  while ((error = getpwuid_r(user, &entry, buffer.data(), buffer.size(), &known)) == ERANGE &&
         buffer.size() < (1u << 20))
    buffer.resize(buffer.size() * 2);
  if (error != 0 || known == nullptr) return false;
  outAccount.group = known->pw_gid;
  // Asked first how many there are, then for them.
  int count = 0;
  getgrouplist(known->pw_name, outAccount.group, nullptr, &count);
  outAccount.groups.resize(static_cast<size_t>(count));
  if (getgrouplist(known->pw_name, outAccount.group, outAccount.groups.data(), &count) < 0) count = 0;
  outAccount.groups.resize(static_cast<size_t>(count));
  return true;
}

// The C library's setgroups(2) changes the groups of every thread of the
// process; the system call itself, those of the calling thread alone.
int SetThreadGroups(const std::vector<gid_t>& groups) {
  return static_cast<int>(syscall(SYS_setgroups, groups.size(), groups.data()));
}

// The groups of the calling thread; false, with errno, where they cannot be
// read.
bool ReadThreadGroups(std::vector<gid_t>& outGroups) {
  const int count = getgroups(0, nullptr);
  outGroups.resize(static_cast<size_t>(count > 0 ? count : 0));
  return count >= 0 && getgroups(count, outGroups.data()) == count;
}

// setfsgid(2), like setfsuid(2), tells no failure: it answers the identity
// the thread had. One given the id it cannot be (-1) changes nothing and
// answers the identity it has.
gid_t FileSystemGroup() { return static_cast<gid_t>(setfsgid(static_cast<gid_t>(-1))); }

// Whether a run works as the owner of a folder of that status.
bool ActsAsOwnerOf(const struct stat& folder) {
  return geteuid() == 0 && folder.st_uid != 0 && NamespaceMaps(folder.st_uid);
}

}  // namespace

uid_t FileSystemUser() { return static_cast<uid_t>(setfsuid(static_cast<uid_t>(-1))); }

std::optional<Acting> AccountToActAsIn(const struct stat& folder) {
  if (!ActsAsOwnerOf(folder)) return std::nullopt;
  Acting account{folder.st_uid, OverflowGroup(), {}};
  KnownAccount(folder.st_uid, account);
  account.mayTake = (prctl(PR_GET_SECUREBITS) & SECBIT_NO_SETUID_FIXUP) == 0;
  return account;
}

bool WorksAsAnotherIn(const struct stat& folder, uid_t actingAs) {
  // The account's groups are not looked up: its user alone decides.
  return folder.st_uid != actingAs && (ActsAsOwnerOf(folder) ? folder.st_uid : geteuid()) != actingAs;
}

ActingScope::ActingScope(const Acting* as) {
  if (as == nullptr) return;
  const int error = [&] {
    if (!as->mayTake) return EPERM;
    // Each call answers what the thread had: the user first, which tells a
    // scope within one that acts as the account already.
    before_.user = static_cast<uid_t>(setfsuid(as->user));
    if (before_.user == as->user && FileSystemGroup() == as->group) return 0;
    if (!ReadThreadGroups(before_.groups)) {
      const int unread = errno;
      setfsuid(before_.user);
      return unread;
    }
    before_.group = static_cast<gid_t>(setfsgid(as->group));
    changed_ = true;
    if (SetThreadGroups(as->groups) != 0) return errno;
    // The system did not give it (a filter of its calls, say).
    return FileSystemUser() != as->user || FileSystemGroup() != as->group ? EPERM : 0;
  }();
  if (error == 0) return;
  refused_ = "cannot act as the account " + std::to_string(as->user) + " whose folder it is: " + std::strerror(error);
  // What was taken of it goes back at once.
  if (changed_) PutBack();
  changed_ = false;
}

ActingScope::~ActingScope() {
  if (changed_) PutBack();
}

void ActingScope::PutBack() const {
  // Groups first: the user given back last, as it was taken first. Root can
  // always act as itself again.
  SetThreadGroups(before_.groups);
  setfsgid(before_.group);
  setfsuid(before_.user);
}

}  // namespace platform
