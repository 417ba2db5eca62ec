/*
 * Exercises CSCNScene loading a scenery library plus its companion layout file from a temporary
 * folder, then checks the resulting node tree, model sharing and cleanup. Each test writes text
 * files through the SceneFiles fixture, calls Load, and inspects instances, nodes and the
 * C3MEManager singleton. That manager is process-wide, so every test that registers models must
 * leave its model count at zero for the tests that follow. Log output is checked through
 * LogCapture or through LogHolds.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/foundation/Log.h"
#include "engine/scene/core/SCNScene.h"
#include "engine/scene/model/Model.h"
#include "engine/scene/model/ModelManager.h"
#include "platform/tests/support/TempFolder.h"
#include "support/SceneTestSupport.h"

namespace {

// Three refs in mixed case and both slash styles; "tr" occurs inside "tree" as well as "truck", so
// the order refs are tried in decides which one matches.
const char* const kLibrary =
    "[SCENERY LIBRARY] 3\n"
    "\t[REF] Tree\n\t\t[RES] Models\\Tree.3MX\n"
    "\t[REF] tr\n\t\t[RES] models/truck.3mx\n"
    "\t[REF] rock\n\t\t[RES] models/rock.3mx\n";

// Three instances; the Rock A lines end in CRLF, so the reader has to accept both line endings,
// and the tree's quaternion (0,0.6,0,0.8) has unit length (0.36+0.64).
const char* const kLayout =
    "[V0.1] exported\n"
    "[NINSTANCES] 3\n"
    "\t[INSTANCE] [0] Big Tree 01\n"
    "\t\t[NODE] [P] [1,2,3] [R] (quat 0 0.6 0 0.8) [S] [2,2,2]\n"
    "\t\t[PROPERTIES]\tsolid\n"
    "\t[INSTANCE] [1] Rock A\r\n"
    "\t\t[NODE] [P] [-4,0.5,9] [R] (quat 0 0 0 1) [S] [1,1,1]\r\n"
    "\t\t[PROPERTIES]\r\n"
    "\t[INSTANCE] [2] TREE small\n"
    "\t\t[NODE] [P] [7,0,0] [R] (quat 0 0 0 1) [S] [1,3,1]\n"
    "\t\t[PROPERTIES]\n";

// True when the main channel or the GEM channel holds a line with the text.
bool LogHolds(const std::string& text) { return LogContains(kLogMain, text) || LogContains(kLogGEM, text); }

// Counts captured lines that contain the text anywhere, adding one per line through the
// bool-to-size_t conversion, so a model released twice would show as 2.
size_t CountLines(const LogCapture& log, const std::string& text) {
  size_t n = 0;
  for (const std::string& line : log.Lines()) n += line.find(text) != std::string::npos;
  return n;
}

// Gives each test its own temporary folder, which goes away with the fixture, plus a reference to
// the shared model manager.
class SceneFiles : public ::testing::Test {
 protected:
  std::string Path(const std::string& name) const { return folder_ / name; }
  // Writes a library and its layout under "level.lib" / "level.layout".
  std::string WriteScene(const std::string& library, const std::string& layout) {
    // The layout sits beside the library under the name LayoutNameFor derives from "level.lib", so
    // Load can find it from the library path alone.
    WriteFile(Path("level.lib"), library);
    WriteFile(Path("level.layout"), layout);
    return Path("level.lib");
  }

  platform::ScopedTempFolder folder_{"scene.files"};
  C3MEManager& models_ = C3MEManager::Instance();
};

TEST_F(SceneFiles, LoadBuildsOneNodePerInstanceAndSharesModels) {
  CSCNScene scene;
  ASSERT_TRUE(scene.Load(WriteScene(kLibrary, kLayout).c_str()));

  ASSERT_EQ(scene.GetLibraryCount(), 3u);
  // Entries are stored lowered: "Tree" becomes "tree", and the resource keeps its backslash.
  EXPECT_TRUE(scene.GetLibraryEntry(0)->ref == "tree");
  EXPECT_TRUE(scene.GetLibraryEntry(0)->res == "models\\tree.3mx");

  ASSERT_EQ(scene.GetInstanceCount(), 3u);
  EXPECT_EQ(scene.GetInstance(3), nullptr);
  CSCNNode* root = scene.GetRoot();
  ASSERT_NE(root, nullptr);
  ASSERT_EQ(root->GetChildCount(), 3u);
  EXPECT_TRUE(scene.GetNodePool().name == "GEMScene");

  CSCNInstance* tree = scene.GetInstance(0);
  CSCNInstance* rock = scene.GetInstance(1);
  CSCNInstance* smallTree = scene.GetInstance(2);
  // Names are lowered before matching and the first matching ref wins.
  ASSERT_NE(tree->model, nullptr);
  // "big tree 01" contains "tree", the first ref, so "tr" is never reached; the registered name
  // shows the backslash turned into a slash.
  EXPECT_TRUE(tree->model->registeredName == "models/tree.3mx");
  EXPECT_EQ(smallTree->model, tree->model);
  EXPECT_TRUE(rock->model->registeredName == "models/rock.3mx");
  // Two models, not three: both trees share one model, and the truck ref matches no instance, so
  // no truck model is counted.
  EXPECT_EQ(models_.GetModelCount(), 2u);

  const CSCNNode& node = *tree->node;
  EXPECT_EQ(root->GetChild(0), tree->node);
  ASSERT_EQ(node.attachmentCount, 1u);
  EXPECT_EQ(node.attachments[0].object, tree);
  EXPECT_EQ(node.attachments[0].tag, 0u);
  EXPECT_FLOAT_EQ(node.radius, 10.0f);
  EXPECT_FLOAT_EQ(node.centre.z, 3.0f);
  EXPECT_FLOAT_EQ(node.rotation.y, 0.6f);
  EXPECT_FLOAT_EQ(node.rotation.w, 0.8f);
  EXPECT_FLOAT_EQ(node.scale.x, 2.0f);
  // m[12] holds the x translation taken from [P] [1,2,3].
  EXPECT_FLOAT_EQ(node.local.m[12], 1.0f);
  EXPECT_FLOAT_EQ(rock->node->centre.x, -4.0f);
  EXPECT_FLOAT_EQ(smallTree->node->scale.y, 3.0f);
  // Nothing makes a loaded scene live.
  EXPECT_FALSE(root->enabled);
  EXPECT_EQ(root->GetParent(), nullptr);
  // FindNodes matches node names, not instance names: the root and its three children all keep the
  // default "N/A", which gives 4, and no node is called "tree".
  EXPECT_EQ(scene.FindNodes("N/A"), 4u);
  EXPECT_EQ(scene.FindNodes("tree"), 0u);

  LogCapture log(kLog3ME);
  scene.Release();
  // The tree model is released only once, although two instances use it.
  EXPECT_EQ(CountLines(log, "Releasing... models/tree.3mx"), 1u);
  EXPECT_EQ(CountLines(log, "Releasing... models/rock.3mx"), 1u);
  EXPECT_EQ(models_.GetModelCount(), 0u);
  EXPECT_EQ(scene.GetRoot(), nullptr);
  EXPECT_EQ(scene.GetInstanceCount(), 0u);
  EXPECT_EQ(scene.GetLibraryCount(), 0u);
  EXPECT_EQ(scene.FindNodes("N/A"), 0u);
}

TEST_F(SceneFiles, ModelsOthersRegisteredOutliveTheScene) {
  // Registers the rock model before the scene exists, so the manager already holds a reference
  // that the scene must not drop.
  C3MEModel* held = models_.GetModel(String("models/rock.3mx"));
  {
    CSCNScene scene;
    ASSERT_TRUE(scene.Load(WriteScene(kLibrary, kLayout).c_str()));
    EXPECT_EQ(scene.GetInstance(1)->model, held);
    // A second load on the same scene replaces the first.
    ASSERT_TRUE(scene.Load(WriteScene(kLibrary, kLayout).c_str()));
    EXPECT_EQ(scene.GetInstanceCount(), 3u);
    EXPECT_EQ(scene.GetRoot()->GetChildCount(), 3u);
  }
  // Destroying the scene gave up its references to both models, so only the one taken above
  // remains; releasing it leaves the shared manager empty for later tests.
  ASSERT_EQ(models_.GetModelCount(), 1u);
  EXPECT_EQ(models_.GetModelAt(0), held);
  models_.ReleaseModel(held);
}

TEST_F(SceneFiles, FindResourceTakesTheFirstRefInsideTheLoweredName) {
  CSCNScene scene;
  // A name matches a ref that occurs anywhere inside its lowered form, and entries are tried in
  // the order they were added.
  scene.AddLibraryEntry(String("TREE"), String("Tree.3mx"));
  scene.AddLibraryEntry(String("tr"), String("truck.3mx"));
  const struct {
    const char* name;
    const char* res;
  } cases[] = {{"Big Tree 01", "tree.3mx"}, {"TRUCK", "truck.3mx"}, {"boulder", nullptr}, {"", nullptr}};
  for (const auto& c : cases) {
    String name(c.name);
    const String* res = scene.FindResource(name);
    if (c.res == nullptr) {
      EXPECT_EQ(res, nullptr) << c.name;
    } else {
      ASSERT_NE(res, nullptr) << c.name;
      EXPECT_TRUE(*res == c.res) << c.name;
    }
  }
  String name("Big Tree");
  scene.FindResource(name);
  // FindResource lowers the caller's string in place, so the name differs after the call.
  EXPECT_TRUE(name == "big tree");
}

TEST(SceneLayoutName, IsTheLibraryNameUpToItsFirstDot) {
  const struct {
    const char* library;
    const char* layout;
  } cases[] = {
      {"level.lib", "level.layout"},
      {"level.v2.lib", "level.layout"},
      {"scene", "layout"},
      {"Resources/Scenes/level.lib", "Resources/Scenes/level.layout"},
      // Dots in folder names do not count.
      {"./Scenes.v2/level.lib", "./Scenes.v2/level.layout"},
      {"Scenes.v2\\scene", "Scenes.v2\\layout"},
  };
  // The last path component is cut at its first dot and given ".layout", so "level.v2.lib" gives
  // "level.layout"; a component with no dot is replaced by "layout", and both slash styles count
  // as separators.
  for (const auto& c : cases) EXPECT_STREQ(CSCNScene::LayoutNameFor(c.library).Chars(), c.layout) << c.library;
}

TEST_F(SceneFiles, EmptyOrMissingLayoutAndMissingLibrary) {
  {
    CSCNScene scene;
    // A layout with zero instances still builds a root, just one with no children.
    EXPECT_TRUE(scene.Load(WriteScene(kLibrary, "[V0.1]\n[NINSTANCES] 0\n").c_str()));
    ASSERT_NE(scene.GetRoot(), nullptr);
    EXPECT_EQ(scene.GetRoot()->GetChildCount(), 0u);
  }
  {
    // No layout at all: the library alone is a loaded, empty scene.
    WriteFile(Path("alone.lib"), std::string(kLibrary));
    CSCNScene scene;
    EXPECT_TRUE(scene.Load(Path("alone.lib").c_str()));
    // With no layout no root is built, yet Load still reports success.
    EXPECT_EQ(scene.GetRoot(), nullptr);
    EXPECT_EQ(scene.GetLibraryCount(), 3u);
  }
  {
    // No library: refused, yet the layout is read (its instances have no model).
    WriteFile(Path("gone.layout"), std::string(kLayout));
    LogCapture log(kLog3ME);
    CSCNScene scene;
    // The library failure is logged and returned, but the layout is still read, so its instances
    // exist with null models and the manager stays empty.
    EXPECT_FALSE(scene.Load(Path("gone.lib").c_str()));
    EXPECT_TRUE(log.Contains("CSCNScene::ReadLibrary - ERROR : " + Path("gone.lib") + " : unable to open"));
    ASSERT_EQ(scene.GetInstanceCount(), 3u);
    EXPECT_EQ(scene.GetInstance(0)->model, nullptr);
    EXPECT_TRUE(log.Contains("no library entry for instance big tree 01"));
    EXPECT_EQ(models_.GetModelCount(), 0u);
  }
  CSCNScene scene;
  // Null and empty paths are both refused.
  EXPECT_FALSE(scene.Load(nullptr));
  EXPECT_FALSE(scene.Load(""));
}

// The library name has no dot, so its layout is the sibling file "layout".
TEST_F(SceneFiles, AFileWithoutADotReadsItsLayoutFromLayout) {
  WriteFile(Path("scene"), std::string(kLibrary));
  WriteFile(Path("layout"), std::string(kLayout));
  CSCNScene scene;
  EXPECT_TRUE(scene.Load(Path("scene").c_str()));
  EXPECT_EQ(scene.GetInstanceCount(), 3u);
}

TEST_F(SceneFiles, PlacementLinesMayBePartialOrMissing) {
  // Instance 0 breaks inside its quaternion, instance 1 has no NODE line, and instance 3 has nan
  // where a number belongs.
  const char* layout =
      "[V0.1]\n[NINSTANCES] 4\n"
      "[INSTANCE] [0] rock one\n"
      "[NODE] [P] [5,6,7] [R] (quat broken\n"
      "[PROPERTIES] x\n"
      "[INSTANCE] [1] rock two\n"
      "[INSTANCE] [2] rock three\n"
      "[NODE] [P] [1,1,1] [R] (quat 0 0 0 1) [S] [4,4,4]\n"
      "[INSTANCE] [3] rock four\n"
      "[NODE] [P] [2,nan,3] [R] (quat 0 0 0 1) [S] [4,4,4]\n";
  CSCNScene scene;
  ASSERT_TRUE(scene.Load(WriteScene(kLibrary, layout).c_str()));
  ASSERT_EQ(scene.GetInstanceCount(), 4u);
  const CSCNNode& fourth = *scene.GetInstance(3)->node;
  // Reading stops at the first bad field: x=2 is kept, y and z stay 0, and the scale keeps its
  // default of 1 despite the [S] [4,4,4] later on the line.
  EXPECT_FLOAT_EQ(fourth.centre.x, 2.0f);
  EXPECT_FLOAT_EQ(fourth.centre.y, 0.0f);
  EXPECT_FLOAT_EQ(fourth.centre.z, 0.0f);
  EXPECT_FLOAT_EQ(fourth.scale.x, 1.0f);
  const CSCNNode& first = *scene.GetInstance(0)->node;
  // The position read before the broken quaternion survives, while rotation and scale stay at
  // identity.
  EXPECT_FLOAT_EQ(first.centre.y, 6.0f);
  EXPECT_FLOAT_EQ(first.rotation.w, 1.0f);
  EXPECT_FLOAT_EQ(first.scale.x, 1.0f);
  // A missing NODE line leaves the node at the origin.
  EXPECT_FLOAT_EQ(scene.GetInstance(1)->node->centre.x, 0.0f);
  EXPECT_FLOAT_EQ(scene.GetInstance(2)->node->scale.z, 4.0f);
}

TEST_F(SceneFiles, MalformedFilesAreLoggedAndRefused) {
  const std::string goodLayout = "[V0.1]\n[NINSTANCES] 0\n";
  // Counts must fit the file: 2000000000 entries cannot fit a few bytes, a count of 2 followed by
  // a third ref is still accepted, and an entry whose RES comes before its REF is unreadable.
  const struct {
    std::string library;
    std::string layout;
    const char* logged;
  } cases[] = {
      {"", goodLayout, "not a scenery library"},
      {"[SCENERY LIBRARY] x\n", goodLayout, "not a scenery library"},
      {"[SCENERY LIBRARY] -1\n", goodLayout, "entry count -1 does not fit the file"},
      {"[SCENERY LIBRARY] 2000000000\n[REF] a\n[RES] b\n", goodLayout, "entry count 2000000000 does not fit the file"},
      {"[SCENERY LIBRARY] 2\n[REF] a\n[RES] b\n[REF] c\n[RES] d\n[REF] e\n", goodLayout, ""},
      {"[SCENERY LIBRARY] 2\n[REF] a\n[RES] b\n[REF] c\n\n\n\n\n\n\n", goodLayout, "entry 1 of 2 unreadable"},
      {"[SCENERY LIBRARY] 1\n[RES] b\n[REF] a\n", goodLayout, "entry 0 of 1 unreadable"},
      {kLibrary, "", "not a layout"},
      {kLibrary, "[V0.2]\n[NINSTANCES] 0\n", "not a layout"},
      {kLibrary, "[V0.1]\n[NINSTANCES]\n", "instance count unreadable"},
      {kLibrary, "[V0.1]\n[NINSTANCES] 2147483647\n[INSTANCE] [0] a\n", "instance count 2147483647 does not fit"},
      {kLibrary, "[V0.1]\n[NINSTANCES] -3\n", "instance count -3 does not fit"},
      {kLibrary, "[V0.1]\n[NINSTANCES] 2\n[INSTANCE] [0] rock\n[PROPERTIES]\n\n\n\n\n\n\n\n\n",
       "instance 1 of 2 unreadable"},
      {kLibrary, "[V0.1]\n[NINSTANCES] 1\n[INSTANCE] [0]\n\n\n\n\n\n\n\n\n\n\n", "instance 0 of 1 unreadable"},
  };
  // Each case gets its own capture, so lines logged by one row cannot satisfy the next row's
  // check.
  for (const auto& c : cases) {
    LogCapture log(kLog3ME);
    CSCNScene scene;
    const bool loaded = scene.Load(WriteScene(c.library, c.layout).c_str());
    if (c.logged[0] == '\0') {
      // Entries past the count are simply not read.
      EXPECT_TRUE(loaded) << c.library;
      continue;
    }
    EXPECT_FALSE(loaded) << c.library << c.layout;
    EXPECT_TRUE(log.Contains(c.logged)) << c.logged;
    // A failed load followed by Release must still leave no models registered.
    scene.Release();
    EXPECT_EQ(models_.GetModelCount(), 0u);
  }
}

TEST_F(SceneFiles, TruncatedAndGarbledFilesNeverBreakTheReader) {
  const std::string library(kLibrary);
  const std::string layout(kLayout);
  // Cuts the layout at every length and the library at a cycling length, so both files end
  // mid-token in many combinations; the test demands only a bounded instance count and one root
  // child per instance.
  for (size_t cut = 0; cut <= layout.size(); ++cut) {
    CSCNScene scene;
    scene.Load(WriteScene(library.substr(0, cut % (library.size() + 1)), layout.substr(0, cut)).c_str());
    ASSERT_LE(scene.GetInstanceCount(), 3u);
    if (scene.GetRoot() != nullptr) {
      EXPECT_EQ(scene.GetRoot()->GetChildCount(), scene.GetInstanceCount());
    }
  }
  // Bytes of every value, NULs and long lines included.
  std::string garbage;
  // A fixed-seed linear congruential step gives the same bytes on each run, and bits 16 to 23 of
  // each state become one character.
  uint32_t state = 12345;
  for (int i = 0; i < 20000; ++i) {
    state = state * 214013u + 2531011u;
    garbage += char((state >> 16) & 0xFF);
  }
  // A name of 5000 'r' followed by "ock", which in full would contain "rock".
  std::string longName = "[V0.1]\n[NINSTANCES] 1\n[INSTANCE] [0] " + std::string(5000, 'r') + "ock\n";
  CSCNScene scene;
  EXPECT_FALSE(scene.Load(WriteScene(garbage, garbage).c_str()));
  EXPECT_TRUE(scene.Load(WriteScene(kLibrary, longName).c_str()));
  ASSERT_EQ(scene.GetInstanceCount(), 1u);
  // The name is cut at 511 characters, before "rock".
  EXPECT_EQ(scene.GetInstance(0)->model, nullptr);
  EXPECT_EQ(models_.GetModelCount(), 0u);
}

TEST_F(SceneFiles, InstancesPrepareAReadModelOnceAndDrawIt) {
  CSCNScene scene;
  ASSERT_TRUE(scene.Load(WriteScene(kLibrary, kLayout).c_str()));
  CSCNInstance* tree = scene.GetInstance(0);
  // Static so that the captureless lambda given to DrawHook can reach it.
  static std::vector<C3MEModel*> drawn;
  drawn.clear();
  CSCNInstance::DrawHook() = [](C3MEModel* model) { drawn.push_back(model); };

  // Not read yet: nothing to prepare; drawing needs only a model.
  EXPECT_FALSE(tree->Update());
  // Render draws whenever a model is set, read or not; an instance without a model returns false
  // from both calls.
  EXPECT_TRUE(tree->Render());
  EXPECT_EQ(drawn, std::vector<C3MEModel*>{tree->model});
  CSCNInstance empty;
  EXPECT_FALSE(empty.Render());
  EXPECT_FALSE(empty.Update());

  // Marks the model as read by hand; the enabled scene's Update then prepares it, and a later
  // direct Update returns false because nothing is left to prepare.
  tree->model->loadState = C3MEModel::kLoaded;
  scene.SetEnabled(true);
  scene.Update();
  EXPECT_TRUE(tree->model->prepared);
  EXPECT_TRUE(LogHolds("Scene model loaded and initialised - models/tree.3mx"));
  EXPECT_FALSE(tree->Update());

  drawn.clear();
  scene.Render();
  // The tree model is drawn by both instances that use it; the rock once.
  EXPECT_EQ(drawn.size(), 3u);
  // The hook is global, and resetting it stops later tests from calling into this test's lambda.
  CSCNInstance::DrawHook() = nullptr;
}

}  // namespace
