/*
 * Tests the material manager against a real texture manager, so stage textures resolve through it.
 * SetUp gives each test a fresh scratch run folder, a fake texture uploader, a CTEXManager and a
 * CMATManager built over it. Tests write library text to disk, read it with ReadLibrary or
 * ReadNeededLibrary, then check materials, stages, library status, pending counts and captured log
 * lines. Some tests pack their files into a CAB archive and mount it through the resource manager,
 * unmounting once the reads are done. Helpers build one-stage blocks, move file times for reload
 * checks and pack archives.
 */
#include <gtest/gtest.h>
#include <unistd.h>
#include <utime.h>

#include <memory>
#include <string>

#include "engine/foundation/CABArchive.h"
#include "engine/foundation/Log.h"
#include "engine/foundation/ResourceManager.h"
#include "engine/foundation/tests/support/LogLines.h"
#include "engine/graphics/GraphicsFiles.h"
#include "engine/graphics/MaterialManager.h"
#include "engine/graphics/TextureManager.h"
#include "platform/FileSystem.h"
#include "support/FakeTextureUploader.h"
#include "support/ImageFiles.h"
#include "support/ScratchRunFolder.h"

namespace {

// Builds the smallest material block: a name, an outer brace and one stage brace holding only a
// MAP line. For example, Block("Gem", "first.tga") gives "Gem\n{\n\t{\n\t\tMAP
// first.tga\n\t}\n}\n".
std::string Block(const std::string& name, const std::string& map) {
  return name + "\n{\n\t{\n\t\tMAP " + map + "\n\t}\n}\n";
}

class MaterialManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Every file path below is joined to the run folder, so an empty path stops the test before
    // anything is written.
    ASSERT_FALSE(folder_.RunPath().empty());
    // The texture manager is built first because the material manager is handed its pointer.
    textures_ = std::make_unique<CTEXManager>();
    materials_ = std::make_unique<CMATManager>(textures_.get());
  }

  // Moves a file's modification time so a reload sees a change.
  void Touch(const std::string& path, time_t seconds) {
    // Access and modification times are both set to the given seconds. Relative paths are joined
    // to the run folder, as the writes are.
    utimbuf times{seconds, seconds};
    ASSERT_EQ(utime((folder_.RunPath() + "/" + path).c_str(), &times), 0);
  }

  // Packs files of the "pack/" folder into "Vyre.cab", removes them from the
  // disk and mounts the archive.
  void MountPack(std::initializer_list<const char*> files) {
    {
      // The inner scope ends the archive's life before its files are removed and it is mounted.
      CABArchive archive;
      ASSERT_TRUE(archive.Create("Vyre.cab"));
      // Entries are stored relative to "pack/", so "pack/Materials/Gems.mat" is later found as
      // "Materials/Gems.mat".
      archive.SetBaseFolder("pack/");
      for (const char* file : files) ASSERT_TRUE(archive.AddFile(file));
      archive.Finish();
    }
    // With the loose files gone, later reads can reach only the archive's copies.
    for (const char* file : files) folder_.Remove(file);
    ASSERT_TRUE(ResourceManager::Instance().Mount("Vyre.cab"));
  }

  ScratchRunFolder folder_;
  FakeTextureUploader uploader_;
  // Members are destroyed in reverse order: the material manager goes before the texture manager
  // it points to.
  std::unique_ptr<CTEXManager> textures_;
  std::unique_ptr<CMATManager> materials_;
};

TEST_F(MaterialManagerTest, UnknownNamesBecomeOneStageMaterialsOfTheirTexture) {
  LogCapture log(kLogMAT);
  CMATMaterial* font = materials_->GetMaterial("Fonts/NewDefault.png");
  ASSERT_NE(font, nullptr);
  EXPECT_EQ(font->Name(), "fonts/newdefault.png");
  ASSERT_EQ(font->StageCount(), 1);
  EXPECT_EQ(font->GetStage(0)->mapName, "Fonts/NewDefault.png");
  EXPECT_TRUE(font->GetStage(0)->flags & StageFlag::MAP);
  // Case and slash direction both fold into one key, so every spelling here reaches the same
  // material.
  EXPECT_EQ(materials_->GetMaterial("FONTS\\NEWDEFAULT.PNG"), materials_->GetMaterial("fonts\\newdefault.png"));
  EXPECT_EQ(materials_->GetMaterial("FONTS/NEWDEFAULT.PNG"), font);
  EXPECT_EQ(materials_->IndexOf(String("fonts/newdefault.png")), 0);
  // IndexOf matches only the folded key; the stage keeps the name as asked, but lookup does not
  // use it.
  EXPECT_EQ(materials_->IndexOf(String("Fonts/NewDefault.png")), -1);
  // Only one creation is logged: every later lookup found the existing material.
  EXPECT_EQ(log.Lines(), std::vector<std::string>{"Created new material - fonts/newdefault.png"});

  // Empty and null names give no material, and asking for an instance of an empty name creates
  // none.
  EXPECT_EQ(materials_->GetMaterial(""), nullptr);
  EXPECT_EQ(materials_->GetMaterial(static_cast<const char*>(nullptr)), nullptr);
  EXPECT_EQ(materials_->CreateInstance(String("")), nullptr);
  EXPECT_EQ(materials_->GetInstanceCount(), 0u);
}

TEST_F(MaterialManagerTest, FirstLibraryWinsUnlessItsMaterialLacksATexture) {
  ASSERT_TRUE(folder_.WriteText("first.mat", Block("Gem", "first.tga")));
  ASSERT_TRUE(folder_.WriteText("second.mat", Block("gem", "second.tga") + Block("Other", "other.tga")));

  // Textures resolved between the reads: the first definition is kept.
  ASSERT_TRUE(materials_->ReadLibrary("first.mat"));
  // Resolving between the reads marks "Gem" as done, so the second library's "gem" block does not
  // replace it. "Other" from the same file is still added, and both blocks count towards that
  // library.
  materials_->ResolveTextures();
  ASSERT_TRUE(materials_->ReadLibrary("second.mat"));
  CMATMaterial* gem = materials_->FindMaterial(String("GEM"));
  ASSERT_NE(gem, nullptr);
  // MAP names are upper-cased when read.
  EXPECT_EQ(gem->GetStage(0)->mapName, "FIRST.TGA");
  EXPECT_NE(materials_->FindMaterial(String("other")), nullptr);
  EXPECT_EQ(materials_->GetLibraryAt(1)->materialCount, 2u);

  // Read before any texture was resolved: the later block replaces it.
  CMATManager fresh(textures_.get());
  fresh.ReadLibrary("first.mat");
  fresh.ReadLibrary("second.mat");
  // No resolve happened between these reads, so the later "gem" block replaces the first.
  EXPECT_EQ(fresh.FindMaterial(String("gem"))->GetStage(0)->mapName, "SECOND.TGA");
}

TEST_F(MaterialManagerTest, LibraryRecordsAndBlankLines) {
  const std::string plain = Block("alpha", "a.tga") + Block("beta", "b.tga");
  // Adds blank lines, a space-only line, a stray "x" line and a CRLF blank around the same two
  // blocks. The byte-for-byte equal outputs show that none of them changes what is read.
  const std::string spaced = "\n \n" + Block("alpha", "a.tga") + "x\n\n\r\n" + Block("beta", "b.tga") + "\n";
  ASSERT_TRUE(folder_.WriteText("plain.mat", plain));
  ASSERT_TRUE(folder_.WriteText("spaced.mat", spaced));
  CMATManager other(textures_.get());
  ASSERT_TRUE(materials_->ReadLibrary("plain.mat"));
  ASSERT_TRUE(other.ReadLibrary("spaced.mat"));
  ASSERT_TRUE(materials_->WriteLibrary("plain.out"));
  ASSERT_TRUE(other.WriteLibrary("spaced.out"));
  EXPECT_EQ(materials_->GetMaterialCount(), 2u);
  EXPECT_EQ(other.GetMaterialCount(), 2u);
  EXPECT_EQ(other.GetMaterialAt(1)->GetStage(0)->mapName, "B.TGA");
  std::string plainOut, spacedOut;
  ASSERT_TRUE(ReadDiskText("plain.out", plainOut));
  ASSERT_TRUE(ReadDiskText("spaced.out", spacedOut));
  EXPECT_EQ(spacedOut, plainOut);

  // Reading the same file again appends a second library record instead of reusing the first.
  ASSERT_TRUE(materials_->ReadLibrary("plain.mat"));
  EXPECT_EQ(materials_->GetLibraryCount(), 2u);
  EXPECT_EQ(materials_->GetLibraryAt(1)->info->status, kLibraryRead);

  LogCapture log(kLogMAT);
  // A missing optional library gets the open-failed status. Only the "Reading" line is logged.
  EXPECT_FALSE(materials_->ReadLibrary("Resources/Materials/Missing.mat"));
  EXPECT_EQ(materials_->GetLibraryAt(2)->info->status, kLibraryOpenFailed);
  EXPECT_EQ(log.Lines(), std::vector<std::string>{"Reading MAT library : 'Resources/Materials/Missing.mat'"});
  // Writing into a folder that does not exist fails, and both the attempt and the failure are
  // logged.
  EXPECT_FALSE(materials_->WriteLibrary("no/such/folder/out.mat"));
  EXPECT_TRUE(log.Has("Writing MAT library to file : 'no/such/folder/out.mat'"));
  EXPECT_TRUE(log.Has("... FAILED."));
}

TEST_F(MaterialManagerTest, WrittenLibraryReadsBackTheSame) {
  ASSERT_TRUE(folder_.WriteText("Gems.mat",
                                "Ruby\n{\n\tCULL FRONT\n\t{\n\t\tMAP ruby.png\n\t\tMODIFY UV USCROLL 0 1 2\n"
                                "\t\tCOLOUR 1 0 0 1\n\t\tBLEND ADD\n\t}\n}\n" +
                                    Block("Emerald", "emerald.png")));
  ASSERT_TRUE(materials_->ReadLibrary("Gems.mat"));
  ASSERT_TRUE(materials_->WriteLibrary("Copy.mat"));
  CMATManager other(textures_.get());
  ASSERT_TRUE(other.ReadLibrary("Copy.mat"));
  ASSERT_EQ(other.GetMaterialCount(), 2u);
  CMATMaterial* ruby = other.FindMaterial(String("ruby"));
  ASSERT_NE(ruby, nullptr);
  EXPECT_EQ(ruby->Sides(), MaterialSide::FRONT);
  // This is the same mode value that MaterialStageTest expects for a plain USCROLL line, so the
  // wave survived the round trip.
  EXPECT_EQ(ruby->GetStage(0)->uvTracks[kUScroll].GetFlags(), 0x81);
  EXPECT_TRUE(ruby->GetStage(0)->flags & StageFlag::COLOUR);
}

TEST_F(MaterialManagerTest, ReloadReadsChangedLibrariesAndSkipsNewNames) {
  ASSERT_TRUE(folder_.WriteText("Live.mat", Block("wall", "old.tga")));
  // Fixed, far-apart times make the later rewrite count as a change however quickly the test runs.
  Touch("Live.mat", 1000000);
  ASSERT_TRUE(materials_->ReadLibrary("Live.mat"));
  materials_->ResolveTextures();
  const int32_t pending = materials_->PendingCount();

  // The modification time has not moved, so the library is not read again.
  materials_->ReloadLibrary();  // unchanged: nothing happens
  EXPECT_EQ(materials_->PendingCount(), pending);

  // "WALL" folds onto the existing "wall", which is replaced. "added" is new, so the reload skips
  // it.
  ASSERT_TRUE(folder_.WriteText("Live.mat", Block("added", "new.tga") + Block("WALL", "new.tga")));
  Touch("Live.mat", 2000000);
  LogCapture log(kLogMAT);
  materials_->ReloadLibrary();
  EXPECT_TRUE(log.Has("Reloading material library : Live.mat"));
  EXPECT_EQ(materials_->FindMaterial(String("wall"))->GetStage(0)->mapName, "NEW.TGA");
  EXPECT_EQ(materials_->FindMaterial(String("added")), nullptr);
  // The replaced "wall" needs its new texture resolved, which adds one to the pending count.
  EXPECT_EQ(materials_->PendingCount(), pending + 1);
  materials_->ReloadLibrary();  // the new time was remembered
  EXPECT_EQ(materials_->PendingCount(), pending + 1);
}

TEST_F(MaterialManagerTest, ResolveGivesEveryStageItsTextureAndRemoveKeepsSharedOnes) {
  ASSERT_TRUE(folder_.WriteText("lib.mat", Block("first", "Shared.tga") + Block("second", "shared.png") +
                                               "plain\n{\n\t{\n\t\tSOLID\n\t}\n\t{\n\t\tMAP solo.tga\n\t}\n}\n"));
  ASSERT_TRUE(materials_->ReadLibrary("lib.mat"));
  CMATMaterial* plain = materials_->FindMaterial(String("plain"));
  // Mipmapping is turned off before resolving, so the texture for solo.tga is created without it.
  plain->GetStage(1)->mipmap = 0;
  materials_->ResolveTextures();
  CMATMaterial* a = materials_->FindMaterial(String("first"));
  CMATMaterial* b = materials_->FindMaterial(String("second"));
  // "Shared.tga" and "shared.png" differ only in case and extension. They resolve to one texture,
  // since texture lookups fold case and drop extensions.
  EXPECT_EQ(a->GetStage(0)->texture, b->GetStage(0)->texture);
  // A SOLID stage without MAP gets the texture manager's default texture.
  EXPECT_EQ(plain->GetStage(0)->texture, textures_->DefaultTexture());
  CTEXTexture* solo = plain->GetStage(1)->texture;
  ASSERT_NE(solo, nullptr);
  EXPECT_FALSE(solo->Mipmap());
  EXPECT_EQ(materials_->PendingCount(), 0);
  // Four stages were resolved: one each for first and second, and two for plain.
  EXPECT_EQ(materials_->ResolvedThisCall(), 4);
  materials_->ResolveTextures();
  EXPECT_EQ(materials_->ResolvedThisCall(), 0) << "an idle call resolves nothing";

  const uint32_t textureCount = textures_->TextureCount();
  CMATInstance* instance = materials_->CreateInstance(String("plain"));
  ASSERT_NE(instance, nullptr);
  // Removing a material releases only textures that no other material still uses.
  materials_->RemoveMaterial(a);  // its texture is still b's
  EXPECT_EQ(textures_->TextureCount(), textureCount);
  materials_->RemoveMaterial(plain);  // the default stays; solo goes, and so does the instance
  EXPECT_EQ(textures_->TextureCount(), textureCount - 1);
  EXPECT_EQ(textures_->FindTexture(String("solo.tga")), nullptr);
  EXPECT_EQ(materials_->GetInstanceCount(), 0u);
  EXPECT_EQ(materials_->GetMaterialCount(), 1u);
}

TEST_F(MaterialManagerTest, InstancesReplayTheirMaterialFromTheirOwnTime) {
  // Alpha rises from 0 to 10 over 10 s and clips. So an instance time of t seconds gives alpha t
  // while t is at most 10.
  ASSERT_TRUE(folder_.WriteText("fx.mat", "glow\n{\n\t{\n\t\tMODIFY ALPHA 0 10 10 CLIP\n\t}\n}\n"));
  ASSERT_TRUE(materials_->ReadLibrary("fx.mat"));
  CMATMaterial* glow = materials_->FindMaterial(String("glow"));
  LogCapture log(kLogMAT);
  CMATInstance* first = materials_->CreateInstance(String("Glow"));
  ASSERT_NE(first, nullptr);
  EXPECT_TRUE(log.Has("New material instance created... [0] glow"));
  EXPECT_EQ(first->index, 0);
  EXPECT_EQ(glow->instanceCount, 1u);
  // Each step advances the instance's own time, and the stage shows the value for that time: 3 s
  // gives alpha 3.
  for (int i = 0; i < 3; ++i) materials_->UpdateBy(1.0f);
  EXPECT_FLOAT_EQ(first->time, 3.0f);
  EXPECT_FLOAT_EQ(glow->GetStage(0)->colour[3], 3.0f);

  CMATInstance* second = materials_->CreateInstance(String("glow"));
  EXPECT_EQ(second->index, 1);
  materials_->UpdateBy(1.0f);
  EXPECT_FLOAT_EQ(first->time, 4.0f);
  EXPECT_FLOAT_EQ(second->time, 1.0f);
  // The first instance is at 4 s and the second at 1 s. The second was applied last, so the stage
  // shows alpha 1.
  EXPECT_FLOAT_EQ(glow->GetStage(0)->colour[3], 1.0f);  // the last instance drew from its own time

  materials_->RemoveInstance(second);
  materials_->UpdateBy(1.0f);
  // Only the first instance is left, now at 5 s, so alpha is 5.
  EXPECT_FLOAT_EQ(glow->GetStage(0)->colour[3], 5.0f);
  materials_->RemoveInstance(first);
  EXPECT_EQ(glow->instanceCount, 0u);
}

TEST_F(MaterialManagerTest, OnlyMaterialsInUseMoveAndAPausedStepStillCreeps) {
  ASSERT_TRUE(folder_.WriteText("fx.mat", "scroll\n{\n\t{\n\t\tMODIFY UV USCROLL 0 1 1\n\t}\n}\n"));
  ASSERT_TRUE(materials_->ReadLibrary("fx.mat"));
  CMATMaterial* scroll = materials_->FindMaterial(String("scroll"));
  // A material created from a bare texture name starts out not in use.
  CMATMaterial* idle = materials_->GetMaterial("idle.tga");
  EXPECT_FALSE(idle->InUse());

  // A paused clock's step of 0 becomes the fader's 0.01 s.
  materials_->UpdateBy(0.0f);
  // USCROLL 0 1 1 moves 0 to 1 in 1 s, so the 0.01 s step gives 0.01.
  EXPECT_NEAR(scroll->GetStage(0)->uvTracks[kUScroll].GetCurrent(), 0.01f, 1e-6f);
  scroll->SetInUse(false);
  materials_->UpdateBy(0.5f);
  // The material is out of use, so the half-second step does not move its track.
  EXPECT_NEAR(scroll->GetStage(0)->uvTracks[kUScroll].GetCurrent(), 0.01f, 1e-6f);
}

TEST_F(MaterialManagerTest, GarbageAndTruncatedLibrariesAreSurvived) {
  const std::string library = Block("one", "a.tga") + "two\n{\n\tCULL BOTH\n\t{\n\t\tMODIFY UV USTEP 4 2\n\t}\n}\n";
  // Every third prefix of the library must read without failing, and no prefix yields more than
  // three materials.
  for (size_t length = 0; length < library.size(); length += 3) {
    ASSERT_TRUE(folder_.WriteText("cut.mat", library.substr(0, length)));
    CMATManager manager(textures_.get());
    EXPECT_TRUE(manager.ReadLibrary("cut.mat"));
    EXPECT_LE(manager.GetMaterialCount(), 3u);
  }
  Bytes noise;
  uint32_t state = 99;
  for (int i = 0; i < 5000; ++i) {
    // A fixed-seed linear congruential sequence. Its top byte gives the same noise on every run.
    state = state * 1664525u + 1013904223u;
    noise.push_back(uint8_t(state >> 24));
  }
  ASSERT_TRUE(folder_.Write("noise.mat", noise));
  LogCapture log(kLogDBG);
  // The upper-case name still finds noise.mat on disk, and the log names it as the disk spells it.
  EXPECT_FALSE(materials_->ReadLibrary("NOISE.mat"));
  EXPECT_EQ(materials_->GetLibraryAt(0)->info->status, kLibraryRefused);
  EXPECT_EQ(materials_->GetMaterialCount(), 0u) << "no material is named after binary bytes";
  EXPECT_EQ(materials_->PendingCount(), 0);
  EXPECT_EQ(log.Lines(), std::vector<std::string>{"Cannot load noise.mat (not a material library: it holds bytes no "
                                                  "text file holds); the game goes on without it"});
}

// A library the game cannot use is named as the disk spells it (its folders
// as they stand there where the file itself is missing), with the system's
// reason or why it was refused. One that does not open is named only when
// the game data must hold it, and once for the run.
TEST_F(MaterialManagerTest, ALibraryThatCannotBeUsedIsNamedAsOnDiskWithItsReason) {
  // Creates vyre/textures/GUI but not Materials.txt in it, so the first case fails with the
  // folders spelled as the disk holds them.
  ASSERT_TRUE(folder_.WriteText("vyre/textures/GUI/Other.txt", ""));
  ASSERT_TRUE(platform::MakeFolder(folder_.RunPath() + "/Shelf"));
  // A folder named Gems.mat makes the open fail with the system's "Is a directory".
  ASSERT_TRUE(platform::MakeFolder(folder_.RunPath() + "/Shelf/Gems.mat"));
  // Plain.mat is a file, so using it as a folder in the second path fails with "Not a directory".
  ASSERT_TRUE(folder_.WriteText("Plain.mat", ""));
  ASSERT_TRUE(folder_.WriteText("Big/Huge.mat", Block("huge", "huge.tga")));
  // Grows the file one byte past the text-file limit, so it is refused for size before it is
  // parsed.
  ASSERT_EQ(truncate((folder_.RunPath() + "/Big/Huge.mat").c_str(), off_t(kMostTextFileBytes) + 1), 0);
  struct Case {
    const char* asked;
    bool needed;
    int32_t status;
    const char* line;  // nullptr: the terminal says nothing
  };
  const Case cases[] = {
      {"Vyre\\Textures\\GUI\\Materials.txt", true, kLibraryOpenFailed,
       "Cannot load vyre/textures/GUI/Materials.txt (No such file or directory)"},
      {"shelf/gems.MAT", true, kLibraryOpenFailed, "Cannot load Shelf/Gems.mat (Is a directory)"},
      {"plain.mat/Gems.mat", true, kLibraryOpenFailed, "Cannot load Plain.mat/Gems.mat (Not a directory)"},
      {"BIG/huge.mat", false, kLibraryRefused, "Cannot load Big/Huge.mat (larger than 67108864 bytes)"},
      // Named once for the run; an optional library that is not there is
      // no news.
      {"VYRE/Textures/GUI/Materials.txt", true, kLibraryOpenFailed, nullptr},
      {"Models/Optional.TXT", false, kLibraryOpenFailed, nullptr},
  };
  for (const Case& c : cases) {
    // A capture per case, so each case's expected lines are checked alone.
    LogCapture log(kLogDBG);
    // Needed cases go through ReadNeededLibrary and the others through ReadLibrary. Every case
    // here fails.
    EXPECT_FALSE(c.needed ? materials_->ReadNeededLibrary(c.asked) : materials_->ReadLibrary(c.asked)) << c.asked;
    // Each read appends a library record, so the last one holds this case's status.
    EXPECT_EQ(materials_->GetLibraryAt(materials_->GetLibraryCount() - 1)->info->status, c.status) << c.asked;
    const std::vector<std::string> expected =
        c.line != nullptr ? std::vector<std::string>{std::string(c.line) + "; the game goes on without it"}
                          : std::vector<std::string>{};
    EXPECT_EQ(log.Lines(), expected) << c.asked;
  }
  EXPECT_EQ(materials_->GetMaterialCount(), 0u);
  EXPECT_EQ(materials_->PendingCount(), 0);
}

TEST_F(MaterialManagerTest, ABlockWithoutStagesHoldsNothingPending) {
  // Such a material has no texture to resolve: it counts as done, so a
  // loading screen waiting for the queue to empty goes on.
  ASSERT_TRUE(folder_.WriteText("odd.mat", "broken\nno brace here\n" + Block("fine", "fine.tga")));
  ASSERT_TRUE(materials_->ReadLibrary("odd.mat"));
  materials_->ResolveTextures();
  EXPECT_EQ(materials_->PendingCount(), 0);
  EXPECT_EQ(materials_->FindMaterial(String("broken"))->StageCount(), 0);

  // Read again while the fine one still waits for its texture.
  CMATManager fresh(textures_.get());
  ASSERT_TRUE(fresh.ReadLibrary("odd.mat"));
  // Reads the same library twice before resolving. The pending count still drops to 0 once
  // textures are resolved.
  ASSERT_TRUE(fresh.ReadLibrary("odd.mat"));
  fresh.ResolveTextures();
  EXPECT_EQ(fresh.PendingCount(), 0);
}

TEST_F(MaterialManagerTest, LibrariesAndPngTexturesComeFromAMountedArchive) {
  ASSERT_TRUE(folder_.WriteText("pack/Materials/Gems.mat", Block("ruby", "textures/gem.png")));
  // The picture's bytes are 9, 8 and 7, which are checked against the upload below.
  ASSERT_TRUE(folder_.Write("pack/Textures/Gem.png", MakePng({1, 1, 2, 8, {9, 8, 7}, {}, {}, false})));
  MountPack({"pack/Materials/Gems.mat", "pack/Textures/Gem.png"});

  // The library entry is read to its own end, not into the PNG behind it.
  EXPECT_TRUE(materials_->ReadLibrary("Materials\\Gems.mat"));
  ASSERT_EQ(materials_->GetMaterialCount(), 1u);
  materials_->ResolveTextures();
  // Loads the queued texture while the archive is still mounted, so its PNG can be read from it.
  textures_->LoadQueued(false);
  CTEXTexture* gem = materials_->FindMaterial(String("ruby"))->GetStage(0)->texture;
  ResourceManager::Instance().UnmountAll();
  ASSERT_NE(gem, nullptr);
  EXPECT_EQ(gem->Status(), kTextureLoaded) << gem->Message().Chars();
  // The fake uploader kept what was sent to the GL name, so the pixels prove the picture came from
  // the archive.
  EXPECT_EQ(uploader_.UploadOf(gem->GLName())->pixels, (Bytes{9, 8, 7}));
}

TEST_F(MaterialManagerTest, AGarbageLibraryInAnArchiveIsRefused) {
  Bytes noise(3000);
  // Deterministic non-text bytes, written into the archive as a library.
  for (size_t i = 0; i < noise.size(); ++i) noise[i] = uint8_t(i * 7919u >> 3);
  ASSERT_TRUE(folder_.Write("pack/Materials/Gems.mat", noise));
  ASSERT_TRUE(folder_.WriteText("pack/Materials/Other.mat", Block("ruby", "ruby.png")));
  MountPack({"pack/Materials/Gems.mat", "pack/Materials/Other.mat"});
  LogCapture log(kLogDBG);
  EXPECT_FALSE(materials_->ReadLibrary("Materials/Gems.mat"));
  // Refusing one entry does not stop the next library in the same archive from reading.
  EXPECT_TRUE(materials_->ReadLibrary("Materials/Other.mat"));
  ResourceManager::Instance().UnmountAll();
  EXPECT_EQ(materials_->GetMaterialCount(), 1u);
  EXPECT_TRUE(log.Contains("Cannot load Materials/Gems.mat (not a material library"));
}

}  // namespace
