/*
 * Checks File and FileText against real files in a scratch folder. The tests cover logging of
 * opens on the ARC channel, refusal of anything that is not a regular file, the flag word across
 * opens and closes, and binary and text encodings. They also cover operations done in the wrong
 * mode, line splitting, and block reads with saved positions.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/foundation/File.h"
#include "engine/foundation/Log.h"
#include "engine/foundation/Matrix4.h"
#include "engine/foundation/Quaternion.h"
#include "engine/foundation/Vector3.h"
#include "platform/tests/support/FifoWatch.h"
#include "platform/tests/support/PathLooks.h"
#include "support/LogLines.h"
#include "support/ScratchWorkingFolder.h"

namespace {

using testing_support::ReadAll;
using testing_support::ScratchWorkingFolder;
using testing_support::WriteAll;

class FileTest : public ::testing::Test {
 protected:
  // Every test works on relative paths, so a test stops here if its scratch folder is not ready.
  void SetUp() override { ASSERT_TRUE(folder_.Ok()); }
  ScratchWorkingFolder folder_{"vyre-file"};
  FreshLog log_;
};

TEST_F(FileTest, OpensAreLoggedOnTheArchiveChannelWithBackslashedNames) {
  ASSERT_TRUE(platform::MakeFolder("Data"));
  WriteAll("Data/a.txt", "text");
  File file(0);
  // The disk holds "Data/a.txt", so the match ignores case, yet the stored name keeps the caller's
  // spelling with a backslash separator.
  file.OpenRead("data/A.TXT");  // found on disk ignoring case
  EXPECT_TRUE(file.IsOpen());
  EXPECT_STREQ(file.GetName().Chars(), "data\\A.TXT");
  // The channel did not exist yet: the line is dropped.
  EXPECT_FALSE(LogContains(kLogMain, "Read"));

  // From here on the ARC channel exists, so each open below logs one line, whether it succeeds or
  // fails.
  GetLogChannel(kLogARC);
  file.OpenRead("Data/a.txt");
  file.OpenRead("Data/missing.txt");
  file.OpenWrite("Data/out.bin");
  file.OpenWrite("NoFolder/out.bin");
  file.OpenAppend("NoFolder/out.bin");
  EXPECT_EQ(LogLinesOf(kLogARC),
            (std::vector<std::string>{"Read Data\\a.txt ... OK", "Read Data\\missing.txt ... ERROR!",
                                      "Write Data\\out.bin ... OK", "Write NoFolder\\out.bin ... ERROR!",
                                      "Append NoFolder\\out.bin ... ERROR!"}));
}

// A FIFO, a device or a folder where a file is expected: every open fails
// at once and is logged like a missing file, and the file stays as it was.
TEST_F(FileTest, WhatIsNoRegularFileNeverOpensAndIsNeverWaitedOn) {
  ASSERT_TRUE(platform::MakeFolder("Folder.png"));
  // A link to a device, a FIFO and a folder each stand where a regular file is expected.
  ASSERT_EQ(symlink("/dev/zero", "Device.png"), 0);
  platform::FifoWatch fifo({folder_ / "Pipe.png"});
  ASSERT_TRUE(fifo.Made());
  GetLogChannel(kLogARC);
  for (const char* name : {"Pipe.png", "Device.png", "Folder.png"}) {
    SCOPED_TRACE(name);
    File file(0);
    // The failed open sets kClosed, kOpenFailed and kRead, and never kOpen.
    EXPECT_EQ(file.OpenRead(name), File::kClosed | File::kOpenFailed | File::kRead);
    EXPECT_FALSE(file.OpenWrite(name) & File::kOpen);
    EXPECT_FALSE(file.OpenAppend(name) & File::kOpen);
    // One read line and one write line per name show each attempt was logged once.
    EXPECT_EQ(CountLogLines(kLogARC, std::string("Read ") + name + " ... ERROR!"), 1);
    EXPECT_EQ(CountLogLines(kLogARC, std::string("Write ") + name + " ... ERROR!"), 1);
  }
  // No open blocked waiting on the FIFO.
  EXPECT_FALSE(fifo.Waited());
  // The failed write and append left the folder in place.
  EXPECT_TRUE(platform::IsFolder("Folder.png"));
  // The open keeps why it failed, and the name as the disk spells it where
  // something stands under it.
  struct Case {
    const char* name;
    const char* failure;
    const char* nameOnDisk;
  } cases[] = {
      {"pipe.PNG", "not a regular file", "Pipe.png"},
      {"folder.png", "Is a directory", "Folder.png"},
      {"Missing.png", "No such file or directory", ""},
  };
  // One FileText is reused, so each open replaces the failure text and disk name left by the one
  // before.
  FileText text;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    text.OpenRead(c.name);
    EXPECT_STREQ(text.GetOpenFailure().Chars(), c.failure);
    EXPECT_STREQ(text.GetNameOnDisk().Chars(), c.nameOnDisk);
    EXPECT_STREQ(text.GetName().Chars(), c.name);
  }
}

TEST_F(FileTest, FlagWordFollowsOpensAndCloses) {
  WriteAll("in.txt", "1");
  File file(File::kTerminatedStrings);
  EXPECT_EQ(file.OpenRead("in.txt"), File::kOpen | File::kRead | File::kTerminatedStrings);
  EXPECT_EQ(file.Close(), File::kClosed | File::kRead | File::kTerminatedStrings);
  EXPECT_EQ(file.OpenRead("missing"), File::kClosed | File::kOpenFailed | File::kRead | File::kTerminatedStrings);
  // The failed-open bit stays; the other mode bits go.
  EXPECT_EQ(file.OpenWrite("out.txt"), File::kOpen | File::kOpenFailed | File::kWrite | File::kTerminatedStrings);
  EXPECT_EQ(file.OpenAppend("out.txt"), File::kOpen | File::kOpenFailed | File::kAppend | File::kTerminatedStrings);
  FileText text;
  // FileText carries kText and not kTerminatedStrings.
  EXPECT_EQ(text.OpenRead("in.txt"), File::kOpen | File::kRead | File::kText);
}

TEST_F(FileTest, BinaryValuesRoundTripAsLittleEndianBytes) {
  Vector3 v;
  v.x = 1.0f;
  v.y = -2.0f;
  v.z = 0.5f;
  Quaternion q;
  q.x = 0.1f;
  q.y = 0.2f;
  q.z = 0.3f;
  q.w = 0.9f;
  Matrix4 m;
  for (int i = 0; i < 16; ++i) m.m[i] = static_cast<float>(i) * 1.5f;
  {
    File out(0);
    out.OpenWrite("values.bin");
    out.WriteInt(-2).WriteFloat(1.5f).WriteDouble(2.25).WriteS8(-3).WriteS16(-300);
    out.WriteFloat3(v).WriteFloat4(q).WriteMatrix(m);
  }
  const std::string bytes = ReadAll("values.bin");
  // 111 bytes: the float3 takes 12, the float4 16 and the matrix 64.
  ASSERT_EQ(bytes.size(), 4u + 4 + 8 + 1 + 2 + 12 + 16 + 64);
  // The int and the float come first, each with its lowest byte first.
  EXPECT_EQ(bytes.substr(0, 8), std::string("\xFE\xFF\xFF\xFF\x00\x00\xC0\x3F", 8));

  File in(0);
  in.OpenRead("values.bin");
  int32_t i32 = 0;
  float f = 0;
  double d = 0;
  int8_t s8 = 0;
  int16_t s16 = 0;
  Vector3 v2;
  Quaternion q2;
  Matrix4 m2;
  in.ReadInt(i32).ReadFloat(f).ReadDouble(d).ReadS8(s8).ReadS16(s16).ReadFloat3(v2).ReadFloat4(q2).ReadMatrix(m2);
  EXPECT_EQ(i32, -2);
  EXPECT_EQ(f, 1.5f);
  EXPECT_EQ(d, 2.25);
  EXPECT_EQ(s8, -3);
  EXPECT_EQ(s16, -300);
  EXPECT_EQ(v2.y, -2.0f);
  EXPECT_EQ(q2.w, 0.9f);
  EXPECT_EQ(0, std::memcmp(m.m, m2.m, sizeof m.m));
  // At the end: a read that cannot complete gives 0.
  int32_t past = 77;
  // A binary read that cannot complete writes 0 into its target instead of leaving it as it was.
  in.ReadInt(past);
  EXPECT_EQ(past, 0);
  EXPECT_EQ(in.ReadInt(), 0);
  EXPECT_TRUE(in.IsEOF());
}

TEST_F(FileTest, TextValuesAreDecimalWithoutSeparators) {
  {
    FileText out;
    out.OpenWrite("values.txt");
    // Text values carry no separators of their own, so the spaces are written explicitly.
    out.WriteFloat(1.5f).WriteString(" ").WriteInt(42).WriteString(" ").WriteDouble(0.25);
  }
  EXPECT_EQ(ReadAll("values.txt"), "1.5 42 0.25");
  FileText in;
  in.OpenRead("values.txt");
  float f = 0;
  uint8_t u8 = 0;
  double d = 0;
  // ReadU8 parses the decimal "42" into one byte.
  in.ReadFloat(f).ReadU8(u8).ReadDouble(d);
  EXPECT_EQ(f, 1.5f);
  EXPECT_EQ(u8, 42);
  EXPECT_EQ(d, 0.25);
  int32_t untouched = 9;
  // Unlike a binary read past the end, a text read with nothing to parse leaves its target
  // untouched.
  in.ReadInt(untouched);  // nothing left to parse
  EXPECT_EQ(untouched, 9);

  WriteAll("word.txt", "abc");
  FileText word;
  word.OpenRead("word.txt");
  // A word that is not a number is also left unparsed.
  word.ReadInt(untouched);
  EXPECT_EQ(untouched, 9);
}

TEST_F(FileTest, OperationsOutsideTheirModeDoNothing) {
  WriteAll("in.bin", "abcd");
  File file(File::kTerminatedStrings);
  file.OpenRead("in.bin");
  // Writes on a stream opened for reading do nothing, and the file keeps its four bytes.
  file.WriteInt(5).WriteString("x");
  EXPECT_EQ(file.WriteBlock("zz", 1, 2), 0u);
  file.Close();
  EXPECT_EQ(ReadAll("in.bin"), "abcd");

  File missing(0);
  missing.OpenRead("missing.bin");
  int32_t value = 3;
  // Reads on a file that failed to open leave both the value and the line as they were.
  missing.ReadInt(value);
  EXPECT_EQ(value, 3);
  String line("kept");
  missing.ReadLine(line);
  EXPECT_STREQ(line.Chars(), "kept");

  File writer(File::kTerminatedStrings);
  writer.OpenWrite("out.bin");
  // With kTerminatedStrings each string, from either overload, is followed by a NUL, giving five
  // bytes.
  writer.WriteString("ab").WriteString(String("c"));
  EXPECT_EQ(writer.ReadInt(), 0);
  writer.Close();
  EXPECT_EQ(ReadAll("out.bin"), std::string("ab\0c\0", 5));

  File appender(0);
  appender.OpenAppend("out.bin");
  // Appending adds after the five bytes already there, giving seven.
  EXPECT_EQ(appender.WriteBlock("yz", 1, 2), 2u);
  appender.Close();
  EXPECT_EQ(ReadAll("out.bin"), std::string("ab\0c\0yz", 7));
}

TEST_F(FileTest, LinesEndAtLineFeedNulOrEndAndTextModeDropsCarriageReturns) {
  // Fifteen bytes of CRLF, lone CR and LF endings, then "a", a NUL and "b" with no line end.
  const std::string bytes = std::string("one\r\ntwo\rthree\n", 15) + std::string("a\0b", 3);
  WriteAll("lines.txt", bytes);
  struct Case {
    uint32_t flags;
    const char* lines[5];
  };
  const Case cases[] = {
      {File::kText, {"one\n", "two\rthree\n", "a", "b", ""}},
      {0, {"one\r\n", "two\rthree\n", "a", "b", ""}},
  };
  for (const Case& c : cases) {
    File file(c.flags);
    file.OpenRead("lines.txt");
    String line;
    for (const char* expected : c.lines) {
      file.ReadLine(line);
      EXPECT_STREQ(line.Chars(), expected) << "flags " << c.flags;
    }
  }

  File chars(File::kText);
  chars.OpenRead("lines.txt");
  char buffer[4];
  // A four-byte buffer takes three characters and the terminator; the rest of the line comes with
  // the next call.
  EXPECT_EQ(chars.ReadChars(buffer, sizeof buffer), 3u);  // capacity bounds the line
  EXPECT_STREQ(buffer, "one");
  EXPECT_EQ(chars.ReadChars(buffer, sizeof buffer), 1u);
  EXPECT_STREQ(buffer, "\n");
}

TEST_F(FileTest, BlocksAndPositions) {
  WriteAll("data.bin", "0123456789");
  File file(0);
  file.OpenRead("data.bin");
  char block[4] = {};
  // Two items of two bytes each: four bytes.
  EXPECT_EQ(file.ReadBlock(block, 2, 2), 2u);
  EXPECT_EQ(std::string(block, 4), "0123");
  // Saves the position, which SetPos returns to below.
  file.GetPos();
  EXPECT_EQ(file.GetSize(), 10);
  EXPECT_EQ(file.Tell(), 4);  // the size query kept the position
  file.Skip(3);
  EXPECT_EQ(file.Tell(), 7);
  file.SetPos();
  EXPECT_EQ(file.Tell(), 4);
  EXPECT_EQ(file.GetSizeOnDisk(), 10u);

  // From position 4 only six bytes remain, so one whole four-byte item comes back and the file
  // stays open.
  EXPECT_EQ(file.ReadBlock(block, 4, 5), 1u);  // one whole item, then the end
  EXPECT_TRUE(file.IsOpen());
  // A read that gets no whole item closes the file and sets kTransferFailed.
  EXPECT_EQ(file.ReadBlock(block, 4, 1), 0u);
  EXPECT_FALSE(file.IsOpen());
  EXPECT_TRUE(file.GetFlags() & File::kTransferFailed);
  EXPECT_TRUE(file.GetFlags() & File::kClosed);

  EXPECT_TRUE(File::Delete("data.bin"));
  // Deleting a file that is already gone returns false.
  EXPECT_FALSE(File::Delete("data.bin"));
}

}  // namespace
