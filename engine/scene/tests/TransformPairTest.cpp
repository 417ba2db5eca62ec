/*
 * Tests the binary records of a transform pair and a model instance. A pair written to a new file
 * takes a fixed number of bytes and reads back its bind half, while the pose stays at its default
 * until ResetPose copies the bind centre into it. Appending writes the record without its matrix.
 * A file too short for the matrix closes the file, marks the transfer as failed and leaves the
 * fields as they were. An instance round-trips its name, ids and children, and a child count
 * larger than the bytes that follow it is refused.
 */
#include <gtest/gtest.h>

#include "engine/foundation/File.h"
#include "engine/scene/core/TransformPair.h"
#include "engine/scene/model/Instance.h"
#include "platform/FileSystem.h"
#include "platform/tests/support/TempFolder.h"
#include "support/SceneTestSupport.h"

namespace {

// Bytes of one binary record: the leading integer and the matrix, then
// position, radius, three position copies, rotation and three spare groups.
constexpr uint64_t kMatrixBytes = 64;
// 2 + 64 + 12 + 4 + 36 + 16 + 18 + 18 + 30 gives 200 bytes for a written record, and 200 - 64 =
// 136 for an appended one.
constexpr uint64_t kRecordBytes = 2 + kMatrixBytes + 12 + 4 + 36 + 16 + (2 + 16) + (2 + 16) + (2 + 28);

// Every bind field gets a value other than its default, so a field a read skips or leaves alone
// shows up in the comparisons. The pose centre is set too, though only the bind half is written.
C3METransformPair MakePair() {
  C3METransformPair pair;
  pair.bind.centre = Vector3(1.0f, -2.5f, 3.0f);
  pair.bind.radius = 7.0f;
  pair.bind.rotation.SetAxisAngle(Vector3(0, 1, 0), 0.5f);
  pair.bind.RebuildMatrix();
  pair.pose.centre = Vector3(9, 9, 9);
  return pair;
}

TEST(TransformPair, BinaryRecordRoundTrips) {
  platform::ScopedTempFolder folder("scene-pair");
  const std::string path = folder / "pair.bin";
  const C3METransformPair written = MakePair();
  {
    File file;
    ASSERT_TRUE(file.OpenWrite(path.c_str()) & File::kOpen);
    written.Write(file);
  }
  uint64_t size = 0;
  ASSERT_TRUE(platform::FileSizeOnDisk(path, size));
  EXPECT_EQ(size, kRecordBytes);
  C3METransformPair read;
  File file;
  ASSERT_TRUE(file.OpenRead(path.c_str()) & File::kOpen);
  read.Read(file);
  EXPECT_EQ(read.bind.centre, written.bind.centre);
  EXPECT_EQ(read.bind.radius, 7.0f);
  EXPECT_EQ(read.bind.rotation.y, written.bind.rotation.y);
  EXPECT_EQ(read.bind.rotation.w, written.bind.rotation.w);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(read.bind.local.m[i], written.bind.local.m[i]) << i;
  // read was default-constructed, so its pose centre is still Vector3(); this proves the pose was
  // not taken from the file.
  EXPECT_EQ(read.pose.centre, Vector3());  // the pose is not part of the record
  read.ResetPose();
  // ResetPose sets the pose centre to the bind centre.
  EXPECT_EQ(read.pose.centre, written.bind.centre);
}

TEST(TransformPair, AppendingLeavesOutTheMatrixAndShortFilesStop) {
  platform::ScopedTempFolder folder("scene-pair");
  const std::string path = folder / "pair.bin";
  {
    File file;
    // Appending to a file that does not exist yet must give exactly the record without its 64
    // matrix bytes.
    ASSERT_TRUE(file.OpenAppend(path.c_str()) & File::kOpen);
    MakePair().Write(file);
  }
  uint64_t size = 0;
  ASSERT_TRUE(platform::FileSizeOnDisk(path, size));
  EXPECT_EQ(size, kRecordBytes - kMatrixBytes);

  // A file too short for the matrix closes on it; nothing after is read.
  WriteFile(folder / "short.bin", std::vector<uint8_t>(10, 0x41));
  // Starting from MakePair's values means any field the failed read did not touch still matches
  // MakePair.
  C3METransformPair read = MakePair();
  File file;
  ASSERT_TRUE(file.OpenRead((folder / "short.bin").c_str()) & File::kOpen);
  read.Read(file);
  // Ten bytes cannot hold the matrix, so Read stops there with the file closed and kTransferFailed
  // set.
  EXPECT_FALSE(file.IsOpen());
  EXPECT_TRUE(file.GetFlags() & File::kTransferFailed);
  EXPECT_EQ(read.bind.centre, MakePair().bind.centre);
  EXPECT_EQ(read.bind.radius, 7.0f);
}

TEST(InstanceRecord, BinaryRoundTripAndHostileChildCount) {
  platform::ScopedTempFolder folder("scene-instance");
  const std::string path = folder / "instance.bin";
  C3MEInstance instance;
  instance.name = "arm";
  instance.componentId = 3;
  instance.tag = 12;
  // Room for both children is reserved before AddChild is called.
  ASSERT_TRUE(instance.ReserveChildren(2));
  instance.AddChild(4);
  instance.AddChild(6);
  {
    // The writer is given kTerminatedStrings, while the reader below opens with File's default
    // flags.
    File file(File::kTerminatedStrings);
    ASSERT_TRUE(file.OpenWrite(path.c_str()) & File::kOpen);
    instance.Write(file);
  }
  File file;
  ASSERT_TRUE(file.OpenRead(path.c_str()) & File::kOpen);
  C3MEInstance read;
  ASSERT_TRUE(read.Read(file));
  EXPECT_TRUE(read.name == "arm");
  EXPECT_EQ(read.componentId, 3);
  EXPECT_EQ(read.tag, 12);
  ASSERT_EQ(read.childCount, 2u);
  EXPECT_EQ(read.childIds[1], 6);

  // A child count far beyond the bytes left is refused without allocating it.
  Bytes hostile;
  // A name followed by three 32-bit integers, the last a child count of 0x7FFFFFFF.
  hostile.Str("bad").I32(0).I32(0).I32(0x7FFFFFFF);
  // Padding with a full 200 zero bytes leaves far fewer bytes than 0x7FFFFFFF children would need.
  hostile.data.resize(hostile.data.size() + kRecordBytes, 0);
  WriteFile(folder / "hostile.bin", hostile.data);
  File bad;
  ASSERT_TRUE(bad.OpenRead((folder / "hostile.bin").c_str()) & File::kOpen);
  C3MEInstance refused;
  EXPECT_FALSE(refused.Read(bad));
  // The refused read leaves childCount at zero.
  EXPECT_EQ(refused.childCount, 0u);
}

}  // namespace
