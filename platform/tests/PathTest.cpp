/*
 * Checks that ResolvePath maps a written path onto entries that exist on disk, matching each
 * component regardless of case or slash direction, keeping components it cannot find as written,
 * and preferring an exact name where several match. Before each test the fixture builds
 * Resources/Fonts/NewDefault.png in a temporary folder, and expected paths are built from that
 * folder.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "platform/FileSystem.h"
#include "platform/Path.h"
#include "platform/tests/support/TempFolder.h"

namespace {

class PathTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(root_.Path().empty());
    ASSERT_TRUE(platform::MakeFolder(root_ / "Resources"));
    ASSERT_TRUE(platform::MakeFolder(root_ / "Resources/Fonts"));
    std::ofstream(root_ / "Resources/Fonts/NewDefault.png") << "png";
  }
  platform::ScopedTempFolder root_{"vyre-path"};
};

TEST_F(PathTest, ResolvesComponentsIgnoringCaseAndSlashDirection) {
  const std::string expected = root_ / "Resources/Fonts/NewDefault.png";
  // Each spelling differs from the real one in case, slash direction or a doubled slash, yet all
  // must resolve to the same file.
  const char* written[] = {
      "Resources/Fonts/NewDefault.png",
      "resources\\fonts\\newdefault.png",
      "RESOURCES/FONTS\\NEWDEFAULT.PNG",
      "Resources//Fonts/newDEFAULT.png",
  };
  for (const char* name : written) {
    EXPECT_EQ(platform::ResolvePath(root_.Path() + "/" + name), expected) << name;
  }
}

TEST_F(PathTest, MissingComponentsKeepTheirSpelling) {
  // An existing folder found by case, then a file about to be created.
  EXPECT_EQ(platform::ResolvePath(root_.Path() + "\\resources\\fonts\\New.TXT"), root_ / "Resources/Fonts/New.TXT");
  // Nothing below a missing folder is looked up.
  EXPECT_EQ(platform::ResolvePath(root_.Path() + "/Missing/fonts/x"), root_ / "Missing/fonts/x");
  EXPECT_EQ(platform::ResolvePath(""), "");
}

TEST_F(PathTest, ExactNameWinsOverCaseInsensitiveMatch) {
  // Both files can exist together only on a case-sensitive file system, so each lookup must pick
  // the exact name over any other case-insensitive match.
  std::ofstream(root_ / "Resources/readme") << "lower";
  std::ofstream(root_ / "Resources/README") << "upper";
  EXPECT_EQ(platform::ResolvePath(root_.Path() + "/resources/README"), root_ / "Resources/README");
  EXPECT_EQ(platform::ResolvePath(root_.Path() + "/resources/readme"), root_ / "Resources/readme");
}

}  // namespace
