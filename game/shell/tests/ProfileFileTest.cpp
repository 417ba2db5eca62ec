/*
 * Checks the profile file format and where profile files live. A Profile filled by FillEveryField
 * must save to exactly the GoldenBob bytes and load back with every stored field. Refused tags,
 * cut files, unsafe stored or requested names, unwritable folders, unreadable files and random
 * damage must each give their stated outcome. Each test gets fresh folders from the ProfileFile
 * fixture, writes or damages bytes at bobPath_, loads them into a fresh Profile, then compares
 * fields, terminal lines or GemLines.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/foundation/DirList.h"
#include "game/shell/Profile.h"
#include "platform/Random.h"
#include "platform/tests/support/PathLooks.h"
#include "support/ShellTestSupport.h"

namespace {

using namespace shell_test;

// The file of FillEveryField's "Bob", field by field.
std::string GoldenBob() {
  // The tag and the name each end in a zero byte, so the fields start at byte 8. The name is
  // stored in lower case even though FillEveryField is given "Bob".
  std::string bytes("0.5\0bob\0", 8);
  // One row per mode, Challenge first and then Panic: nine words and a float, 40 bytes each, so
  // the two rows end at byte 88. The cut test reads score 11 and Panic level 29 from them.
  bytes += Words({11, 12, 13, 15, 16, 17, 18, 19, static_cast<uint32_t>(-20)}) + FloatWord(1.5f);
  bytes += Words({21, 22, 23, 25, 26, 27, 28, 29, static_cast<uint32_t>(-30)}) + FloatWord(2.5f);
  bytes += Words({31, 32});                  // best levels
  bytes += Words({33, 34, 35});              // excellence, skillful, masterful
  bytes += Words({36, 37, 38, 39, 40, 41});  // cascades .. rainbows
  // The achievement flags, with the first and last set and the rest zero. They start at byte 132,
  // and the cut test's "inside achieved" case lands 10 bytes into them.
  bytes += std::string("\1", 1) + std::string(26, '\0') + std::string("\1", 1);
  bytes += Words({42, 43});  // best scores
  bytes += Words({44});      // gems cleared
  bytes += Words({45, 46, 47, 48, 49, 50, 51, 52, 53, 54});
  bytes += Words({55, 56, 57, 58, 59});
  bytes += Words({60, 61, 62, 63, 64});
  // Rainbow colour, type and state take the last 12 bytes, from byte 252 to 263.
  bytes += Words({kGemGreen, kGemStar, 1});  // the rainbow run
  return bytes;
}

// The stored fields of two profiles are equal (discsCompleted is not stored).
void ExpectSameStoredFields(const Profile& a, const Profile& b) {
  EXPECT_STREQ(a.name.Chars(), b.name.Chars());
  for (int m = 0; m < kModeCount; ++m) {
    SCOPED_TRACE(m);
    const ModeStats& x = a.modes[m];
    const ModeStats& y = b.modes[m];
    EXPECT_EQ(x.score, y.score);
    EXPECT_EQ(x.pendingScore, y.pendingScore);
    EXPECT_EQ(x.discIndex, y.discIndex);
    EXPECT_EQ(x.parCompletions, y.parCompletions);
    EXPECT_EQ(x.totalStars, y.totalStars);
    EXPECT_EQ(x.constellationIndex, y.constellationIndex);
    EXPECT_EQ(x.constellationCount, y.constellationCount);
    EXPECT_EQ(x.level, y.level);
    EXPECT_EQ(x.gemsToNextLevel, y.gemsToNextLevel);
    EXPECT_EQ(x.timePlayed, y.timePlayed);
    EXPECT_EQ(a.bestLevel[m], b.bestLevel[m]);
    EXPECT_EQ(a.bestScore[m], b.bestScore[m]);
  }
  EXPECT_EQ(a.excellence, b.excellence);
  EXPECT_EQ(a.skillfulCascades, b.skillfulCascades);
  EXPECT_EQ(a.masterfulCascades, b.masterfulCascades);
  EXPECT_EQ(a.cascades, b.cascades);
  EXPECT_EQ(a.stars, b.stars);
  EXPECT_EQ(a.parStars, b.parStars);
  EXPECT_EQ(a.constellations, b.constellations);
  EXPECT_EQ(a.panicStars, b.panicStars);
  EXPECT_EQ(a.rainbows, b.rainbows);
  EXPECT_EQ(std::vector<uint8_t>(a.achieved, a.achieved + GameProfile::kAchievementCount),
            std::vector<uint8_t>(b.achieved, b.achieved + GameProfile::kAchievementCount));
  EXPECT_EQ(a.gemsCleared, b.gemsCleared);
  EXPECT_EQ(std::vector<uint32_t>(a.gemsByColour, a.gemsByColour + kGemColourCount),
            std::vector<uint32_t>(b.gemsByColour, b.gemsByColour + kGemColourCount));
  EXPECT_EQ(std::vector<uint32_t>(a.gemsByType, a.gemsByType + kGemTypeCount),
            std::vector<uint32_t>(b.gemsByType, b.gemsByType + kGemTypeCount));
  EXPECT_EQ(std::vector<uint32_t>(a.typeMatches, a.typeMatches + kGemTypeCount),
            std::vector<uint32_t>(b.typeMatches, b.typeMatches + kGemTypeCount));
  EXPECT_EQ(a.rainbow.colour, b.rainbow.colour);
  EXPECT_EQ(a.rainbow.type, b.rainbow.type);
  EXPECT_EQ(a.rainbow.state, b.rainbow.state);
}

// Each test gets fresh player folders. bobPath_ is bob's file in the user folder, where saves go
// and where most loads look.
class ProfileFile : public ::testing::Test {
 protected:
  PlayerFolders folders_;
  const std::string bobPath_ = folders_.User("Profiles/bob.profile");
};

TEST_F(ProfileFile, BobIsSavedAsTheGoldenFileAndLoadsBackWithEveryStoredField) {
  Profile bob;
  FillEveryField(bob, "Bob");
  ASSERT_TRUE(bob.Save());
  const std::string written = ReadBytes(bobPath_);
  // The 264 bytes are 8 for tag and name, plus 2×40 for the mode rows, plus 8, 12, 24, 28, 8, 4,
  // 40, 20, 20 and 12 for the blocks that follow.
  EXPECT_EQ(written.size(), 264u);
  EXPECT_EQ(written, GoldenBob());
  // Saved in the user folder only, never in the working directory.
  EXPECT_FALSE(platform::PathExists(folders_.Work("Profiles/bob.profile")));

  Profile loaded;
  // Set before the load to show that Load leaves fields the file does not hold as they were,
  // instead of zeroing them.
  loaded.modes[kModeChallenge].discsCompleted = 99;
  // Loading "Bob" finds the file that was saved as bob.profile.
  ASSERT_TRUE(loaded.Load("Bob"));
  ExpectSameStoredFields(loaded, bob);
  // Not stored: it keeps what the object held.
  EXPECT_EQ(loaded.modes[kModeChallenge].discsCompleted, 99u);
  EXPECT_EQ(loaded.modes[kModePanic].discsCompleted, 0u);
  EXPECT_TRUE(GemLines().empty());

  // The record a restart goes back to is the file's bytes, kept in memory.
  EXPECT_EQ(bob.Pack(), GoldenBob());
  Profile restored;
  restored.SetName("bob");
  // Unpack takes the same bytes that Pack gives, with no file involved.
  ASSERT_TRUE(restored.Unpack(bob.Pack()));
  ExpectSameStoredFields(restored, bob);
}

TEST_F(ProfileFile, OnlyTheExactVersionTagLoadsAndARefusalChangesNothing) {
  // Everything after the tag, starting with the name "bob" and its zero, so each case changes only
  // the tag.
  const std::string fields = GoldenBob().substr(4);
  // Only "0.5" followed by a zero byte loads. An older tag, a prefix before the tag, a newline in
  // place of the zero, the bare tag without its zero, and an empty file are all refused.
  struct Case {
    std::string bytes;
    bool loads;
  } cases[] = {
      {std::string("0.5\0", 4) + fields, true},
      {std::string("0.4\0", 4) + fields, false},
      {std::string("HB0.5\0", 6) + fields, false},
      {std::string("0.5\n", 4) + fields, false},
      {"0.5", false},
      {"", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.bytes.substr(0, 6)));
    WriteBytes(bobPath_, c.bytes);
    Profile profile;
    profile.SetName("keep");
    // A refusal must leave the name "keep" and stars 7 untouched, while a successful load sets
    // stars to bob's 37.
    profile.stars = 7;
    TerminalCapture terminal;
    EXPECT_EQ(profile.Load("bob"), c.loads);
    EXPECT_STREQ(profile.name.Chars(), c.loads ? "bob" : "keep");
    EXPECT_EQ(profile.stars, c.loads ? 37u : 7u);
    // A refusal is a warning: the player sees it on the terminal.
    const std::vector<std::string> lines = terminal.Lines();
    if (!c.loads) {
      ASSERT_EQ(lines.size(), 1u);
      EXPECT_EQ(lines[0], "Profile file " + bobPath_ + " refused : no version tag \"0.5\"");
    }
  }
}

TEST_F(ProfileFile, ACutFileLoadsAsFarAsItGoesAndSaysWhereItEnds) {
  const std::string golden = GoldenBob();
  constexpr size_t P = 8;  // the fields start after "0.5", "bob" and their zero bytes
  struct Case {
    const char* where;
    size_t length;
    // Expected afterwards, in a fresh profile with discsCompleted 5.
    uint32_t challengeScore, challengeParCompletions, challengeLevel, panicLevel;
    uint32_t rainbows, gemsCleared, typeMatchesStar;
    uint8_t firstAchieved;
    int rainbowColour;
  } cases[] = {
      // Past the cut the single values read 0 (level too) until the first
      // block fails; every later field keeps the fresh profile's value.
      {"inside the name", 6, 0, 0, 0, 0, 0, 0, 0, 0, kGemRed},
      {"inside the Challenge values", P + 14, 11, 0, 0, 0, 0, 0, 0, 0, kGemRed},
      {"inside achieved", P + 124 + 10, 11, 15, 19, 29, 41, 0, 0, 0, kGemRed},
      {"inside the rainbow", P + 250, 11, 15, 19, 29, 41, 44, 64, 1, kGemRed},
  };
  // A cut at P + 14 holds the first Challenge word, 11, whole but only 2 bytes of the next, so
  // score is 11 and every later single value reads 0. A cut at P + 134 gets through both mode rows
  // and the counters up to rainbows (41), so gemsCleared and the arrays after it keep the fresh
  // zeros.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.where);
    WriteBytes(bobPath_, golden.substr(0, c.length));
    // The cut is reported through the gem log, which is cleared first so the check sees only this
    // load's line.
    ClearGemLines();
    Profile profile;
    profile.modes[kModeChallenge].discsCompleted = 5;
    // A cut file still loads. Even when the cut falls inside the stored name, as at length 6, the
    // name is the one that was asked for.
    ASSERT_TRUE(profile.Load("bob"));
    EXPECT_STREQ(profile.name.Chars(), "bob");
    EXPECT_EQ(profile.modes[kModeChallenge].score, c.challengeScore);
    EXPECT_EQ(profile.modes[kModeChallenge].parCompletions, c.challengeParCompletions);
    EXPECT_EQ(profile.modes[kModeChallenge].level, c.challengeLevel);
    EXPECT_EQ(profile.modes[kModeChallenge].discsCompleted, 5u);
    EXPECT_EQ(profile.modes[kModePanic].level, c.panicLevel);
    EXPECT_EQ(profile.rainbows, c.rainbows);
    EXPECT_EQ(profile.gemsCleared, c.gemsCleared);
    EXPECT_EQ(profile.typeMatches[kGemStar], c.typeMatchesStar);
    EXPECT_EQ(profile.achieved[0], c.firstAchieved);
    EXPECT_EQ(profile.rainbow.colour, c.rainbowColour);
    EXPECT_EQ(GemLines(), std::vector<std::string>{"Profile file " + bobPath_ + " is cut short : it ends at byte " +
                                                   std::to_string(c.length)});
  }
}

TEST_F(ProfileFile, TheStoredNameNeverLeadsOutsideTheProfilesFolder) {
  // Everything after the stored name, so each case changes only the name's bytes.
  const std::string fields = GoldenBob().substr(8);
  struct Case {
    std::string stored;
    bool loads;
    const char* name;  // after the load
  } cases[] = {
      {std::string(256, 'a'), false, "keep"},
      {"../x", true, "bob"},
      {"", true, "bob"},
      {".hidden", true, "bob"},
      {"Bob", true, "bob"},
      {"Ann", true, "ann"},
  };
  // A safe stored name is kept in lower case, so "Ann" gives "ann". An empty, hidden or path-like
  // name falls back to the name asked for. A 256-byte name refuses the whole file, leaving "keep"
  // and the fresh stars of 0.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    WriteBytes(bobPath_, std::string("0.5\0", 4) + c.stored + std::string(1, '\0') + fields);
    Profile profile;
    profile.SetName("keep");
    EXPECT_EQ(profile.Load("bob"), c.loads);
    EXPECT_STREQ(profile.name.Chars(), c.name);
    // The fields after the name are read from their place whatever the name.
    EXPECT_EQ(profile.stars, c.loads ? 37u : 0u);
  }
  // Saving a profile whose stored name was unsafe writes its own file.
  WriteBytes(bobPath_, std::string("0.5\0../x\0", 9) + fields);
  // The stored "../x" becomes "bob" on load, so the save rewrites bob's file to exactly the golden
  // bytes and no x.profile appears outside the Profiles folder.
  Profile profile;
  ASSERT_TRUE(profile.Load("bob"));
  ASSERT_TRUE(profile.Save());
  EXPECT_FALSE(platform::PathExists(folders_.User("x.profile")));
  EXPECT_EQ(ReadBytes(bobPath_), GoldenBob());
}

TEST_F(ProfileFile, EmptyAndUnsafeNamesAreRefusedByEveryFileOperation) {
  // Each name is refused before any file is touched: empty, containing either path separator,
  // hidden, containing a control character, or 16 characters long, one more than the damage test
  // allows.
  for (const char* name : {"", "../x", "a/b", "a\\b", ".x", "tab\there", "sixteen-letters!"}) {
    SCOPED_TRACE(name);
    Profile profile;
    profile.name = name;
    EXPECT_FALSE(profile.Save());
    EXPECT_FALSE(profile.Delete());
    EXPECT_FALSE(profile.Load(name));
    EXPECT_FALSE(Profile::Exists(name));
  }
  EXPECT_FALSE(platform::PathExists(folders_.User("Profiles/.profile")));
  EXPECT_FALSE(platform::PathExists(folders_.User("x.profile")));
}

TEST_F(ProfileFile, SavesLandInTheUserFolderAndAWorkingDirectoryCopyStillLoads) {
  Profile bob;
  FillEveryField(bob, "bob");
  ASSERT_TRUE(bob.Save());
  // Exists ignores case here, since "Bob" finds the file that was saved under "bob".
  EXPECT_TRUE(Profile::Exists("Bob"));

  // A profile shipped beside the program, not yet in the user folder.
  std::string ann = GoldenBob();
  // Overwrites the three name bytes after the tag, giving bob's file with the name ann.
  ann.replace(4, 3, "ann");
  // Written only under the working directory, so the load below has to fall back to it.
  WriteBytes(folders_.Work("Profiles/ann.profile"), ann);
  EXPECT_TRUE(Profile::Exists("ann"));
  Profile loaded;
  ASSERT_TRUE(loaded.Load("ann"));
  EXPECT_STREQ(loaded.name.Chars(), "ann");
  EXPECT_EQ(loaded.stars, 37u);
  // Its next save goes to the user folder.
  ASSERT_TRUE(loaded.Save());
  EXPECT_EQ(ReadBytes(folders_.User("Profiles/ann.profile")), ann);

  EXPECT_TRUE(bob.Delete());
  EXPECT_FALSE(Profile::Exists("bob"));
  // The file is already gone, so a second Delete returns false.
  EXPECT_FALSE(bob.Delete());
}

TEST_F(ProfileFile, ASaveThatCannotWriteReturnsFalseAndLogsTheFile) {
  // A file where the folder should be: nothing can be written under it.
  WriteBytes(folders_.User("Profiles"), "not a folder");
  TerminalCapture terminal;
  Profile bob;
  bob.SetName("bob");
  // The reason gives the profile's path, the folder that could not be made, and the system's error
  // text for a path that already exists as a file.
  const std::string why = bobPath_ + " : cannot make the folder " + folders_.User("Profiles") + ": File exists";
  EXPECT_FALSE(bob.Save());
  EXPECT_EQ(GemLines(), std::vector<std::string>{"Failed to write profile file " + why});
  EXPECT_STREQ(bob.saveFailure.Chars(), why.c_str());
  // The player is told once, with the file and the reason.
  EXPECT_FALSE(bob.SaveReported());
  EXPECT_EQ(terminal.Lines(), std::vector<std::string>{"Failed to save profile bob : " + why});
  std::remove(folders_.User("Profiles").c_str());
  // Once the blocking file is removed, SaveReported succeeds and clears saveFailure.
  EXPECT_TRUE(bob.SaveReported());
  EXPECT_TRUE(bob.saveFailure.IsEmpty());
}

TEST_F(ProfileFile, AFileThatIsThereButCannotBeReadExistsAndDoesNotLoad) {
  // Each shape leaves something at the path that cannot be read as a file. Exists still reports
  // it, so the profile does not count as missing, yet Load fails and stars stays 7.
  for (const UnreadableShape& shape : UnreadableShapes()) {
    SCOPED_TRACE(shape.what);
    // Clears what the previous shape left, so MakeUnreadable starts from an empty path.
    std::filesystem::remove(bobPath_);
    MakeUnreadable(bobPath_, shape);
    TerminalCapture terminal;
    EXPECT_TRUE(Profile::Exists("bob"));
    Profile profile;
    profile.stars = 7;
    EXPECT_FALSE(profile.Load("bob"));
    EXPECT_EQ(profile.stars, 7u);
    EXPECT_EQ(terminal.Lines(),
              std::vector<std::string>{"Cannot read profile file " + bobPath_ + " : " + shape.ReasonAt(bobPath_)});
  }
  std::filesystem::remove(bobPath_);
  EXPECT_FALSE(Profile::Exists("bob"));
}

TEST_F(ProfileFile, DamagedCopiesOfTheGoldenFileLoadOrAreRefusedWithoutHarm) {
  const std::string golden = GoldenBob();
  // A fixed seed makes the 600 variants the same on every run, so any failure can be repeated.
  platform::SeedRandom(7);
  int loaded = 0;
  for (int variant = 0; variant < 600; ++variant) {
    std::string bytes = golden;
    // One of three kinds of damage: cut the file at a random byte, flip 1 to 4 random bits, or
    // insert a run of 1 to 300 copies of one random byte.
    const int damage = platform::NextRandom() % 3;
    const size_t at = static_cast<size_t>(platform::NextRandom()) % bytes.size();
    if (damage == 0) {
      // When at is 0 this leaves an empty file, which the version check refuses.
      bytes.resize(at);
    } else if (damage == 1) {
      for (int flips = 1 + platform::NextRandom() % 4; flips > 0; --flips) {
        bytes[static_cast<size_t>(platform::NextRandom()) % bytes.size()] ^=
            static_cast<char>(1 << (platform::NextRandom() % 8));
      }
    } else {
      bytes.insert(at, std::string(1 + platform::NextRandom() % 300, static_cast<char>(platform::NextRandom())));
    }
    WriteBytes(bobPath_, bytes);
    Profile profile;
    // A refused file is acceptable here. A loaded one must still have a name of at most 15
    // characters that does not start with a dot, a non-negative time played, and a rainbow colour
    // between 0 and 7.
    if (profile.Load("bob")) {
      ++loaded;
      // Whatever the file said, the name still names this file or a safe one.
      EXPECT_LE(profile.name.Length(), 15u);
      EXPECT_EQ(profile.name.Chars()[0] == '.', false);
      EXPECT_GE(profile.modes[0].timePlayed, 0.0f);
      EXPECT_TRUE(profile.rainbow.colour >= 0 && profile.rainbow.colour <= 7);
    }
  }
  // The sample covers both outcomes.
  EXPECT_GT(loaded, 100);
  EXPECT_LT(loaded, 600);
}

}  // namespace
