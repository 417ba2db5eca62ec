// Whom a run acts as in the player's files: a run as root in a player's
// folder acts there as the player, on the one thread that took the folder,
// with the player's groups, and only where it may take another identity.
// A run that may not (root without the capabilities, an ordinary account
// mapped to root in a user namespace of its own) works as itself, as any
// account does; an identity that cannot be taken is told as such.

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <linux/capability.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <linux/securebits.h>
#include <sched.h>
#include <sys/fsuid.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cstddef>
#include <cstring>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <string>
#include <thread>
#include <vector>

#include "platform/AtomicFile.h"
#include "platform/FileSystem.h"
#include "platform/RegistryStore.h"
#include "platform/UserFolder.h"
#include "platform/UserFolderLock.h"
#include "platform/posix/userfolder/ActingAccount.h"
#include "platform/posix/userfolder/FileWrites.h"
#include "platform/tests/support/ChildProcess.h"
#include "platform/tests/support/OwnedPaths.h"
#include "platform/tests/support/TakenUserFolder.h"
#include "platform/tests/support/TempFolder.h"
#include "platform/tests/support/UntakeableUserFolders.h"

namespace {

// A player the password database need not know.
constexpr uid_t kPlayer = 4243;

// The calling thread's identity in the file system, as the kernel has it:
// "<user> <group>: <groups>".
std::string ThreadIdentity() {
  std::vector<gid_t> groups(static_cast<size_t>(getgroups(0, nullptr)));
  getgroups(static_cast<int>(groups.size()), groups.data());
  std::string told =
      std::to_string(setfsuid(static_cast<uid_t>(-1))) + " " + std::to_string(setfsgid(static_cast<gid_t>(-1))) + ":";
  for (const gid_t group : groups) told += " " + std::to_string(group);
  return told;
}

// Takes the capabilities named (CAP_SETUID, CAP_SETGID) away from the
// process: "" when done, else why not.
std::string DropCapabilities(std::initializer_list<int> capabilities) {
  __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3] = {};
  if (syscall(SYS_capget, &header, data) != 0) return std::string("capget: ") + std::strerror(errno);
  for (const int capability : capabilities) {
    const uint32_t bit = 1u << (capability % 32);
    data[capability / 32].effective &= ~bit;
    data[capability / 32].permitted &= ~bit;
    data[capability / 32].inheritable &= ~bit;
  }
  if (syscall(SYS_capset, &header, data) != 0) return std::string("capset: ") + std::strerror(errno);
  return "";
}

// Takes the capabilities to change user and group away from the process.
std::string DropIdentityCapabilities() { return DropCapabilities({CAP_SETUID, CAP_SETGID}); }

// Keeps the process's rights over files whatever user it acts as
// (SECBIT_NO_SETUID_FIXUP, as a service may be started with): "" when
// done, else why not.
std::string KeepRightsOverFiles() {
  if (prctl(PR_SET_SECUREBITS, SECBIT_NO_SETUID_FIXUP) != 0) return std::string("securebits: ") + std::strerror(errno);
  return "";
}

// Maps the process's account to root in a user namespace of its own, as
// `unshare -r` does: "" when done, else why not.
std::string MapItselfToRoot() {
  const uid_t user = geteuid();
  const gid_t group = getegid();
  // An account taken from root leaves its /proc files root's until it is
  // made dumpable again.
  if (prctl(PR_SET_DUMPABLE, 1, 0, 0, 0) != 0 || unshare(CLONE_NEWUSER) != 0)
    return std::string("no user namespace: ") + std::strerror(errno);
  const auto write = [](const char* file, const std::string& text) { return bool(std::ofstream(file) << text); };
  if (!write("/proc/self/setgroups", "deny") || !write("/proc/self/uid_map", "0 " + std::to_string(user) + " 1") ||
      !write("/proc/self/gid_map", "0 " + std::to_string(group) + " 1"))
    return "the namespace's maps cannot be written";
  return "";
}

// A first run in a home, with nothing named but HOME: its user folder and
// its registry store both in the home. It takes the folder, as the
// program's start does, and saves its settings, a profile and a registry
// value; what did not go through is told, the folder's take first, and
// the identity the thread acts as after the take where it is not its own.
std::string SaveInAFreshHome(const std::string& home) {
  for (const char* name : {"VYRE_USER_DIR", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "VYRE_REGISTRY"}) unsetenv(name);
  setenv("HOME", home.c_str(), 1);
  platform::UserFolderLock lock;
  std::string said;
  std::string reason;
  const std::string own = ThreadIdentity();
  if (lock.Acquire(platform::UserFolder(), reason) != platform::UserFolderLock::Outcome::Held) {
    said += "not held: " + reason + "\n";
    platform::KeepOutOfUserFolder();
  }
  // Taken or refused, and whatever of it the system gave before it refused
  // the rest: the thread acts as itself once the take is over.
  if (ThreadIdentity() != own) said += "after the take, acts as " + ThreadIdentity() + ", not " + own + "\n";
  platform::GuardSaves(lock);
  for (const char* file : {"Settings.ini", "Profiles/amy.profile"}) {
    if (!platform::ReplaceFileAtomically(platform::UserWritePath(file), "saved", &reason))
      said += std::string(file) + " not saved\n";
  }
  const char profile[] = "amy";
  if (!platform::RegistryWrite("Software\\Velk Software Studio\\Novaliths", "Profile",
                               platform::RegistryValueType::Text, profile, sizeof profile))
    said += "the store not written\n";
  return said;
}

// A run that may not act as the account whose folder the player's is
// (root without the capabilities to change its user and group, or without
// the one to change its group, or root whose rights over files stay with it
// whatever its file-system user) keeps out of it: the take says why, and
// nothing is made there, the registry store included. What the system gave
// of the identity before it refused the rest (the user, where only the
// groups are refused) is given back: the thread acts as itself after the
// refusal. A run whose own the folder is, or whose user namespace does not
// map its owner (an ordinary account mapped to root, as `unshare -r` runs a
// program), works there as itself, as any account does.
TEST(ActingAccount, ARunThatMayNotActAsTheOwnerKeepsOutAndOneOfItsOwnOrUnmappedFolderWorksAsItself) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to give folders to other accounts";
  const std::string refused = "not held: cannot act as the account 4243 whose folder it is: Operation not permitted\n";
  const struct Row {
    const char* what;
    const uid_t* account;                  // the child's account before it starts; null: root
    std::function<std::string()> prepare;  // "" when done, else why the row cannot be tried here
    const char* home;                      // below the scratch folder, made as the player's
    std::string said;                      // what the run told
    uid_t owner;                           // whose the files saved are, where it saves
  } rows[] = {
      {"root without the capabilities to change its user and group, in a player's home", nullptr,
       DropIdentityCapabilities, "home",
       refused + "Settings.ini not saved\nProfiles/amy.profile not saved\nthe store not written\n", 0},
      {"root that may change its user but not its group: the player's user given, the groups refused", nullptr,
       [] { return DropCapabilities({CAP_SETGID}); }, "home",
       refused + "Settings.ini not saved\nProfiles/amy.profile not saved\nthe store not written\n", 0},
      {"root whose rights over files stay with it whatever its file-system user (a service's securebits)", nullptr,
       KeepRightsOverFiles, "home",
       refused + "Settings.ini not saved\nProfiles/amy.profile not saved\nthe store not written\n", 0},
      {"an ordinary account mapped to root in a user namespace of its own, in its home", &kPlayer, MapItselfToRoot,
       "home", "", kPlayer},
      {"the same, its home in a folder all may write in of an account it does not map", &kPlayer, MapItselfToRoot,
       "tmp/home", "", kPlayer},
  };
  int tried = 0;
  std::string notTried;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    platform::ScopedTempFolder scratch("vyre-may-not-act");
    ASSERT_EQ(chmod(scratch.Path().c_str(), 0755), 0);
    platform::MakeFolderOf(scratch / "tmp", 0, 01777);
    const std::string home = scratch / row.home;
    platform::MakeFolderOf(home, kPlayer, std::string(row.home) == "home" ? 0755 : 0700);
    platform::ChildOptions options;
    options.account = row.account;
    const platform::ChildEnd end = platform::RunInChild(
        [&](std::string& report) {
          report = row.prepare();
          if (!report.empty()) return 2;
          report = SaveInAFreshHome(home);
          return 0;
        },
        options);
    if (end.ended == "exit 2") {
      notTried += std::string(row.what) + ": " + end.report + "\n";
      continue;
    }
    ++tried;
    EXPECT_EQ(end.ended, "exit 0");
    EXPECT_EQ(end.report, row.said);
    if (!row.said.empty()) {
      EXPECT_EQ(platform::TreeSnapshot(home), "") << "made in the player's home";
      continue;
    }
    for (const char* made : {"/.local/share/Novaliths", "/.local/share/Novaliths/Profiles/amy.profile",
                             "/.config/Velk Software Studio/Novaliths.reg"})
      EXPECT_EQ(platform::OwnerOf(home + made), row.owner) << made;
  }
  if (!notTried.empty()) std::printf("Not tried here:\n%s", notTried.c_str());
  if (tried == 0) GTEST_SKIP() << "no row could be set up here:\n" << notTried;
}

// An ordinary account that holds the capabilities to change its user and
// group (a program given them, say) keeps no rights over files that the
// kernel takes away as it acts as another: it never acts as another, and
// works as itself in a folder of another account's that all may write in.
TEST(ActingAccount, AnOrdinaryAccountThatMayChangeItsUserWorksAsItself) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to hand capabilities to an ordinary account";
  constexpr uid_t kHolder = 4245;
  platform::ScopedTempFolder scratch("vyre-ordinary-with-capabilities");
  ASSERT_EQ(chmod(scratch.Path().c_str(), 0755), 0);
  const std::string home = scratch / "others";
  platform::MakeFolderOf(home, kPlayer, 0777);
  const platform::ChildEnd end = platform::RunInChild([&](std::string& report) {
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3] = {};
    const uint32_t identity = (1u << CAP_SETUID) | (1u << CAP_SETGID);
    if (prctl(PR_SET_KEEPCAPS, 1, 0, 0, 0) != 0 || setgroups(0, nullptr) != 0 ||
        setresgid(kHolder, kHolder, kHolder) != 0 || setresuid(kHolder, kHolder, kHolder) != 0 ||
        syscall(SYS_capget, &header, data) != 0 || (data[0].permitted & identity) != identity) {
      report = std::string("no ordinary account with the capabilities: ") + std::strerror(errno);
      return 2;
    }
    data[0].effective |= identity;
    if (syscall(SYS_capset, &header, data) != 0) {
      report = std::string("the ordinary account cannot make its capabilities effective: ") + std::strerror(errno);
      return 2;
    }
    report = SaveInAFreshHome(home);
    return 0;
  });
  if (end.ended == "exit 2") GTEST_SKIP() << end.report;
  EXPECT_EQ(end.ended, "exit 0");
  EXPECT_EQ(end.report, "");
  for (const char* made :
       {"/.local", "/.local/share/Novaliths/Settings.ini", "/.local/share/Novaliths/Profiles/amy.profile",
        "/.config/Velk Software Studio/Novaliths.reg"})
    EXPECT_EQ(platform::OwnerOf(home + made), kHolder) << made;
}

// Setting the thread's user, as the system answers a call that may not
// change it: refused, while the rest of the identity could be set.
void RefuseUserChanges() {
  sock_filter filter[] = {
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_setfsuid, 0, 1),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | EPERM),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
  };
  sock_fprog program{static_cast<unsigned short>(sizeof filter / sizeof filter[0]), filter};
  if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 || prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) != 0)
    std::abort();
}

// An identity the system does not give (a security module, a filter of the
// system calls) is never taken for given: the folder is not taken, the
// line says why, and nothing is made as root in the player's home. The
// run, which keeps out, reads nothing of the player's either: to it the
// player's files are none, as its start said why once.
TEST(ActingAccount, AnIdentityThatIsNotTakenIsToldAndNothingIsDone) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to act as another account";
  platform::ScopedTempFolder scratch("vyre-identity-refused");
  ASSERT_EQ(chmod(scratch.Path().c_str(), 0755), 0);
  platform::MakeFolderOf(scratch / "home", kPlayer);
  platform::MakeFolderOf(scratch / "home/Novaliths", kPlayer);
  platform::WriteFileOf(scratch / "home/Novaliths/Settings.ini", "the player's", kPlayer);
  const std::string before = platform::TreeSnapshot(scratch / "home");
  const std::string report = platform::ReportFromChild([&]() -> std::string {
    RefuseUserChanges();
    platform::UserFolderLock lock;
    std::string reason;
    const std::string folder = scratch / "home/Novaliths";
    if (lock.Acquire(folder, reason) != platform::UserFolderLock::Outcome::Failed) return "taken\n";
    const std::string refused = "cannot act as the account 4243 whose folder it is: Operation not permitted";
    if (reason != refused) return "said: " + reason + "\n";
    setenv("VYRE_USER_DIR", folder.c_str(), 1);
    platform::KeepOutOfUserFolder();
    platform::GuardSaves(lock);
    std::string bytes;
    const std::string path = platform::UserReadPath("Settings.ini");
    if (path != folder + "/Settings.ini") return "read from " + path + "\n";
    if (platform::ReadFileBytes(path, 100, bytes, reason) != platform::FileRead::Missing || !bytes.empty())
      return "read: " + bytes + reason + "\n";
    return "";
  });
  EXPECT_EQ(report, "");
  EXPECT_EQ(platform::TreeSnapshot(scratch / "home"), before);
}

// A scope within one that acts as the same user takes what it asks that
// the outer one did not (another group, an account the password database
// does not know acting with another folder's group), and each scope gives
// back what it took: the thread acts as its own account after both.
TEST(ActingAccount, AScopeWithinAScopeTakesWhatItAsksAndBothGiveItBack) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to act as another account";
  const std::string report = platform::ReportFromChild([]() -> std::string {
    const std::string own = ThreadIdentity();
    const platform::Acting outer{kPlayer, kPlayer, {}};
    const platform::Acting inner{kPlayer, 4300, {}};
    std::string said;
    {
      const platform::ActingScope outerScope(&outer);
      {
        const platform::ActingScope sameScope(&outer);
        if (ThreadIdentity() != "4243 4243:") said += "within the same: " + ThreadIdentity() + "\n";
      }
      if (ThreadIdentity() != "4243 4243:") said += "after the same: " + ThreadIdentity() + "\n";
      {
        const platform::ActingScope innerScope(&inner);
        if (ThreadIdentity() != "4243 4300:") said += "within the inner: " + ThreadIdentity() + "\n";
      }
      if (ThreadIdentity() != "4243 4243:") said += "after the inner: " + ThreadIdentity() + "\n";
    }
    if (ThreadIdentity() != own) said += "after both: " + ThreadIdentity() + "\n";
    return said;
  });
  EXPECT_EQ(report, "");
}

// A lock taken again decides whom it acts as afresh: nothing decided for
// the folder it held before carries over, even where the run may no longer
// act as another account.
TEST(ActingAccount, ALockTakenAgainDecidesAfresh) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to act as another account";
  platform::ScopedTempFolder scratch("vyre-taken-again");
  ASSERT_EQ(chmod(scratch.Path().c_str(), 0755), 0);
  platform::MakeFolderOf(scratch / "home", kPlayer);
  const std::string report = platform::ReportFromChild([&]() -> std::string {
    platform::UserFolderLock lock;
    std::string reason;
    if (lock.Acquire(scratch / "home/Novaliths", reason) != platform::UserFolderLock::Outcome::Held ||
        lock.ActsAs() == nullptr || lock.ActsAs()->user != kPlayer)
      return "the player's folder: " + reason + "\n";
    lock.Release();
    const std::string dropped = DropIdentityCapabilities();
    if (!dropped.empty()) return dropped;
    if (lock.Acquire(scratch / "own", reason) != platform::UserFolderLock::Outcome::Held)
      return "its own folder: " + reason + "\n";
    return lock.ActsAs() == nullptr ? "" : "acts as " + std::to_string(lock.ActsAs()->user) + "\n";
  });
  EXPECT_EQ(report, "");
  EXPECT_EQ(platform::OwnerOf(scratch / "own"), 0u);
}

// The thread that took the user folder acts as the player while it works
// in the player's files, with the player's groups, and as itself, with its
// own groups, before and after; every other thread stays as it is, and
// may not work in the player's files. A thread started meanwhile acts as
// the kernel says it does, and is refused all the same.
std::string gOtherThread;    // what the other thread found, once asked
std::string gDuringTheSave;  // what the save's thread and the threads found while it wrote
std::atomic<bool> gAsked = false;
std::atomic<bool> gAnswered = false;

std::string SaveFromThisThread() {
  std::string reason;
  return platform::ReplaceFileAtomically(platform::UserWritePath("Settings.ini"), "saved", &reason) ? "saved" : reason;
}

TEST(ActingAccount, AnIdentityIsTheThreadsOwnAndComesBackWhole) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to act as another account";
  platform::ScopedTempFolder scratch("vyre-thread-identity");
  ASSERT_EQ(chmod(scratch.Path().c_str(), 0755), 0);
  platform::MakeFolderOf(scratch / "home", kPlayer);
  const std::string folder = scratch / "home/Novaliths";
  const std::string refused = "the player's files are worked on only by the thread that took the user folder";
  const std::string report = platform::ReportFromChild([&]() -> std::string {
    const std::vector<gid_t> ownGroups = {0, 4300, 4301};
    if (setgroups(ownGroups.size(), ownGroups.data()) != 0) return "no groups of root's own\n";
    const std::string own = ThreadIdentity();
    std::string said;
    platform::TakenUserFolder taken(folder, said);
    // Asked once, during the save, for its identity; then it saves, and
    // reads.
    std::thread other([&folder] {
      while (!gAsked) usleep(1000);
      std::string bytes;
      std::string reason;
      platform::ReadFileBytes(folder + "/Settings.ini", 100, bytes, reason);
      gOtherThread = ThreadIdentity() + ", " + SaveFromThisThread() + ", " + reason;
      gAnswered = true;
    });
    const platform::FileAnswers during = {.writeBytes = [](int fd, const void* bytes, size_t count) {
      gDuringTheSave = ThreadIdentity();
      gAsked = true;
      std::thread startedNow([] { gDuringTheSave += " | " + ThreadIdentity() + ", " + SaveFromThisThread(); });
      startedNow.join();
      while (!gAnswered) usleep(1000);
      return write(fd, bytes, count);
    }};
    platform::SetFileAnswers(&during);
    const std::string saved = SaveFromThisThread();
    platform::SetFileAnswers(nullptr);
    other.join();
    if (saved != "saved") said += "not saved: " + saved + "\n";
    // An account the password database does not know acts with the
    // overflow group alone.
    const std::string player = std::to_string(kPlayer) + " 65534:";
    if (gDuringTheSave != player + " | " + player + ", " + refused) said += "during the save: " + gDuringTheSave + "\n";
    if (gOtherThread != own + ", " + refused + ", " + refused) said += "the other thread: " + gOtherThread + "\n";
    if (ThreadIdentity() != own) said += "after the save: " + ThreadIdentity() + "\n";
    // What was refused on other threads keeps nothing from the folder's own.
    if (SaveFromThisThread() != "saved") said += "not saved after the other threads\n";
    return said;
  });
  EXPECT_EQ(report, "");
  EXPECT_EQ(platform::OwnerOf(folder + "/Settings.ini"), kPlayer);
}

// Whatever the account: the player's files are read and written by the
// thread that took the user folder alone, as the folder's state is that
// thread's. Another thread's read and save are refused, and leave nothing
// that keeps the folder's own thread from them.
TEST(ActingAccount, AnotherThreadMayNotWorkInThePlayersFiles) {
  platform::ScopedTempFolder scratch("vyre-another-thread");
  const uid_t* account = geteuid() == 0 ? &kPlayer : nullptr;
  if (account != nullptr) {
    ASSERT_EQ(chown(scratch.Path().c_str(), kPlayer, kPlayer), 0);
  }
  const std::string folder = scratch / "user";
  const std::string refused = platform::kNotTheFoldersThread;
  const std::string report = platform::ReportFromChild(
      [&]() -> std::string {
        std::string said;
        // The registry store beside the user folder is the player's too.
        setenv("VYRE_REGISTRY", (scratch / "store.reg").c_str(), 1);
        platform::TakenUserFolder taken(folder, said);
        if (!platform::SaveSettings("first")) said += "the first save failed\n";
        // A run folder's copy beside: the player's file is never passed
        // over for it, where it may not be looked at.
        if (chdir(scratch.Path().c_str()) != 0) said += "no working folder\n";
        std::ofstream("Settings.ini") << "the run folder's";
        std::ofstream(scratch / "store.reg") << "";
        std::thread other([&] {
          std::string bytes;
          std::string reason;
          if (platform::UserReadPath("Settings.ini") != folder + "/Settings.ini")
            said += "read on another thread from " + platform::UserReadPath("Settings.ini") + "\n";
          if (platform::ReadFileBytes(folder + "/Settings.ini", 100, bytes, reason) != platform::FileRead::Unreadable ||
              reason != refused)
            said += "read on another thread: " + reason + "\n";
          if (platform::SaveSettings("other", &reason) || reason != refused)
            said += "saved on another thread: " + reason + "\n";
          if (platform::ReadFileBytes(scratch / "store.reg", 100, bytes, reason) != platform::FileRead::Unreadable ||
              reason != refused)
            said += "the store read on another thread: " + reason + "\n";
          const char profile[] = "amy";
          if (platform::RegistryWrite("Software\\Velk Software Studio\\Novaliths", "Profile",
                                      platform::RegistryValueType::Text, profile, sizeof profile))
            said += "the store saved on another thread\n";
        });
        other.join();
        std::string bytes;
        std::string reason;
        if (!platform::SaveSettings("last") ||
            platform::ReadFileBytes(folder + "/Settings.ini", 100, bytes, reason) != platform::FileRead::Read ||
            bytes != "last")
          said += "the folder's thread kept from its files: " + reason + "\n";
        return said;
      },
      account);
  EXPECT_EQ(report, "");
}

}  // namespace
