#include "platform/posix/userfolder/ActingAccount.h"

#include <grp.h>
#include <linux/capability.h>
#include <linux/securebits.h>
#include <pwd.h>
#include <sys/fsuid.h>
#include <sys/prctl.h>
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
  if (geteuid() != 0 || (prctl(PR_GET_SECUREBITS) & SECBIT_NO_SETUID_FIXUP) != 0 ||
      syscall(SYS_capget, &header, data) != 0)
    return false;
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
bool Take(const Acting& identity) {
  // Groups first, while the thread may still give them; the user last.
  if (SetThreadGroups(identity.groups) != 0) return false;
  setfsgid(identity.group);
  setfsuid(identity.user);
  if (FileSystemUser() == identity.user && FileSystemGroup() == identity.group) return true;
  errno = EPERM;
  return false;
}

}  // namespace

uid_t ActingUser() { return FileSystemUser(); }

Acting IdentityNow() {
  Acting now{FileSystemUser(), FileSystemGroup(), {}};
  const int count = getgroups(0, nullptr);
  now.groups.resize(static_cast<size_t>(count > 0 ? count : 0));
  if (getgroups(static_cast<int>(now.groups.size()), now.groups.data()) < 0) now.groups.clear();
  return now;
}

Acting AccountToActAsIn(const struct stat& folder, const Acting& own) {
  if (folder.st_uid == own.user || folder.st_uid == OverflowUser()) return own;
  // An account the password database does not know has no groups of its
  // own: it acts with the folder's group, and no other.
  Acting account{folder.st_uid, folder.st_gid, {}};
  std::vector<char> buffer(16384);
  passwd entry;
  passwd* known = nullptr;
  int error = 0;
  while ((error = getpwuid_r(folder.st_uid, &entry, buffer.data(), buffer.size(), &known)) == ERANGE &&
         buffer.size() < (1u << 20))
    buffer.resize(buffer.size() * 2);
  if (error != 0 || known == nullptr) return account;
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
  before_ = {FileSystemUser(), FileSystemGroup(), {}};
  // Within a scope that acts as the account already.
  if (before_.user == as->user && before_.group == as->group) return;
  before_ = IdentityNow();
  changed_ = Take(*as);
  if (changed_) return;
  refused_ = "cannot act as the account " + std::to_string(as->user) + " whose folder it is: " + std::strerror(errno);
  // What was taken of it goes back at once.
  Take(before_);
}

ActingScope::~ActingScope() {
  // Root can always act as itself again; a thread that could not would go
  // on with less than its rights, never more, and is told once.
  if (changed_ && !Take(before_))
    DebugOutput("A thread could not act as its own account again after working in the player's files.\n",
                Severity::Error);
}

}  // namespace platform
