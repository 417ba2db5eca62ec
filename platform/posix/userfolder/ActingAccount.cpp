#include "platform/posix/userfolder/ActingAccount.h"

#include <grp.h>
#include <linux/capability.h>
#include <pwd.h>
#include <sys/fsuid.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>

#include "platform/DebugOutput.h"

namespace platform {

bool MayActAsAnother() {
  __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3] = {};
  if (syscall(SYS_capget, &header, data) != 0) return false;
  const auto holds = [&data](int capability) { return (data[capability / 32].effective >> (capability % 32)) & 1; };
  return holds(CAP_SETUID) && holds(CAP_SETGID);
}

namespace {

// The user an owner shows as where the user namespace does not map it.
uid_t OverflowUser() {
  uid_t user = 65534;
  std::ifstream("/proc/sys/kernel/overflowuid") >> user;
  return user;
}

// The calling thread's groups, as the kernel has them.
std::vector<gid_t> ThreadGroups() {
  std::vector<gid_t> groups(static_cast<size_t>(getgroups(0, nullptr)));
  if (getgroups(static_cast<int>(groups.size()), groups.data()) < 0) groups.clear();
  return groups;
}

// The C library's setgroups(2) changes the groups of every thread of the
// process; the system call itself, those of the calling thread alone.
int SetThreadGroups(const std::vector<gid_t>& groups) {
  return static_cast<int>(syscall(SYS_setgroups, groups.size(), groups.data()));
}

// setfsuid(2) and setfsgid(2) tell no failure: they answer the identity the
// thread had. One given the id it cannot be (-1) changes nothing and
// answers the identity it has.
uid_t FileSystemUser() { return static_cast<uid_t>(setfsuid(static_cast<uid_t>(-1))); }
gid_t FileSystemGroup() { return static_cast<gid_t>(setfsgid(static_cast<gid_t>(-1))); }

// Takes the identity; false where the kernel does not have it afterwards.
bool TakeIdentity(uid_t user, gid_t group, const std::vector<gid_t>& groups) {
  // Groups first, while the thread may still give them; the user last.
  if (SetThreadGroups(groups) != 0) return false;
  setfsgid(group);
  setfsuid(user);
  if (FileSystemUser() == user && FileSystemGroup() == group) return true;
  errno = EPERM;
  return false;
}

}  // namespace

uid_t ActingUser() { return FileSystemUser(); }

std::optional<Acting> AccountToActAsIn(const struct stat& folder) {
  if (folder.st_uid == geteuid() || folder.st_uid == OverflowUser()) return std::nullopt;
  Acting account;
  account.user = folder.st_uid;
  account.group = folder.st_gid;
  account.thread = gettid();
  // An account the password database does not know has no groups of its
  // own: it acts with the folder's group, and no other.
  std::vector<char> buffer(16384);
  passwd entry;
  passwd* known = nullptr;
  if (getpwuid_r(folder.st_uid, &entry, buffer.data(), buffer.size(), &known) != 0 || known == nullptr) return account;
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

ActingScope::ActingScope(const Acting* as) {
  if (as == nullptr) return;
  // An identity is a thread's own: work on the player's files on another
  // thread would be done as the process.
  if (gettid() != as->thread) {
    refused_ = kNotTheFoldersThread;
    return;
  }
  user_ = FileSystemUser();
  group_ = FileSystemGroup();
  // Within a scope that acts as the account already.
  if (user_ == as->user && group_ == as->group) return;
  groups_ = ThreadGroups();
  changed_ = TakeIdentity(as->user, as->group, as->groups);
  if (changed_) return;
  refused_ = "cannot act as the account " + std::to_string(as->user) + " whose folder it is: " + std::strerror(errno);
  // What was taken of it goes back at once.
  TakeIdentity(user_, group_, groups_);
}

ActingScope::~ActingScope() {
  // Root can always act as itself again; a thread that could not would go
  // on with less than its rights, never more, and is told once.
  if (changed_ && !TakeIdentity(user_, group_, groups_))
    DebugOutput("A thread could not act as its own account again after working in the player's files.\n",
                Severity::Error);
}

}  // namespace platform
