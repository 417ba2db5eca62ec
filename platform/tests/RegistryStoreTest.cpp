#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/RegistryStore.h"
#include "platform/posix/userfolder/FileWrites.h"
#include "platform/tests/support/ChildProcess.h"
#include "platform/tests/support/SystemCallFilter.h"
#include "platform/tests/support/TempFolder.h"

namespace {

using platform::RegistryRead;
using platform::RegistryValueType;
using platform::RegistryWrite;

constexpr const char* kAppKey = "Software\\Velk Software Studio\\Novaliths";

std::vector<std::string> gDiagnostics;
std::vector<platform::Severity> gSeverities;
void CollectDiagnostic(platform::Severity severity, const char* line) {
  gDiagnostics.emplace_back(line);
  gSeverities.push_back(severity);
}

class RegistryStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(scratch_.Path().empty());
    folder_ = scratch_.Path();
    storePath_ = scratch_ / "store.reg";
    setenv("VYRE_REGISTRY", storePath_.c_str(), 1);
    gDiagnostics.clear();
    gSeverities.clear();
    platform::SetRegistryDiagnostic(CollectDiagnostic);
  }
  void TearDown() override { platform::SetRegistryDiagnostic(nullptr); }

  void WriteStoreFile(const std::string& text) { std::ofstream(storePath_, std::ios::binary) << text; }
  std::string ReadStoreFile() {
    std::ifstream in(storePath_, std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
  }

  platform::ScopedTempFolder scratch_{"vyre-registry"};
  std::string folder_;
  std::string storePath_;
};

TEST_F(RegistryStoreTest, RoundTripsTextAndNumbersUnderNestedKeys) {
  const std::string display = std::string(kAppKey) + "\\Display";
  const std::string audio = std::string(kAppKey) + "\\Audio\\Levels";
  int32_t width = 1024, negative = -7;
  uint8_t fullscreen = 1;
  ASSERT_TRUE(RegistryWrite(display, "Width", RegistryValueType::Binary, &width, 4));
  ASSERT_TRUE(RegistryWrite(display, "Fullscreen", RegistryValueType::Binary, &fullscreen, 1));
  ASSERT_TRUE(RegistryWrite(audio, "Music", RegistryValueType::Binary, &negative, 4));
  // Text with every character the line syntax uses, and line ends.
  const char* awkward = "A=b [c]%d\\e\r\nf\tg";
  ASSERT_TRUE(
      RegistryWrite(kAppKey, "Profile", RegistryValueType::Text, awkward, static_cast<uint32_t>(std::strlen(awkward))));
  // Names that begin the way a comment line does.
  for (const char* name : {"; semicolon=", "#hash"})
    ASSERT_TRUE(RegistryWrite(kAppKey, name, RegistryValueType::Text, name, static_cast<uint32_t>(std::strlen(name))));

  int32_t readWidth = 0, readMusic = 0;
  uint8_t readFullscreen = 0;
  char text[64] = {};
  EXPECT_EQ(RegistryRead(display, "Width", &readWidth, 4), 4u);
  EXPECT_EQ(RegistryRead(display, "Fullscreen", &readFullscreen, 1), 1u);
  EXPECT_EQ(RegistryRead(audio, "Music", &readMusic, 4), 4u);
  EXPECT_EQ(RegistryRead(kAppKey, "Profile", text, sizeof text), std::strlen(awkward) + 1);
  EXPECT_EQ(readWidth, 1024);
  EXPECT_EQ(readFullscreen, 1);
  EXPECT_EQ(readMusic, -7);
  EXPECT_STREQ(text, awkward);
  for (const char* name : {"; semicolon=", "#hash"}) {
    EXPECT_EQ(RegistryRead(kAppKey, name, text, sizeof text), std::strlen(name) + 1) << name;
    EXPECT_STREQ(text, name);
  }

  // Overwriting keeps one value; names and keys ignore case and stray slashes.
  width = 640;
  ASSERT_TRUE(RegistryWrite(std::string(kAppKey) + "\\DISPLAY\\", "width", RegistryValueType::Binary, &width, 4));
  EXPECT_EQ(RegistryRead(display, "WIDTH", &readWidth, 4), 4u);
  EXPECT_EQ(readWidth, 640);
  RegistryValueType type;
  ASSERT_TRUE(platform::RegistryValueTypeOf(kAppKey, "profile", &type));
  EXPECT_EQ(type, RegistryValueType::Text);
  EXPECT_TRUE(gDiagnostics.empty());
}

TEST_F(RegistryStoreTest, ReadsRespectCapacityAndLeaveMissingValuesUntouched) {
  ASSERT_TRUE(RegistryWrite(kAppKey, "Name", RegistryValueType::Text, "abcdef", 6));
  uint32_t number = 0x01020304;
  ASSERT_TRUE(RegistryWrite(kAppKey, "Number", RegistryValueType::Binary, &number, 4));

  char small[4];
  std::memset(small, 'x', sizeof small);
  EXPECT_EQ(RegistryRead(kAppKey, "Name", small, sizeof small), 4u);
  EXPECT_STREQ(small, "abc");

  uint8_t narrow[2] = {0xEE, 0xEE};
  EXPECT_EQ(RegistryRead(kAppKey, "Number", narrow, 1), 1u);
  EXPECT_EQ(narrow[0], 0x04);
  EXPECT_EQ(narrow[1], 0xEE);

  int32_t untouched = 55;
  EXPECT_EQ(RegistryRead(kAppKey, "Missing", &untouched, 4), 0u);
  EXPECT_EQ(RegistryRead("Software\\Velk Software Studio\\Other", "Number", &untouched, 4), 0u);
  EXPECT_EQ(RegistryRead(kAppKey, "Number", &untouched, 0), 0u);
  EXPECT_EQ(untouched, 55);

  // An empty text is present, not missing.
  ASSERT_TRUE(RegistryWrite(kAppKey, "Empty", RegistryValueType::Text, "", 0));
  char empty[8] = "zzz";
  EXPECT_EQ(RegistryRead(kAppKey, "Empty", empty, sizeof empty), 1u);
  EXPECT_STREQ(empty, "");
}

TEST_F(RegistryStoreTest, MissingFileReadsAsEmptyAndIsCreatedOnWrite) {
  std::string nested = folder_ + "/a/b/store.reg";
  setenv("VYRE_REGISTRY", nested.c_str(), 1);
  int32_t value = 3;
  EXPECT_EQ(RegistryRead(kAppKey, "Value", &value, 4), 0u);
  ASSERT_TRUE(RegistryWrite(kAppKey, "Value", RegistryValueType::Binary, &value, 4));
  struct stat info;
  EXPECT_EQ(stat(nested.c_str(), &info), 0);
  EXPECT_TRUE(gDiagnostics.empty());
}

TEST_F(RegistryStoreTest, GarbageLinesAreReportedAndSkipped) {
  WriteStoreFile(
      "value before any key=b:00\n"
      "[Software\\Velk Software Studio\\Novaliths]\n"
      "Good=b:2A000000\n"
      "NoType=x:00\n"
      "OddHex=b:ABC\n"
      "BadEscape=s:%Z1\n"
      "=s:no name\n"
      "[unterminated key\n"
      "Lost=b:01\n"
      "[Software\\Velk Software Studio\\Novaliths]\r\n"
      "Text=s:ok\r\n"
      "\x01\x02\xff garbage\n");
  int32_t good = 0;
  char text[8] = {};
  EXPECT_EQ(RegistryRead(kAppKey, "Good", &good, 4), 4u);
  EXPECT_EQ(good, 42);
  EXPECT_EQ(RegistryRead(kAppKey, "Text", text, sizeof text), 3u);
  EXPECT_STREQ(text, "ok");
  EXPECT_EQ(RegistryRead(kAppKey, "OddHex", &good, 4), 0u);
  EXPECT_EQ(RegistryRead(kAppKey, "Lost", &good, 4), 0u);
  ASSERT_EQ(gDiagnostics.size(), 8u);
  EXPECT_NE(gDiagnostics[0].find("bad value at line 1"), std::string::npos);
  EXPECT_NE(gDiagnostics[5].find("bad key at line 8"), std::string::npos);

  // A write keeps the good values and drops the garbage.
  int32_t more = 9;
  ASSERT_TRUE(RegistryWrite(kAppKey, "More", RegistryValueType::Binary, &more, 4));
  gDiagnostics.clear();
  EXPECT_EQ(RegistryRead(kAppKey, "Good", &good, 4), 4u);
  EXPECT_TRUE(gDiagnostics.empty());
}

TEST_F(RegistryStoreTest, OversizedFileIsRefusedAndNotOverwritten) {
  std::string huge(2 << 20, ';');
  WriteStoreFile(huge);
  int32_t value = 1;
  EXPECT_EQ(RegistryRead(kAppKey, "Value", &value, 4), 0u);
  EXPECT_FALSE(RegistryWrite(kAppKey, "Value", RegistryValueType::Binary, &value, 4));
  EXPECT_EQ(ReadStoreFile().size(), huge.size());
  ASSERT_FALSE(gDiagnostics.empty());
  EXPECT_NE(gDiagnostics.back().find("is larger than"), std::string::npos);
}

TEST_F(RegistryStoreTest, UnwritableFolderReportsFailure) {
  // A regular file where the folder should be.
  WriteStoreFile("");
  std::string inside = storePath_ + "/store.reg";
  setenv("VYRE_REGISTRY", inside.c_str(), 1);
  int32_t value = 1;
  EXPECT_FALSE(RegistryWrite(kAppKey, "Value", RegistryValueType::Binary, &value, 4));
  ASSERT_FALSE(gDiagnostics.empty());
  EXPECT_NE(gDiagnostics.back().find("cannot"), std::string::npos);
}

// A store file the store leaves alone is a warning for the player, said once
// however often the run reads it; skipped lines of a store that is read are
// notes for the log.
TEST_F(RegistryStoreTest, AStoreLeftAloneIsOneWarningForTheRunAndSkippedLinesAreNotes) {
  // A folder where the store should be: every read fails anew.
  const std::string folder = storePath_ + ".folder";
  ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
  setenv("VYRE_REGISTRY", folder.c_str(), 1);
  int32_t value = 4;
  for (int read = 0; read < 3; ++read) EXPECT_EQ(RegistryRead(kAppKey, "Value", &value, 4), 0u);
  EXPECT_FALSE(RegistryWrite(kAppKey, "Value", RegistryValueType::Binary, &value, 4));
  EXPECT_EQ(gDiagnostics,
            (std::vector<std::string>{
                "Registry store '" + folder +
                    "' cannot be read: Is a directory; its values are ignored and the file is kept as it is",
                "Registry store '" + folder + "' was not saved: Is a directory"}));
  EXPECT_EQ(gSeverities, std::vector<platform::Severity>(2, platform::Severity::Warning));

  // A plain file where the store's folder should be leaves no store to keep
  // or to warn of: it reads as none.
  gDiagnostics.clear();
  gSeverities.clear();
  WriteStoreFile("");
  setenv("VYRE_REGISTRY", (storePath_ + "/store.reg").c_str(), 1);
  EXPECT_EQ(RegistryRead(kAppKey, "Value", &value, 4), 0u);
  EXPECT_TRUE(gDiagnostics.empty()) << gDiagnostics.front();

  // The store's own header line makes a file a store, even one whose only
  // value line is damaged; a store cut inside its last line, where that line
  // no longer reads, is left alone.
  setenv("VYRE_REGISTRY", storePath_.c_str(), 1);
  gDiagnostics.clear();
  gSeverities.clear();
  WriteStoreFile("; Vyre registry store\n[Software\\Velk Software Studio\\Novaliths]\nValue=b:0\n");
  EXPECT_EQ(RegistryRead(kAppKey, "Value", &value, 4), 0u);
  EXPECT_EQ(gSeverities, std::vector<platform::Severity>{platform::Severity::Info});
  const std::string cut = "; Vyre registry store\n[Software\\Velk Software Studio\\Novaliths]\nValue=b:010";
  WriteStoreFile(cut);
  EXPECT_EQ(RegistryRead(kAppKey, "Value", &value, 4), 0u);
  EXPECT_FALSE(RegistryWrite(kAppKey, "Other", RegistryValueType::Binary, &value, 4));
  EXPECT_EQ(ReadStoreFile(), cut);
  ASSERT_EQ(gSeverities.size(), 3u);
  EXPECT_EQ(gSeverities[1], platform::Severity::Warning);
  EXPECT_NE(gDiagnostics[1].find("' is truncated at line 3; its values are ignored"), std::string::npos)
      << gDiagnostics[1];
  EXPECT_NE(gDiagnostics[2].find("' was not saved: it is truncated at line 3"), std::string::npos) << gDiagnostics[2];
  EXPECT_EQ(value, 4);
}

// A store behind a folder its account may not enter was never seen: its
// lines say why it was neither read nor saved, and claim no file kept.
TEST_F(RegistryStoreTest, AStoreNothingSawIsNotSaidToBeKept) {
  const std::string shut = folder_ + "/shut";
  ASSERT_EQ(mkdir(shut.c_str(), 0), 0);
  // As an ordinary account, whom permission bits stop, where the test is root.
  ASSERT_EQ(chmod(folder_.c_str(), 0755), 0);
  const uid_t* account = geteuid() == 0 ? &platform::kOrdinaryAccount : nullptr;
  const std::string said = platform::ReportFromChild(
      [&]() -> std::string {
        setenv("VYRE_REGISTRY", (shut + "/store.reg").c_str(), 1);
        int32_t value = 4;
        RegistryRead(kAppKey, "Value", &value, 4);
        RegistryWrite(kAppKey, "Value", RegistryValueType::Binary, &value, 4);
        std::string lines;
        for (const std::string& line : gDiagnostics) lines += line + "\n";
        return lines;
      },
      account);
  const std::string store = "Registry store '" + shut + "/store.reg' ";
  const std::string why = "the folder " + shut + " may not be entered";
  EXPECT_EQ(said,
            store + "cannot be read: " + why + "; its values are ignored\n" + store + "was not saved: " + why + "\n");
}

// An editor that keeps no final line end saves a store the program wrote
// without it, and a store written before the end line existed, or by hand,
// ends in a value line: each is read and saved as before whenever its last
// line reads as a line of a store. A store cut inside its last line, where
// that line no longer reads, is refused and kept.
TEST_F(RegistryStoreTest, AStoreWithoutItsFinalLineEndIsReadWhenItsLastLineReads) {
  const std::string display = std::string(kAppKey) + "\\Display";
  const int32_t width = 1024;
  const uint8_t fullscreen = 1;
  ASSERT_TRUE(RegistryWrite(kAppKey, "Profile", RegistryValueType::Text, "bob", 3));
  ASSERT_TRUE(RegistryWrite(display, "Width", RegistryValueType::Binary, &width, 4));
  ASSERT_TRUE(RegistryWrite(display, "Fullscreen", RegistryValueType::Binary, &fullscreen, 1));
  const std::string written = ReadStoreFile();
  ASSERT_EQ(written.back(), '\n');
  const std::string unended = written.substr(0, written.size() - 1);
  const std::string crlf = "; Vyre registry store\r\n[Software\\Velk Software Studio\\Novaliths]\r\nProfile=s:bob\r\n";
  const struct Case {
    const char* what;
    std::string text;
    const char* profile;  // what the store holds when it is read; null: none
    long cutAtLine;       // 0: the store is read
  } cases[] = {
      {"the program's store", unended, "bob", 0},
      {"the program's store, CRLF line ends", crlf + "; end of store\r", "bob", 0},
      {"a text value last, as an older store ends",
       "; Vyre registry store\n[Software\\Velk Software Studio\\Novaliths]\nProfile=s:dora", "dora", 0},
      {"a binary value last", crlf + "Width=b:00040000", "bob", 0},
      {"a key line last", crlf + "[Software\\Velk Software Studio\\Novaliths\\Display]", "bob", 0},
      {"cut inside the end line, a comment still", unended.substr(0, unended.size() - 3), "bob", 0},
      {"cut inside the header, a comment still", "; Vyre regis", nullptr, 0},
      {"cut inside a binary value where it still reads", crlf + "Width=b:0004", "bob", 0},
      {"cut inside a text value's escape", crlf + "Title=s:a%2", nullptr, 4},
      {"cut inside a binary value's byte", crlf + "Width=b:00040", nullptr, 4},
      {"cut before the value's type", crlf + "Width=", nullptr, 4},
      {"cut inside a key line", crlf + "[Software\\Velk Software", nullptr, 4},
  };
  int number = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A file of its own each: a store left alone is said once per run.
    storePath_ = scratch_ / ("store" + std::to_string(++number) + ".reg");
    setenv("VYRE_REGISTRY", storePath_.c_str(), 1);
    gDiagnostics.clear();
    WriteStoreFile(c.text);
    char profile[8] = "none";
    const int32_t more = 7;
    if (c.cutAtLine == 0) {
      const uint32_t length = c.profile != nullptr ? static_cast<uint32_t>(std::strlen(c.profile)) + 1 : 0;
      EXPECT_EQ(RegistryRead(kAppKey, "Profile", profile, sizeof profile), length);
      EXPECT_STREQ(profile, c.profile != nullptr ? c.profile : "none");
      EXPECT_TRUE(RegistryWrite(kAppKey, "More", RegistryValueType::Binary, &more, 4));
      EXPECT_EQ(ReadStoreFile().back(), '\n');
      EXPECT_EQ(RegistryRead(kAppKey, "Profile", profile, sizeof profile), length);
      EXPECT_TRUE(gDiagnostics.empty()) << gDiagnostics.front();
    } else {
      EXPECT_EQ(RegistryRead(kAppKey, "Profile", profile, sizeof profile), 0u);
      EXPECT_FALSE(RegistryWrite(kAppKey, "More", RegistryValueType::Binary, &more, 4));
      EXPECT_EQ(ReadStoreFile(), c.text);
      const std::string cut = "is truncated at line " + std::to_string(c.cutAtLine);
      EXPECT_EQ(
          gDiagnostics,
          (std::vector<std::string>{
              "Registry store '" + storePath_ + "' " + cut + "; its values are ignored and the file is kept as it is",
              "Registry store '" + storePath_ + "' was not saved: it " + cut + "; the file is kept as it is"}));
    }
  }
  // Every value of the program's store, not only the first key's.
  int32_t readWidth = 0;
  uint8_t readFullscreen = 0;
  WriteStoreFile(unended);
  EXPECT_EQ(RegistryRead(display, "Width", &readWidth, 4), 4u);
  EXPECT_EQ(RegistryRead(display, "Fullscreen", &readFullscreen, 1), 1u);
  EXPECT_EQ(readWidth, width);
  EXPECT_EQ(readFullscreen, fullscreen);
}

// A store the save finds there but cannot read (its account may not, or the
// disk fails the read) is kept as it is: the save reads it in the step that
// writes it, and writes nothing over what it could not read. Once the
// player mends it, the next save reads it afresh, whatever the run's last
// read found, and keeps every value, the one whose save failed included.
TEST_F(RegistryStoreTest, AStoreTheSaveCannotReadIsKeptAsItIsUntilItReads) {
  const struct {
    const char* what;
    int error;  // the read's; EACCES by the store's mode, any other from the system
  } rows[] = {{"a store its account may not read", EACCES}, {"a store the disk fails to read", EIO}};
  // As an ordinary account, whom permission bits stop, where the test is root.
  ASSERT_EQ(chmod(folder_.c_str(), 0777), 0);
  const uid_t* account = geteuid() == 0 ? &platform::kOrdinaryAccount : nullptr;
  const std::string kept = "; Vyre registry store\n[Software\\Velk Software Studio\\Novaliths]\nKept=s:yes\n";
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    // A file of its own each: a store left alone is said once per run.
    storePath_ = scratch_ / (std::to_string(row.error) + ".reg");
    WriteStoreFile(kept);
    ASSERT_EQ(chown(storePath_.c_str(), account != nullptr ? *account : geteuid(), -1), 0);
    ASSERT_EQ(chmod(storePath_.c_str(), row.error == EACCES ? 0 : 0644), 0);
    const std::string said = platform::ReportFromChild(
        [&]() -> std::string {
          setenv("VYRE_REGISTRY", storePath_.c_str(), 1);
          const auto atTheStartAndAtASave = [] {
            char profile[8] = {};
            RegistryRead(kAppKey, "Profile", profile, sizeof profile);
            RegistryWrite(kAppKey, "Profile", RegistryValueType::Text, "bob", 3);
          };
          if (row.error == EACCES) {
            atTheStartAndAtASave();
            chmod(storePath_.c_str(), 0644);
          } else if (const std::string why = platform::OnAThreadWhereCallsFail(
                         {SYS_read}, row.error, [] {}, atTheStartAndAtASave);
                     !why.empty()) {
            return "no filter: " + why;
          }
          const bool mended = RegistryWrite(kAppKey, "Music", RegistryValueType::Text, "7", 1);
          std::string lines = mended ? "" : "not saved once mended\n";
          for (const std::string& line : gDiagnostics) lines += line + "\n";
          return lines;
        },
        account);
    if (said.rfind("no filter: ", 0) == 0) GTEST_SKIP() << "needs seccomp to fail a thread's reads (" << said << ")";
    const std::string store = "Registry store '" + storePath_ + "' ";
    const std::string why = std::strerror(row.error);
    EXPECT_EQ(said, store + "cannot be read: " + why + "; its values are ignored and the file is kept as it is\n" +
                        store + "was not saved: it is there but could not be read (" + why +
                        "), so it is kept as it is\n");
    EXPECT_EQ(ReadStoreFile(), kept + "Profile=s:bob\nMusic=s:7\n; end of store\n");
  }
}

// A store save writes only over the very file it read: another's store put
// in its place between the read and the rename (a copy on another machine
// sharing the folder, which the folder's lock does not stop, or a hand), or
// one put where none stood, is kept, and the save fails, saying so. The
// next save reads that one and keeps its values, the failed save's too.
std::string gPutInPlace;  // moved over the store as the save writes its temporary
std::string gStore;

TEST_F(RegistryStoreTest, AStoreSaveWritesOnlyOverTheFileItRead) {
  const std::string theirs = "; Vyre registry store\n[Software\\Velk Software Studio\\Novaliths]\nTheirs=s:yes\n";
  for (const bool stood : {true, false}) {
    SCOPED_TRACE(stood ? "another store put in the place of the one read" : "a store put where none stood");
    // A file of its own each: a failed save is said once per run.
    storePath_ = scratch_ / (stood ? "stood.reg" : "none.reg");
    setenv("VYRE_REGISTRY", storePath_.c_str(), 1);
    gDiagnostics.clear();
    if (stood) WriteStoreFile("; Vyre registry store\n[Software\\Velk Software Studio\\Novaliths]\nMine=s:yes\n");
    gStore = storePath_;
    gPutInPlace = storePath_ + ".theirs";
    std::ofstream(gPutInPlace) << theirs;
    const platform::FileAnswers putInPlace = {.writeBytes = [](int fd, const void* bytes, size_t count) {
      if (!gPutInPlace.empty() && std::rename(std::exchange(gPutInPlace, std::string()).c_str(), gStore.c_str()) != 0)
        std::abort();
      return write(fd, bytes, count);
    }};
    platform::SetFileAnswers(&putInPlace);
    EXPECT_FALSE(RegistryWrite(kAppKey, "Profile", RegistryValueType::Text, "bob", 3));
    platform::SetFileAnswers(nullptr);
    EXPECT_EQ(gDiagnostics, std::vector<std::string>{"Registry store '" + storePath_ +
                                                     "' was not saved: the file was replaced by another while it "
                                                     "was saved"});
    EXPECT_EQ(ReadStoreFile(), theirs);
    EXPECT_TRUE(RegistryWrite(kAppKey, "Music", RegistryValueType::Text, "7", 1));
    EXPECT_EQ(ReadStoreFile(), theirs + "Profile=s:bob\nMusic=s:7\n; end of store\n");
    for (const auto& entry : std::filesystem::directory_iterator(folder_))
      EXPECT_EQ(entry.path().string().find(".tmp"), std::string::npos) << "a temporary left: " << entry.path();
  }
}

// What the run set is its own until it is on disk: a value whose save
// failed reads as set, and goes with the next save of its store that goes
// through, beside that save's own.
TEST_F(RegistryStoreTest, AValueWhoseSaveFailedGoesWithTheNextSave) {
  const platform::FileAnswers full = {.writeBytes = [](int, const void*, size_t) -> ssize_t {
    errno = ENOSPC;
    return -1;
  }};
  platform::SetFileAnswers(&full);
  EXPECT_FALSE(RegistryWrite(kAppKey, "Profile", RegistryValueType::Text, "bob", 3));
  platform::SetFileAnswers(nullptr);
  EXPECT_EQ(gDiagnostics,
            std::vector<std::string>{"Registry store '" + storePath_ + "' was not saved: " + std::strerror(ENOSPC)});
  char profile[8] = {};
  EXPECT_EQ(RegistryRead(kAppKey, "Profile", profile, sizeof profile), 4u);
  EXPECT_STREQ(profile, "bob");
  const int32_t width = 1024;
  ASSERT_TRUE(RegistryWrite(std::string(kAppKey) + "\\Display", "Width", RegistryValueType::Binary, &width, 4));
  EXPECT_EQ(ReadStoreFile(),
            "; Vyre registry store\n[Software\\Velk Software Studio\\Novaliths]\nProfile=s:bob\n"
            "[Software\\Velk Software Studio\\Novaliths\\Display]\nWidth=b:00040000\n; end of store\n");
}

// Each application key has its own file: in the user folder when
// VYRE_USER_DIR names one, so a fresh user folder starts with no other
// folder's window size or profile; else in the configuration folder.
TEST_F(RegistryStoreTest, EachApplicationKeyHasItsOwnFileInTheUserOrConfigFolder) {
  const std::string previousUser = getenv("VYRE_USER_DIR") ? getenv("VYRE_USER_DIR") : "";
  const std::string config = folder_ + "/config";
  const std::string user = folder_ + "/user";
  unsetenv("VYRE_REGISTRY");
  setenv("XDG_CONFIG_HOME", config.c_str(), 1);
  for (const bool named : {false, true}) {
    SCOPED_TRACE(named ? "VYRE_USER_DIR" : "XDG_CONFIG_HOME");
    if (named) {
      setenv("VYRE_USER_DIR", user.c_str(), 1);
    } else {
      unsetenv("VYRE_USER_DIR");
    }
    const std::string store = named ? user + "/" : config + "/Velk Software Studio/";
    EXPECT_EQ(platform::RegistryFileFor("Software\\Velk Software Studio\\Novaliths\\Display"), store + "Novaliths.reg");
    EXPECT_EQ(platform::RegistryFileFor("software\\velk software studio\\Vyre\\"), store + "Vyre.reg");
    EXPECT_EQ(platform::RegistryFileFor("Software\\Velk Software Studio\\"), store + "Registry.reg");
    EXPECT_EQ(platform::RegistryFileFor("Software\\Velk Software Studio\\a/b"), store + "a_b.reg");

    int32_t value = named ? 5 : 6, readBack = 0;
    ASSERT_TRUE(RegistryWrite(kAppKey, "Value", RegistryValueType::Binary, &value, 4));
    EXPECT_EQ(RegistryRead(kAppKey, "Value", &readBack, 4), 4u);
    EXPECT_EQ(readBack, value);
    struct stat info;
    EXPECT_EQ(stat((store + "Novaliths.reg").c_str(), &info), 0);
  }
  // The run with its own user folder left the configuration folder's value alone.
  unsetenv("VYRE_USER_DIR");
  int32_t configValue = 0;
  EXPECT_EQ(RegistryRead(kAppKey, "Value", &configValue, 4), 4u);
  EXPECT_EQ(configValue, 6);
  unsetenv("XDG_CONFIG_HOME");
  setenv("VYRE_USER_DIR", previousUser.c_str(), 1);
}

}  // namespace
