/*
 * Tests the high-score table: two tables of ten rows each, indexed by mode 0 and 1, are filled
 * with defaults, loaded from a file, changed by inserting results, and saved back. The file holds
 * 20 records, rank by rank with mode 0 before mode 1, and each record is a zero-ended name
 * followed by the score and star count. Load reports a FileState; handing that state to AddAndSave
 * decides whether a save may go over the file. The cases cover short files, damaged files moved
 * aside, unreadable files left alone, links, clamped results, failed saves and a file found only
 * in the working folder.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "game/shell/HighScoreTable.h"
#include "game/shell/Profile.h"
#include "platform/posix/userfolder/FileWrites.h"
#include "platform/tests/support/PathLooks.h"
#include "support/ShellTestSupport.h"

namespace {

using namespace shell_test;

// "name:score" per rank of one mode.
std::vector<std::string> Table(const HighScoreRows& rows, int mode) {
  // Gives one "name:score" string per rank, so the row ann with score 70 reads "ann:70"; stars are
  // not part of the text and are compared on their own.
  std::vector<std::string> text;
  for (const HighScoreEntry& row : rows[mode])
    text.push_back(std::string(row.name.Chars()) + ":" + std::to_string(row.score));
  return text;
}

class HighScores : public ::testing::Test {
 protected:
  // Every test starts from the default rows, and Load only overwrites the rows a file reaches.
  HighScores() { FillDefaultHighScores(rows_); }
  PlayerFolders folders_;
  HighScoreRows rows_;
  // Declared after folders_, so folders_ is built first and User() can be called for this
  // initialiser.
  const std::string filePath_ = folders_.User("00000000.dat");
};

TEST_F(HighScores, WithoutAFileTheDefaultsStayAndTheySaveAsTheDefaultFile) {
  HighScoreTable::Load(rows_);
  EXPECT_EQ(Table(rows_, 0), std::vector<std::string>(10, "Doh:0"));
  EXPECT_EQ(Table(rows_, 1), std::vector<std::string>(10, "Dur:0"));
  EXPECT_TRUE(GemLines().empty());

  ASSERT_TRUE(HighScoreTable::Save(rows_));
  std::string golden;
  // Each rank adds one mode 0 record and one mode 1 record of 12 bytes each, a 4-byte name with
  // zero end plus 8 zero bytes, so 10 ranks make 240 bytes.
  for (int rank = 0; rank < 10; ++rank) golden += std::string("Doh\0\0\0\0\0\0\0\0\0Dur\0\0\0\0\0\0\0\0\0", 24);
  EXPECT_EQ(ReadBytes(filePath_).size(), 240u);
  EXPECT_EQ(ReadBytes(filePath_), golden);
  EXPECT_FALSE(platform::PathExists(folders_.Work("00000000.dat")));
}

TEST_F(HighScores, SaveAndLoadKeepBothTablesRowForRow) {
  for (int mode = 0; mode < 2; ++mode) {
    for (int rank = 0; rank < 10; ++rank) {
      // Names and numbers vary by mode and rank, so a mixed-up row would show. Rank 0 gets score
      // 10000 and stars 0 in mode 0, and 10001 and 1 in mode 1.
      rows_[mode][rank].name = (std::string(mode == 0 ? "c" : "p") + std::to_string(rank)).c_str();
      rows_[mode][rank].score = 1000u * (10 - rank) + mode;
      rows_[mode][rank].stars = 3u * rank + mode;
    }
  }
  ASSERT_TRUE(HighScoreTable::Save(rows_));
  // Rank 0 of Challenge, then rank 0 of Panic.
  EXPECT_EQ(ReadBytes(filePath_).substr(0, 22),
            std::string("c0\0", 3) + Words({10000, 0}) + std::string("p0\0", 3) + Words({10001, 1}));
  HighScoreRows loaded;
  FillDefaultHighScores(loaded);
  HighScoreTable::Load(loaded);
  for (int mode = 0; mode < 2; ++mode) {
    EXPECT_EQ(Table(loaded, mode), Table(rows_, mode));
    for (int rank = 0; rank < 10; ++rank) EXPECT_EQ(loaded[mode][rank].stars, rows_[mode][rank].stars);
  }
}

TEST_F(HighScores, AResultEntersAtOrAboveTheLowestAndBelowEqualScores) {
  struct Case {
    uint32_t score;
    bool enters;
    int rank;  // where "bob" ends up
  } cases[] = {
      {10, true, 9},   // equal to the lowest: replaces it
      {9, false, -1},  // one less
      {50, true, 6},   // a tie stays below the row already there
      {1000, true, 0},
  };
  Profile bob;
  bob.SetName("bob");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.score);
    // The mode 1 scores run from 100 down to 10, ten apart, so each case below lands on a known
    // rank.
    for (int rank = 0; rank < 10; ++rank) {
      rows_[1][rank].name = ("r" + std::to_string(rank)).c_str();
      rows_[1][rank].score = 100u - 10u * rank;
    }
    HighScoreRows before;
    for (int rank = 0; rank < 10; ++rank) before[1][rank] = rows_[1][rank];
    // The file is removed before each case, so a result that does not enter can be shown to have
    // written nothing.
    std::remove(filePath_.c_str());
    EXPECT_EQ(HighScoreTable::AddAndSave(rows_, 1, c.score, 4),
              c.enters ? HighScoreOutcome::Saved : HighScoreOutcome::NotEntered);
    if (!c.enters) {
      EXPECT_EQ(Table(rows_, 1), Table(before, 1));
      EXPECT_FALSE(platform::PathExists(filePath_));
      continue;
    }
    EXPECT_STREQ(rows_[1][c.rank].name.Chars(), "bob");
    EXPECT_EQ(rows_[1][c.rank].score, c.score);
    EXPECT_EQ(rows_[1][c.rank].stars, 4u);
    // A score of 50 ties r5 at rank 5, so bob is expected at rank 6 and r5 must stay above it.
    if (c.score == 50) {
      EXPECT_STREQ(rows_[1][5].name.Chars(), "r5");
    }
    // The lowest row of before is gone.
    EXPECT_NE(Table(rows_, 1).back(), "r9:10");
    HighScoreRows loaded;
    FillDefaultHighScores(loaded);
    HighScoreTable::Load(loaded);
    EXPECT_EQ(Table(loaded, 1), Table(rows_, 1));
    EXPECT_EQ(Table(loaded, 0), std::vector<std::string>(10, "Doh:0"));
  }
}

TEST_F(HighScores, NothingEntersWithoutAProfileOrForAnUnknownMode) {
  // This call runs before any Profile exists and enters nothing; the later calls fail only on
  // their modes, 2 and -1, which lie outside the two tables.
  EXPECT_EQ(HighScoreTable::AddAndSave(rows_, 1, 500, 1), HighScoreOutcome::NotEntered);
  Profile bob;
  bob.SetName("bob");
  EXPECT_EQ(HighScoreTable::AddAndSave(rows_, 2, 500, 1), HighScoreOutcome::NotEntered);
  EXPECT_EQ(HighScoreTable::AddAndSave(rows_, -1, 500, 1), HighScoreOutcome::NotEntered);
  EXPECT_EQ(Table(rows_, 1), std::vector<std::string>(10, "Dur:0"));
  EXPECT_FALSE(platform::PathExists(filePath_));
}

TEST_F(HighScores, InsertSortsDescendingAndNeverSwapsEqualScores) {
  const char* names[] = {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j"};
  // Equal scores appear in several places, so the order has to be stable: d comes before i on 9
  // because d was at rank 3 and i at rank 8, and a, c, h keep their order on 5.
  const uint32_t scores[] = {5, 7, 5, 9, 0, 7, 1, 5, 9, 2};
  for (int rank = 0; rank < 10; ++rank) {
    rows_[0][rank].name = names[rank];
    rows_[0][rank].score = scores[rank];
  }
  HighScoreTable::Insert(rows_, 0);
  EXPECT_EQ(Table(rows_, 0),
            (std::vector<std::string>{"d:9", "i:9", "b:7", "f:7", "a:5", "c:5", "h:5", "j:2", "g:1", "e:0"}));
}

TEST_F(HighScores, AShortOrEndlessFileFillsOnlyTheRowsItReaches) {
  struct Case {
    const char* what;
    std::string bytes;
    std::vector<std::string> challenge;  // ranks 0 and 1
    std::vector<std::string> panic;      // rank 0
    // The expected log line, with %s replaced by the file path before it is compared.
    const char* line;
  } cases[] = {
      {"cut inside a score",
       std::string("ann\0", 4) + Words({70, 1}) + std::string("bo\0\x05\x01", 5),
       {"ann:70", "Doh:0"},
       {"bo:0"},
       "High-score file %s is cut short in record 1"},
      {"cut inside a name",
       std::string("ann\0", 4) + Words({70, 1}) + "bo",
       {"ann:70", "Doh:0"},
       {"bo:0"},
       "High-score file %s is cut short in record 1"},
      {"a whole record, then nothing",
       std::string("ann\0", 4) + Words({70, 1}),
       {"ann:70", "Doh:0"},
       {"Dur:0"},
       "High-score file %s is cut short : it holds 1 of 20 records"},
      {"a line feed ends a name",
       std::string("ann\n", 4) + Words({70, 1}),
       {"ann:70", "Doh:0"},
       {"Dur:0"},
       "High-score file %s is cut short : it holds 1 of 20 records"},
      {"empty", "", {"Doh:0", "Doh:0"}, {"Dur:0"}, "High-score file %s is cut short : it holds 0 of 20 records"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteBytes(filePath_, c.bytes);
    FillDefaultHighScores(rows_);
    ClearGemLines();
    HighScoreTable::Load(rows_);
    EXPECT_EQ(Table(rows_, 0)[0], c.challenge[0]);
    EXPECT_EQ(Table(rows_, 0)[1], c.challenge[1]);
    EXPECT_EQ(Table(rows_, 1)[0], c.panic[0]);
    std::string line = c.line;
    line.replace(line.find("%s"), 2, filePath_);
    EXPECT_EQ(GemLines(), std::vector<std::string>{line});
  }
}

// Records no game writes would be shown, and saved back, for good: the
// whole file is refused, its bytes kept aside (never over an earlier copy),
// and the tables start from their defaults, saved at once in its place with
// whom it let in (a private file stays private).
TEST_F(HighScores, ADamagedFileIsMovedAsideAndTheTablesStartAfresh) {
  const std::string good = std::string("ann\0", 4) + Words({70, 1});
  struct Case {
    const char* what;
    std::string bytes;
    const char* fault;
    mode_t mode;
  } cases[] = {
      {"a control byte in a name", good + std::string("b\x01o\0", 4) + Words({5, 1}), "record 1 : its name is not text",
       0600},
      {"an unreachable score", good + std::string("bo\0", 3) + Words({4052733499u, 1}),
       "record 1 : its score is more than a game can reach", 0640},
      {"an unreachable star count", good + std::string("bo\0", 3) + Words({5, 1000}),
       "record 1 : its star count is more than a game can reach", 0644},
      {"a name longer than a profile's", std::string(16, 'x') + std::string("\0", 1) + Words({5, 1}),
       "record 0 : its name is longer than a profile name", 0600},
      {"no zero byte at all", std::string(100000, 'x'), "record 0 : its name is longer than a profile name", 0644},
  };
  // Counts the damaged copies already made, so the first aside is ".damaged", the second
  // ".damaged.1", the third ".damaged.2" and so on; no copy ever replaces an earlier one.
  int moved = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteBytes(filePath_, c.bytes);
    // Each case gives the damaged file its own permission bits, and the freshly saved file must
    // carry the same bits.
    std::filesystem::permissions(filePath_, static_cast<std::filesystem::perms>(c.mode));
    FillDefaultHighScores(rows_);
    TerminalCapture terminal;
    // A damaged file loads as Missing, and the default rows stay untouched.
    EXPECT_EQ(HighScoreTable::Load(rows_), HighScoreTable::FileState::Missing);
    EXPECT_EQ(Table(rows_, 0), std::vector<std::string>(10, "Doh:0"));
    EXPECT_EQ(Table(rows_, 1), std::vector<std::string>(10, "Dur:0"));
    const std::string aside = filePath_ + ".damaged" + (moved > 0 ? "." + std::to_string(moved) : "");
    ++moved;
    EXPECT_EQ(ReadBytes(aside), c.bytes);
    EXPECT_TRUE(terminal.Says({filePath_ + " is damaged (" + c.fault + ")", "moved aside to " + aside}));
    EXPECT_EQ(static_cast<mode_t>(std::filesystem::status(filePath_).permissions()), c.mode);
    HighScoreRows fresh;
    FillDefaultHighScores(fresh);
    // The score is changed first, so only a saved default table would turn it back to "Dur:0" on a
    // successful Load.
    fresh[1][0].score = 1;
    EXPECT_EQ(HighScoreTable::Load(fresh), HighScoreTable::FileState::Read);
    EXPECT_EQ(Table(fresh, 1), std::vector<std::string>(10, "Dur:0")) << "the fresh tables were saved";
  }
  EXPECT_EQ(ReadBytes(filePath_ + ".damaged"), cases[0].bytes) << "the first copy is kept";

  Profile bob;
  bob.SetName("bob");
  // After the damaged files the table takes new results as usual; bob's 900 must come back first
  // in mode 1.
  EXPECT_EQ(HighScoreTable::AddAndSave(rows_, 1, 900, 2), HighScoreOutcome::Saved);
  HighScoreRows loaded;
  FillDefaultHighScores(loaded);
  EXPECT_EQ(HighScoreTable::Load(loaded), HighScoreTable::FileState::Read);
  EXPECT_EQ(Table(loaded, 1)[0], "bob:900");
}

// A damaged file whose fresh tables cannot be saved in its place (a full
// disk) keeps its name: each start finds it damaged again and says that
// the fresh tables were not saved, never that they start afresh in its
// place; once a save succeeds, the tables start afresh there.
TEST_F(HighScores, ADamagedFileWhoseFreshTablesCannotBeSavedIsToldSo) {
  const std::string damaged = std::string("b\x01o\0", 4) + Words({5, 1});
  WriteBytes(filePath_, damaged);
  const std::string aside = filePath_ + ".damaged";
  // Every write fails with ENOSPC, so the fresh tables cannot be saved over the damaged file.
  const platform::FileAnswers full = {.writeBytes = [](int, const void*, size_t) -> ssize_t {
    errno = ENOSPC;
    return -1;
  }};
  platform::SetFileAnswers(&full);
  // Two loads in a row must both find the file damaged, say the bytes are kept but the fresh
  // tables were not saved, and leave the file's own bytes in place.
  for (int start = 0; start < 2; ++start) {
    SCOPED_TRACE(start);
    TerminalCapture terminal;
    EXPECT_EQ(HighScoreTable::Load(rows_), HighScoreTable::FileState::Missing);
    EXPECT_TRUE(terminal.Says({filePath_ + " is damaged (record 0 : its name is not text)",
                               "its bytes are kept at " + aside + ", but the fresh tables could not be saved"}));
    EXPECT_FALSE(terminal.Says({"afresh"}));
    EXPECT_EQ(ReadBytes(filePath_), damaged);
  }
  // Writes are restored, so this Load saves the fresh tables. It reuses the same aside name, and
  // no ".1" copy may appear.
  platform::SetFileAnswers(nullptr);
  TerminalCapture terminal;
  EXPECT_EQ(HighScoreTable::Load(rows_), HighScoreTable::FileState::Missing);
  EXPECT_TRUE(terminal.Says({"moved aside to " + aside, "the tables start afresh"}));
  EXPECT_EQ(ReadBytes(aside), damaged);
  EXPECT_FALSE(platform::PathExists(aside + ".1")) << "the bytes kept twice";
}

// A high-score file kept through a link (on another disk, say) keeps its
// link when it is damaged: the damaged bytes are kept beside the file it
// leads to, and the fresh tables replace that file through the link.
TEST_F(HighScores, ADamagedFileThatIsALinkKeepsItsLinkAndItsBytes) {
  const std::string damaged = std::string("b\x01o\0", 4) + Words({5, 1});
  // The real file lives in a disk folder under scratch, and the user folder only holds a relative
  // link to it.
  WriteBytes(folders_.scratch / "disk/00000000.dat", damaged);
  ASSERT_TRUE(platform::MakeFolder(folders_.userFolder));
  std::filesystem::create_symlink("../disk/00000000.dat", filePath_);
  // The resolved target path, which the messages and the aside copy are expected to use instead of
  // the link's path.
  const std::string file = std::filesystem::canonical(folders_.scratch / "disk/00000000.dat");
  TerminalCapture terminal;
  EXPECT_EQ(HighScoreTable::Load(rows_), HighScoreTable::FileState::Missing);
  EXPECT_EQ(Table(rows_, 1), std::vector<std::string>(10, "Dur:0"));
  EXPECT_TRUE(terminal.Says(
      {filePath_ + " is damaged (record 0 : its name is not text)", "moved aside to " + file + ".damaged"}));
  EXPECT_EQ(ReadBytes(file + ".damaged"), damaged);
  EXPECT_EQ(std::filesystem::read_symlink(filePath_), "../disk/00000000.dat");
  // Nothing may be put aside next to the link itself.
  EXPECT_FALSE(platform::PathExists(filePath_ + ".damaged"));
  HighScoreRows fresh;
  FillDefaultHighScores(fresh);
  // Reading Read through the link shows the fresh tables were written to the target.
  EXPECT_EQ(HighScoreTable::Load(fresh), HighScoreTable::FileState::Read) << "saved afresh through the link";

  Profile bob;
  bob.SetName("bob");
  EXPECT_EQ(HighScoreTable::AddAndSave(rows_, 1, 900, 2), HighScoreOutcome::Saved);
  // A later save through AddAndSave must also keep the link and the aside copy as they were.
  EXPECT_EQ(std::filesystem::read_symlink(filePath_), "../disk/00000000.dat");
  EXPECT_EQ(ReadBytes(file + ".damaged"), damaged);
  HighScoreRows loaded;
  FillDefaultHighScores(loaded);
  EXPECT_EQ(HighScoreTable::Load(loaded), HighScoreTable::FileState::Read);
  EXPECT_EQ(Table(loaded, 1)[0], "bob:900");
}

// A result past what a row holds enters as that most, so the file it is
// saved in loads again.
TEST_F(HighScores, AResultPastWhatARowHoldsEntersAsThatMost) {
  Profile bob;
  bob.SetName("bob");
  // Both numbers are larger than a row may hold; they must be stored as kMaxScore and kMaxStars,
  // since a file with the larger values would be refused as damaged on load.
  EXPECT_EQ(HighScoreTable::AddAndSave(rows_, 1, 4052733499u, 5000), HighScoreOutcome::Saved);
  HighScoreRows loaded;
  FillDefaultHighScores(loaded);
  EXPECT_EQ(HighScoreTable::Load(loaded), HighScoreTable::FileState::Read);
  EXPECT_EQ(loaded[1][0].score, HighScoreTable::kMaxScore);
  EXPECT_EQ(loaded[1][0].stars, HighScoreTable::kMaxStars);
}

// For every unreadable shape, Load reports Kept and names the file with its reason. AddAndSave,
// told the file was Kept, reports NotSaved and leaves the file's kind and everything beside it as
// they were.
TEST_F(HighScores, AFileThatCannotBeReadIsKeptAndNeverSavedOver) {
  for (const UnreadableShape& shape : UnreadableShapes()) {
    SCOPED_TRACE(shape.what);
    std::filesystem::remove(filePath_);
    MakeUnreadable(filePath_, shape);
    TerminalCapture terminal;
    EXPECT_EQ(HighScoreTable::Load(rows_), HighScoreTable::FileState::Kept);
    EXPECT_TRUE(terminal.Says({"Cannot read high-score file " + filePath_, shape.ReasonAt(filePath_)}));
    Profile bob;
    bob.SetName("bob");
    const std::string kind = KindAt(filePath_);
    EXPECT_EQ(HighScoreTable::AddAndSave(rows_, 1, 500, 1, HighScoreTable::FileState::Kept),
              HighScoreOutcome::NotSaved);
    EXPECT_EQ(KindAt(filePath_), kind);
    EXPECT_FALSE(platform::PathExists(filePath_ + ".damaged"));
  }
}

TEST_F(HighScores, AFailedSaveTellsTheFileAndTheReason) {
  // A file where the user folder should be: nothing can be written in it.
  WriteBytes(folders_.userFolder, "not a folder");
  TerminalCapture terminal;
  EXPECT_FALSE(HighScoreTable::Save(rows_));
  // Exactly one line is expected, naming the file path and the reason.
  EXPECT_EQ(terminal.Lines(),
            std::vector<std::string>{"Failed to save the high scores to " + filePath_ + " : cannot make the folder " +
                                     folders_.userFolder + ": File exists"});
  Profile bob;
  bob.SetName("bob");
  EXPECT_EQ(HighScoreTable::AddAndSave(rows_, 1, 500, 1), HighScoreOutcome::NotSaved);
}

TEST_F(HighScores, AFileOnlyInTheWorkingDirectoryStillLoads) {
  std::string bytes;
  // Twenty records named "w" with scores 20 down to 1. Record r goes to mode r % 2 at rank r / 2,
  // so record 0 is mode 0 rank 0 with 20, and record 19 is mode 1 rank 9 with 1.
  for (int record = 0; record < 20; ++record) bytes += std::string("w\0", 2) + Words({20u - record, 0});
  WriteBytes(folders_.Work("00000000.dat"), bytes);
  HighScoreTable::Load(rows_);
  EXPECT_EQ(Table(rows_, 0)[0], "w:20");
  EXPECT_EQ(Table(rows_, 1)[9], "w:1");
}

}  // namespace
