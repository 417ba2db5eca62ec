/*
 * Sets up and tears down what the shell's tests run in: a scratch user folder named through the
 * environment and a working folder made current, both put back in reverse by the destructor. It
 * also reads and writes raw file bytes, encodes little-endian words, fills profiles and high score
 * rows with known values, and builds names that exist but cannot be read. TerminalCapture swaps
 * standard error for an in-memory file in its constructor, reads that file back without moving its
 * offset, and in its destructor restores the real stream and replays what it caught.
 */
#include "ShellTestSupport.h"

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "engine/foundation/Log.h"
#include "engine/foundation/tests/support/LogLines.h"
#include "platform/FileSystem.h"
#include "platform/tests/support/WithPlace.h"

namespace shell_test {

PlayerFolders::PlayerFolders() {
  // Only the work folder is made below; the user folder path is named but left absent.
  userFolder = scratch / "user";
  workFolder = scratch / "work";
  platform::MakeFolder(workFolder);
  previousDirectory_ = platform::CurrentDirectory();
  // An unset variable and an empty one are told apart, so the destructor can unset rather than set
  // it to an empty text.
  const char* previous = std::getenv("VYRE_USER_DIR");
  hadUserFolder_ = previous != nullptr;
  if (hadUserFolder_) previousUserFolder_ = previous;
  setenv("VYRE_USER_DIR", userFolder.c_str(), 1);
  // A failed chdir is only printed; the test then runs in the directory it started in.
  if (chdir(workFolder.c_str()) != 0) std::perror("chdir");
  EnableTestLogChannels();
  ClearLogLines(kLogGEM);
}

PlayerFolders::~PlayerFolders() {
  if (chdir(previousDirectory_.c_str()) != 0) std::perror("chdir");
  if (hadUserFolder_) {
    setenv("VYRE_USER_DIR", previousUserFolder_.c_str(), 1);
  } else {
    unsetenv("VYRE_USER_DIR");
  }
}

std::string ReadBytes(const std::string& path) {
  // A file that cannot be opened leaves the stream with nothing to copy, so the returned text is
  // empty.
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

void WriteBytes(const std::string& path, const std::string& bytes) {
  platform::MakeParentFolders(path);
  // Truncating means a shorter text fully replaces a longer file; binary mode writes the bytes
  // unchanged.
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string Words(std::initializer_list<uint32_t> values) {
  std::string bytes;
  for (uint32_t value : values) {
    // Low byte first: Words({0x01020304}) gives the bytes 04 03 02 01.
    for (int shift = 0; shift < 32; shift += 8) bytes.push_back(static_cast<char>((value >> shift) & 0xFF));
  }
  return bytes;
}

std::string FloatWord(float value) {
  uint32_t bits = 0;
  // memcpy takes the float's bit pattern without a cast through pointers; 1.0f is 0x3F800000, so
  // the bytes are 00 00 80 3F.
  std::memcpy(&bits, &value, sizeof bits);
  return Words({bits});
}

void FillEveryField(Profile& profile, const char* name) {
  profile.SetName(name);
  for (int m = 0; m < kModeCount; ++m) {
    ModeStats& stats = profile.modes[m];
    // Each mode gets its own run of ten: mode 0 holds 11 to 19 and gemsToNextLevel -20, mode 1
    // holds 21 to 29 and -30; timePlayed is 1.5 for mode 0, 2.5 for mode 1.
    const uint32_t base = 11 + 10 * m;
    stats.score = base;
    stats.pendingScore = base + 1;
    stats.discIndex = base + 2;
    stats.discsCompleted = base + 3;  // never stored
    stats.parCompletions = base + 4;
    stats.totalStars = base + 5;
    stats.constellationIndex = base + 6;
    stats.constellationCount = base + 7;
    stats.level = base + 8;
    stats.gemsToNextLevel = -static_cast<int32_t>(base + 9);
    stats.timePlayed = 1.5f + m;
  }
  profile.bestLevel[0] = 31;
  profile.bestLevel[1] = 32;
  profile.excellence = 33;
  profile.skillfulCascades = 34;
  profile.masterfulCascades = 35;
  profile.cascades = 36;
  profile.stars = 37;
  profile.parStars = 38;
  profile.constellations = 39;
  profile.panicStars = 40;
  profile.rainbows = 41;
  profile.achieved[0] = 1;
  profile.achieved[27] = 1;
  profile.bestScore[0] = 42;
  profile.bestScore[1] = 43;
  profile.gemsCleared = 44;
  for (int i = 0; i < kGemColourCount; ++i) profile.gemsByColour[i] = 45 + i;
  for (int i = 0; i < kGemTypeCount; ++i) profile.gemsByType[i] = 55 + i;
  for (int i = 0; i < kGemTypeCount; ++i) profile.typeMatches[i] = 60 + i;
  profile.rainbow.colour = kGemGreen;
  profile.rainbow.type = kGemStar;
  profile.rainbow.state = GemState::Settled;
}

void FillDefaultHighScores(HighScoreRows& rows) {
  for (int mode = 0; mode < kHighScoreTables; ++mode) {
    for (HighScoreEntry& row : rows[mode]) {
      // Table 0 gets "Doh"; every other table gets "Dur".
      row.name = mode == 0 ? "Doh" : "Dur";
      row.score = 0;
      row.stars = 0;
    }
  }
}

std::vector<std::string> GemLines() { return LogLinesOf(kLogGEM); }

void ClearGemLines() { ClearLogLines(kLogGEM); }

TerminalCapture::TerminalCapture() {
  // A memory-backed file stands in for the terminal; MFD_CLOEXEC keeps it out of programs started
  // by exec.
  file_ = memfd_create("terminal", MFD_CLOEXEC);
  terminal_ = dup(STDERR_FILENO);
  // After dup2, descriptor 2 and file_ share one open file, so every write to standard error lands
  // in it. A failure is only reported, and that report goes to whatever standard error is then.
  if (file_ < 0 || terminal_ < 0 || dup2(file_, STDERR_FILENO) < 0) std::perror("terminal capture");
}

TerminalCapture::~TerminalCapture() {
  if (terminal_ >= 0) {
    // The real stream comes back first, so the replay below reaches the terminal and not the
    // memory file.
    dup2(terminal_, STDERR_FILENO);
    close(terminal_);
  }
  // The replay covers everything caught, including lines hidden by Clear.
  const std::string shown = Written();
  if (!shown.empty() && write(STDERR_FILENO, shown.data(), shown.size()) < 0) std::perror("terminal capture");
  if (file_ >= 0) close(file_);
}

std::string TerminalCapture::Written() const {
  std::string bytes;
  char piece[4096];
  for (off_t at = 0;;) {
    // pread reads at an explicit offset. The shared file offset sits at the end after the writes
    // through descriptor 2, so a plain read would return nothing and would also move it.
    const ssize_t got = pread(file_, piece, sizeof piece, at);
    if (got <= 0) break;
    bytes.append(piece, static_cast<size_t>(got));
    at += got;
  }
  return bytes;
}

std::vector<std::string> TerminalCapture::Lines() const {
  const std::string written = Written();
  std::vector<std::string> lines;
  // Only text ending in '\n' counts as a line: with "a\nb" written, Lines gives just "a".
  for (size_t start = clearedAt_, end; (end = written.find('\n', start)) != std::string::npos; start = end + 1) {
    lines.push_back(written.substr(start, end - start));
  }
  return lines;
}

// The caught bytes stay in the file; later Lines calls start at this offset, and the destructor
// still replays them all.
void TerminalCapture::Clear() { clearedAt_ = Written().size(); }

bool TerminalCapture::Says(std::initializer_list<std::string> texts) const {
  for (const std::string& line : Lines()) {
    bool all = true;
    // Every text must be in the same line; with an empty list, any line at all matches.
    for (const std::string& text : texts) all = all && line.find(text) != std::string::npos;
    if (all) return true;
  }
  return false;
}

const std::vector<UnreadableShape>& UnreadableShapes() {
  static const std::vector<UnreadableShape> shapes = {
      {"a folder", "Is a directory"},
      {"a FIFO", "not a regular file"},
      {"a link that leads to itself", "@ is a link to @, which leads through too many links"},
  };
  return shapes;
}

std::string UnreadableShape::ReasonAt(const std::string& path) const { return platform::WithPlace(reason, path); }

void MakeUnreadable(const std::string& path, const UnreadableShape& shape) {
  platform::MakeParentFolders(path);
  const std::string what = shape.what;
  bool made = false;
  // The shape is chosen by its text, so a shape not in the list makes nothing and prints an error.
  if (what == "a folder") made = platform::MakeFolder(path);
  if (what == "a FIFO") made = mkfifo(path.c_str(), 0644) == 0;
  // A link naming its own path loops when followed, so opening it fails instead of reaching a
  // file.
  if (what == "a link that leads to itself") made = symlink(path.c_str(), path.c_str()) == 0;
  if (!made) std::perror(path.c_str());
}

std::string KindAt(const std::string& path) {
  struct stat info;
  // lstat does not follow links, so the self-referencing link reports "link". Any lstat failure,
  // not only absence, reports "nothing".
  if (lstat(path.c_str(), &info) != 0) return "nothing";
  if (S_ISDIR(info.st_mode)) return "folder";
  if (S_ISFIFO(info.st_mode)) return "fifo";
  if (S_ISLNK(info.st_mode)) return "link";
  // Anything not matched above, such as a socket or device, counts as "file".
  return "file";
}

}  // namespace shell_test
