/*
 * Tests C3MEManager, which registers models by name and loads them later from files. GetModel adds
 * one entry per name; names that differ only after the last dot share an entry, and the count of
 * models waiting to load goes up by one. Update and LoadResources read each waiting model once.
 * They prefer the binary .3ME file over the text .3MX file, log each attempt, and leave a failed
 * model failed. ReloadModels reads a model again when its file time changes. The tests also cover
 * release, the written name list, and search paths.
 */
#include <gtest/gtest.h>

#include <iterator>
#include <string>

#include "engine/scene/model/Model.h"
#include "engine/scene/model/ModelManager.h"
#include "platform/FileSystem.h"
#include "platform/tests/support/TempFolder.h"
#include "support/SceneTestSupport.h"

namespace {

// A text model: version V5, no materials, and one instance "part" with component 0 and a node at
// the origin. Its one component "tri" has three vertices and one face listing vertex ids 1, 2 and
// 3.
const char* const kTextModel =
    "V5\n[NMATERIALS]0\n[NINSTANCES]1\n[INSTANCE][0]part\n[CID][0]\n"
    "[NODE] [P] [0,0,0] [R] (quat 0 0 0 1) [S] [1,1,1]\n"
    "[NCOMPONENTS]1\n[COMPONENT][0]tri\n[NVERTS]3\n[NUVS]0\n[NFACES]1\n[VERTICES]\n"
    "[0,0,0] [0,0,1]\n[1,0,0] [0,0,1]\n[0,1,0] [0,0,1]\n[FACES]\n"
    "[0] [MAT]0 [VIDS]3 [UVIDS]0\n[VI][1,2,3]\n[UVI][1,1,1]\n";

class ModelManager : public ::testing::Test {
 protected:
  std::string Path(const std::string& name) const { return folder_ / name; }
  // A binary copy of the text model, written through the model writer.
  void WriteBinary(const std::string& name, const char* storedName) {
    // Reads the text model, renames it, and writes it in binary form. The stored name shows which
    // file a later load actually used.
    WriteFile(Path("SOURCE.3MX"), std::string(kTextModel));
    C3MEModel source;
    ASSERT_TRUE(source.Read(String(Path("SOURCE.3MX").c_str())));
    source.name = storedName;
    ASSERT_TRUE(source.Write(Path(name).c_str()));
  }

  platform::ScopedTempFolder folder_{"scene-manager"};
  FakeMaterials materials_;
  C3MEManager manager_;
};

TEST_F(ModelManager, NamesDifferingOnlyInExtensionAreOneModel) {
  // A backslash path with .3mx and a slash path with .3me name one model. registeredName keeps
  // forward slashes and the first extension asked for.
  const std::string base = Path("Gems\\GemTetra");
  C3MEModel* first = manager_.GetModel(String((base + ".3mx").c_str()));
  C3MEModel* second = manager_.GetModel(String((Path("Gems/GemTetra") + ".3me").c_str()));
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first, second);
  EXPECT_EQ(manager_.GetModelCount(), 1u);
  // pending counts registered models that have not been loaded yet.
  EXPECT_EQ(manager_.pending, 1);
  EXPECT_TRUE(first->registeredName == (Path("Gems/GemTetra") + ".3mx").c_str());
  // An empty name registers nothing and returns null.
  EXPECT_EQ(manager_.GetModel(String("")), nullptr);
  // Letter case counts; a name without a dot is compared whole.
  EXPECT_FALSE(C3MEManager::SameModelName("a/GEM.3mx", "a/gem.3mx"));
  // Only the part before the dot is compared, so two extensions on the same name match.
  EXPECT_TRUE(C3MEManager::SameModelName("a/gem.3mx", "a/gem.txt"));
  // Without a dot the whole name is compared, so "a/gem" and "a/g" differ.
  EXPECT_FALSE(C3MEManager::SameModelName("a/gem", "a/g"));
}

TEST_F(ModelManager, LoadsTheTextFileWhenNoBinaryExists) {
  // The extension is upper case on disk but lower case in the request, and the file is still
  // found.
  WriteFile(Path("Gem.3MX"), std::string(kTextModel));
  C3MEModel* model = manager_.GetModel(String(Path("Gem.3mx").c_str()));
  LogCapture log(kLog3ME);
  manager_.Update();
  EXPECT_EQ(model->loadState, uint32_t(C3MEModel::kLoaded));
  EXPECT_TRUE(model->prepared);
  EXPECT_TRUE(log.Contains("1 / 1 resources to load"));
  EXPECT_TRUE(log.Contains("C3MEManager - Loading [0] - " + Path("Gem.3mx") + " ... OK"));
  EXPECT_EQ(manager_.pending, 0);
  // The record names the file that loaded, so a reload finds it again.
  EXPECT_TRUE(model->loadRecord->fileName == (Path("Gem.3") + "MX").c_str());
  EXPECT_GT(model->loadRecord->fileTime, 0);
  // An unchanged file is left alone; a changed one is read again, and its
  // compiled lists and prepared matrices are dropped and rebuilt.
  model->compiled = true;
  // The file time has not changed, so the compiled flag survives.
  manager_.ReloadModels();
  EXPECT_TRUE(model->compiled);
  // A file time that differs from the disk's forces a fresh read.
  model->loadRecord->fileTime = 1;
  manager_.ReloadModels();
  EXPECT_EQ(model->loadState, uint32_t(C3MEModel::kLoaded));
  EXPECT_FALSE(model->compiled);
  EXPECT_TRUE(model->prepared);
  EXPECT_EQ(model->meshCount, 1u);
}

TEST_F(ModelManager, ANameWithoutExtensionFindsItsFiles) {
  WriteFile(Path("Plain.3MX"), std::string(kTextModel));
  // A name with no extension still finds Plain.3MX.
  C3MEModel* model = manager_.GetModel(String(Path("Plain").c_str()));
  manager_.LoadResources();
  EXPECT_EQ(model->loadState, uint32_t(C3MEModel::kLoaded));
}

TEST_F(ModelManager, PrefersTheBinaryFile) {
  WriteFile(Path("Gem.3MX"), std::string(kTextModel));
  // Both forms exist. Only the binary one carries the stored name checked below.
  WriteBinary("Gem.3ME", "from the binary file");
  C3MEModel* model = manager_.GetModel(String(Path("Gem.3mx").c_str()));
  manager_.LoadResources();
  ASSERT_EQ(model->loadState, uint32_t(C3MEModel::kLoaded));
  EXPECT_TRUE(model->name == "from the binary file");
  // The stored name does not hide the model from later requests.
  EXPECT_EQ(manager_.GetModel(String(Path("Gem.3mx").c_str())), model);
}

TEST_F(ModelManager, FailedModelsAreNotRetried) {
  C3MEModel* model = manager_.GetModel(String(Path("Missing.3mx").c_str()));
  {
    LogCapture log(kLog3ME);
    LogCapture terminal(kLogDBG);
    manager_.LoadResources();
    EXPECT_TRUE(log.Contains("Missing.3mx ... ERROR!"));
    // A failed model puts exactly one line on the terminal.
    ASSERT_EQ(terminal.Lines().size(), 1u);
    EXPECT_NE(terminal.Lines()[0].find("Cannot load " + Path("Missing.3mx")), std::string::npos);
  }
  EXPECT_EQ(manager_.loadedThisCall, 1) << "a failed read counts as tried";
  EXPECT_EQ(model->loadState, uint32_t(C3MEModel::kLoadFailed));
  EXPECT_EQ(model->instanceCount, 0u);
  // Creating the file afterwards does not help. Failed models stay failed, and later calls log
  // nothing.
  WriteFile(Path("Missing.3MX"), std::string(kTextModel));
  LogCapture log(kLog3ME);
  manager_.Update();
  manager_.LoadResources();
  EXPECT_TRUE(log.Lines().empty());
  EXPECT_EQ(manager_.loadedThisCall, 0) << "an idle call loads nothing";
  EXPECT_EQ(model->loadState, uint32_t(C3MEModel::kLoadFailed));
}

// A model that cannot be read is named once on the terminal by the file
// the program tried, with the system's reason (or why what it read was
// refused): a file that was there before one that was not, else the text
// form, tried last; its folders as the disk spells them and the rest as the
// game asked for it.
TEST_F(ModelManager, AModelThatCannotBeReadIsNamedByTheFileTriedWithItsReason) {
  // Gems is a plain file, so a path through it fails with "Not a directory".
  WriteFile(Path("Gems"), std::string("a plain file where a folder should be"));
  ASSERT_TRUE(platform::MakeFolder(Path("Models")));
  // Text without a version tag is read and refused.
  WriteFile(Path("Models/Cloudy.3MX"), std::string("no version tag"));
  WriteFile(Path("Models/Static.3ME"), std::string("not a binary model"));
  // Static has a bad binary file and a folder where its text file would be. The message names the
  // binary file, which exists.
  ASSERT_TRUE(platform::MakeFolder(Path("Models/Static.3MX")));
  // The request asks for .3ME, which does not exist. So the text form is named, spelt as on disk,
  // and it is a folder.
  ASSERT_TRUE(platform::MakeFolder(Path("Models/Shelf.3mx")));
  struct Case {
    const char* asked;
    std::string line;
  } cases[] = {
      {"Gems/GemTetra.3me", "Cannot load " + Path("Gems/GemTetra.3mx") + " (Not a directory)"},
      {"MODELS/Gone.3mx", "Cannot load " + Path("Models/Gone.3mx") + " (No such file or directory)"},
      {"models/cloudy.3me", "Cannot load " + Path("Models/Cloudy.3MX") + " (not a model the game can read)"},
      {"models/static.3mx", "Cannot load " + Path("Models/Static.3ME") + " (not a model the game can read)"},
      {"models/shelf.3ME", "Cannot load " + Path("Models/Shelf.3mx") + " (Is a directory)"},
  };
  LogCapture terminal(kLogDBG);
  // All five are registered before one load, so terminal lines and GetModelAt indices follow
  // registration order.
  for (const Case& c : cases) manager_.GetModel(String(Path(c.asked).c_str()));
  manager_.LoadResources();
  ASSERT_EQ(terminal.Lines().size(), std::size(cases)) << ::testing::PrintToString(terminal.Lines());
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].asked);
    EXPECT_EQ(terminal.Lines()[i], cases[i].line + "; the game goes on without it");
    EXPECT_EQ(manager_.GetModelAt(uint32_t(i))->loadState, uint32_t(C3MEModel::kLoadFailed));
  }
}

TEST_F(ModelManager, ReleaseAndLists) {
  // Releasing a model that was never registered logs nothing.
  C3MEModel stranger;
  {
    LogCapture log(kLog3ME);
    manager_.ReleaseModel(&stranger);
    EXPECT_TRUE(log.Lines().empty());
  }
  C3MEModel* a = manager_.GetModel(String("Models/A.3mx"));
  manager_.GetModel(String("Models/B.3mx"));
  // The list is written while both models are registered, so releasing one later does not change
  // it.
  ASSERT_TRUE(manager_.WriteList(Path("models.lst").c_str()));
  {
    LogCapture log(kLog3ME);
    manager_.ReleaseModel(a);
    EXPECT_TRUE(log.Contains("Releasing... Models/A.3mx"));
  }
  EXPECT_EQ(manager_.GetModelCount(), 1u);
  // B is still waiting to load.
  EXPECT_EQ(manager_.pending, 1);

  C3MEManager other;
  ASSERT_TRUE(other.ReadList(Path("models.lst").c_str()));
  ASSERT_EQ(other.GetModelCount(), 2u);
  EXPECT_TRUE(other.GetModelAt(1)->registeredName == "Models/B.3mx");
  // The list promises 1000 names but holds one. The read fails and adds nothing to the two models
  // already there.
  WriteFile(Path("bad.lst"), std::string("[3ME]\n1000\nModels/C.3mx\n"));
  EXPECT_FALSE(other.ReadList(Path("bad.lst").c_str()));
  EXPECT_EQ(other.GetModelCount(), 2u);
}

TEST_F(ModelManager, SearchPaths) {
  // One default search path. Adding an empty path is ignored.
  EXPECT_EQ(manager_.GetSearchPathCount(), 1u);
  EXPECT_TRUE(manager_.GetSearchPath(0) == "Resources/Models/");
  manager_.AddSearchPath("");
  EXPECT_EQ(manager_.GetSearchPathCount(), 1u);
}

}  // namespace
