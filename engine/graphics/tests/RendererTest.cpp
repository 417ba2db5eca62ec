// The renderer's arithmetic, its font files and its light mapping, with no
// GL context: screen projection, the depth-offset factor, pass counts, font
// names, the engine font file, BMFont descriptions and width tables.

#include <GL/gl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>

#include "engine/foundation/Log.h"
#include "engine/foundation/ResourceManager.h"
#include "engine/foundation/tests/support/LogLines.h"
#include "engine/graphics/GFXDisplay.h"
#include "engine/graphics/GFXFont.h"
#include "engine/graphics/GFXLight.h"
#include "engine/graphics/GraphicsFiles.h"
#include "engine/graphics/Material.h"
#include "platform/FileSystem.h"
#include "support/ScratchRunFolder.h"

namespace {

// Identity view and an orthographic projection that maps (x, y) straight to
// overlay window coordinates, with depth -1..1.
void CaptureOverlayOrtho() {
  // The ortho matrix sends x to 2x/800 - 1 and z to -z, so x = 800 lands at 1 and a point at z =
  // -2 gets depth 2, past the far plane, while z = 1 gets depth -1, on the near plane.
  const double identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  // glOrtho(0, 800, 0, 600, -1, 1), column-major.
  const double ortho[16] = {2.0 / 800, 0, 0, 0, 0, 2.0 / 600, 0, 0, 0, 0, -1, 0, -1, -1, 0, 1};
  const int viewport[4] = {0, 0, 32, 32};  // the captured size is never used
  GFXDisplay::SetCapturedMatrices(identity, ortho, viewport);
}

// The visible box is x in 0..800 and y in 0..600, edges included, widened by the margin (10
// across, 5 up and down). So x = -5 is inside and x = -11 is not. y is flipped as 600 - y, which
// is how y = -5 gives 605.
TEST(RendererProjection, ProjectToScreenTable) {
  CaptureOverlayOrtho();
  const Vector2 margin(10.0f, 5.0f);
  struct Case {
    Vector3 point;
    const Vector2* margin;
    bool visible;
    Vector2 expected;
  } cases[] = {
      {{400, 300, 0}, nullptr, true, {400, 300}},
      {{0, 600, 0}, nullptr, true, {0, 0}},      // y flips: top of the window is 0
      {{800, 0, 0}, nullptr, true, {800, 600}},  // the far corner is still inside
      {{800.5f, 600, 0}, nullptr, false, {800.5f, 0}},
      {{-5, 300, 0}, &margin, true, {-5, 300}},  // inside the widened box
      {{-11, 300, 0}, &margin, false, {-11, 300}},
      {{400, -5, 0}, &margin, true, {400, 605}},
      {{400, 300, -2}, nullptr, false, {400, 300}},  // beyond the far plane
      {{400, 300, 1}, nullptr, true, {400, 300}},    // on the near plane
  };
  // The point is written to out even when ProjectToScreen reports it as not visible, so every case
  // checks out as well as the result.
  for (const Case& c : cases) {
    Vector2 out;
    EXPECT_EQ(GFXDisplay::ProjectToScreen(c.point, &out, c.margin), c.visible)
        << c.point.x << "," << c.point.y << "," << c.point.z;
    EXPECT_NEAR(out.x, c.expected.x, 1e-3f);
    EXPECT_NEAR(out.y, c.expected.y, 1e-3f);
  }
}

// Worked numbers: e = -2 * 1500 * 1 * 1 / (1501 * 10 * 11) = -3000 / 165110, about -0.01817, so
// the factor is about 0.98183.
TEST(RendererProjection, DepthOffsetFactor) {
  // e = -2 far near d / ((far + near) z (z + d)).
  const float nearPlane = 1.0f, farPlane = 1500.0f, d = 1.0f, z = 10.0f;
  const float e = -2.0f * farPlane * nearPlane * d / ((farPlane + nearPlane) * z * (z + d));
  EXPECT_FLOAT_EQ(GFXDisplay::DepthOffsetFactor(nearPlane, farPlane, d, z), 1.0f + e);
  // A camera at the origin, or a projection never set, leaves depth alone
  // instead of dividing by zero.
  EXPECT_FLOAT_EQ(GFXDisplay::DepthOffsetFactor(nearPlane, farPlane, d, 0.0f), 1.0f);
  // Near and far both zero make the denominator zero.
  EXPECT_FLOAT_EQ(GFXDisplay::DepthOffsetFactor(0.0f, 0.0f, d, z), 1.0f);
  // d = -z makes z + d zero; the factor stays 1.
  EXPECT_FLOAT_EQ(GFXDisplay::DepthOffsetFactor(nearPlane, farPlane, -z, z), 1.0f);
}

// A null material and a material with no stages both count as one pass; after that, the count
// follows the number of stages.
TEST(RendererMaterials, OnePassPerStageAtLeastOne) {
  EXPECT_EQ(GFXDisplay::PassCount(nullptr), 1);
  CMATMaterial material;
  EXPECT_EQ(GFXDisplay::PassCount(&material), 1);
  ASSERT_TRUE(material.AllocateStages(3));
  EXPECT_EQ(GFXDisplay::PassCount(&material), 3);
}

TEST(RendererLights, IndexPicksTheGlLight) {
  const struct {
    int32_t index;
    GLenum light;
  } cases[] = {{0, GL_LIGHT0},  {1, GL_LIGHT1},   {6, GL_LIGHT6},   {7, GL_LIGHT0},
               {-1, GL_LIGHT0}, {257, GL_LIGHT1}, {1000, GL_LIGHT0}};
  for (const auto& c : cases) {
    GFXLight light;
    light.SetIndex(c.index);
    EXPECT_EQ(light.GlLight(), c.light) << c.index;
  }
  // GlLight and GetLight follow different rules: GlLight maps index 7 to GL_LIGHT0, yet
  // GetLight(7) differs from GetLight(0), while GetLight(8) equals GetLight(0).
  EXPECT_EQ(GetLight(8), GetLight(0));
  EXPECT_NE(GetLight(7), GetLight(0));
}

// Fonts live in GFXDisplay's shared list, so DeleteAllFonts first clears any font an earlier test
// left behind. Each PrintAt then logs once, and the size queries answer 0 instead of reading a
// null font.
TEST(RendererText, PrintAtWithoutFontLogsAndDrawsNothing) {
  LogCapture log(kLogGFX);
  GFXDisplay::DeleteAllFonts();
  GFXDisplay::PrintAt(3, "text", 10, 10);
  GFXDisplay::PrintAt(-1, "text", 10, 10);  // means font 0, which is missing too
  EXPECT_EQ(log.Lines(), (std::vector<std::string>{"[GFXDisplay] Attempting to PrintAt with a NULL font",
                                                   "[GFXDisplay] Attempting to PrintAt with a NULL font"}));
  EXPECT_EQ(GFXDisplay::GetFontHeight(3), 0);
  EXPECT_EQ(GFXDisplay::GetTextWidth(3, "abc"), 0);
}

TEST(FontNames, BaseNameDropsTheLastExtensionOnly) {
  const struct {
    const char* name;
    const char* base;
  } cases[] = {{"Fonts/NewDefault.png", "Fonts/NewDefault"},
               {"Fonts/Big.v2.png", "Fonts/Big.v2"},
               {"../data.d/font", "../data.d/font"},
               {"data.d\\font", "data.d\\font"},
               {"font", "font"},
               {"", ""}};
  // Only a dot in the last path component starts an extension, and both '/' and '\\' end a
  // component. A name with no dot, or an empty name, comes back as it was.
  for (const auto& c : cases) EXPECT_STREQ(FontBaseName(c.name).Chars(), c.base) << c.name;
}

// Writes the value little-endian, low byte first: 14 becomes 0E 00 00 00.
void PutInt(Bytes& bytes, uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes.push_back(uint8_t(value >> (8 * i)));
}

// A resource archive holding one file: header, contents, directory.
Bytes PackedArchive(const std::string& name, const std::string& contents) {
  // The header is 14 bytes: the 6 tag bytes and two 4-byte values. The contents therefore start at
  // offset 14, and the first value, 14 + size, points just past them, where the directory entry is
  // appended.
  Bytes bytes = {'C', 'A', 'B', '0', '1', 0};
  PutInt(bytes, uint32_t(14 + contents.size()));
  PutInt(bytes, 1);
  bytes.insert(bytes.end(), contents.begin(), contents.end());
  PutInt(bytes, 1);
  // The directory entry locates the one file by offset 14 and the contents' size, then gives its
  // NUL-ended name.
  PutInt(bytes, 14);
  PutInt(bytes, uint32_t(contents.size()));
  bytes.insert(bytes.end(), name.begin(), name.end());
  bytes.push_back(0);
  return bytes;
}

// A file that cannot be opened yields an empty string, which makes the checks on its text fail
// rather than crash.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The table holds width i for code i, except code 65 ('A'), which gets 200. That makes one entry
// above 127 distinguishable from the identity pattern.
TEST(FontFiles, WidthTableWritesAnEngineFontThatReadsBackTheSame) {
  ScratchRunFolder run;
  Bytes table(256);
  for (int i = 0; i < 256; ++i) table[size_t(i)] = uint8_t(i);
  table[65] = 200;
  ASSERT_TRUE(run.Write("Fonts/Grid.dat", table));

  GFXFont first;
  // The ".png" name is cut to its base, and the width table is found at that base plus ".dat".
  ASSERT_TRUE(first.Load("Fonts/Grid.png"));  // the texture name finds the table
  EXPECT_EQ(first.type, GFXFont::kBitmap);
  EXPECT_STREQ(first.name.Chars(), "Fonts/Grid");
  ASSERT_NE(first.material, nullptr);
  EXPECT_EQ(first.material->GetStage(0)->mipmap, 2);
  EXPECT_NE(first.material->GetStage(0)->flags & StageFlag::BLEND, 0u);
  EXPECT_EQ(first.material->Sides() & MaterialSide::BACK, 0u);

  const std::string written = ReadFile("Fonts/Grid.fnt");
  // Widths are written as signed bytes: 200 is stored as 200 - 256 = -56, and 255 as -1. Reading
  // them back restores the unsigned values.
  EXPECT_EQ(written.rfind("[IMAGE]Fonts/Grid\n[HW]16,16\n[SHADOW]0\n[OUTLINE]0\n[ITALICS]0\n[0]0\n", 0), 0u);
  EXPECT_NE(written.find("\n[65]-56\n"), std::string::npos);
  EXPECT_NE(written.find("\n[255]-1\n"), std::string::npos);

  // With the ".dat" gone, the second Load can only succeed from the ".fnt" that the first Load
  // wrote.
  run.Remove("Fonts/Grid.dat");
  GFXFont second;
  ASSERT_TRUE(second.Load("Fonts/Grid"));
  EXPECT_EQ(second.type, GFXFont::kBitmap);
  EXPECT_EQ(0, memcmp(first.widths, second.widths, 256));
  EXPECT_EQ(second.widths[65], 200);
  // The [HW] line of the written file becomes the scale.
  EXPECT_FLOAT_EQ(second.scale.x, 16.0f);
  EXPECT_FLOAT_EQ(second.scale.y, 16.0f);
  // A font read back from ".fnt" gets mipmap 0 on its stage, where the ".dat" path gave 2.
  EXPECT_EQ(second.material->GetStage(0)->mipmap, 0);
  // Unsigned codes: characters above 127 count with their own widths.
  EXPECT_FLOAT_EQ(second.GetTextWidth("\xC8\xFF"), 200.0f + 255.0f);
  // 'A' is code 65, so its width is the 200 placed in the table.
  EXPECT_FLOAT_EQ(second.GetTextWidth("A"), 200.0f);
}

// Covers the fields the width-table test leaves at their defaults: an uneven scale, shadow on,
// outline 1, and the last width entry.
TEST(FontFiles, EngineFontFlagsRoundTrip) {
  ScratchRunFolder run;
  GFXFont font;
  font.name = "Fonts/Flags";
  font.scale.Set(12.0f, 14.0f);
  font.shadow = true;
  font.outline = 1;
  font.italic = 0;
  font.widths[255] = 128;
  ASSERT_TRUE(font.WriteText("Flags.fnt"));
  GFXFont back;
  ASSERT_TRUE(back.ReadText("Flags.fnt"));
  EXPECT_FLOAT_EQ(back.scale.x, 12.0f);
  EXPECT_FLOAT_EQ(back.scale.y, 14.0f);
  EXPECT_TRUE(back.shadow);
  EXPECT_EQ(back.outline, 1);
  EXPECT_EQ(back.italic, 0);
  EXPECT_EQ(back.widths[255], 128);
}

TEST(FontFiles, MissingShortAndUnwritableFiles) {
  ScratchRunFolder run;
  LogCapture log(kLogGFX);
  GFXFont missing;
  EXPECT_FALSE(missing.Load("Fonts/Nothing.png"));
  EXPECT_EQ(missing.type, GFXFont::kNone);

  // Ten bytes of 7: a table whose length is not 256 fails the load and leaves the font at kNone,
  // with the logged line naming the byte count.
  ASSERT_TRUE(run.Write("Fonts/Short.dat", Bytes(10, 7)));
  GFXFont shortTable;
  EXPECT_FALSE(shortTable.Load("Fonts/Short"));
  EXPECT_EQ(shortTable.type, GFXFont::kNone);
  EXPECT_TRUE(log.Has("Font Fonts/Short.dat : width table holds 10 bytes, not 256"));

  // A table read from an archive whose folder is not on the disk: the ".fnt"
  // cannot be written beside it, and the font still loads.
  ASSERT_TRUE(run.Write("Packed.cab", PackedArchive("Packed/Locked.dat", std::string(256, '\x09'))));
  // The archive is mounted only for the load; the checks after the unmount use values the font
  // already copied.
  ASSERT_TRUE(ResourceManager::Instance().Mount("Packed.cab"));
  GFXFont locked;
  EXPECT_TRUE(locked.Load("Packed/Locked"));
  ResourceManager::Instance().UnmountAll();
  EXPECT_EQ(locked.type, GFXFont::kBitmap);
  // All 256 bytes of the packed table are 9. The failed ".fnt" write is logged, but Load still
  // returns true with a bitmap font.
  EXPECT_EQ(locked.widths[100], 9);
  EXPECT_TRUE(log.Has("Font Packed/Locked : could not write Packed/Locked.fnt"));
}

// A font that cannot be loaded is named once by the file the program tried,
// as the disk spells it, with the system's or the reader's reason: a ".fnt"
// that was there and refused, else the ".dat" tried last.
TEST(FontFiles, AFontThatCannotBeLoadedNamesTheFileTriedAndWhy) {
  // Lookup ignores case, and the line spells the path as the disk does: "FONTS/shelf.png" finds
  // fonts/Shelf.fnt. A ".fnt" that exists but is refused (Both) is named ahead of a short ".dat".
  // Huge is padded to one byte past kMostFontFileBytes.
  ScratchRunFolder run;
  ASSERT_TRUE(platform::MakeFolder(run.RunPath() + "/fonts"));
  ASSERT_TRUE(platform::MakeFolder(run.RunPath() + "/fonts/Shelf.fnt"));
  ASSERT_TRUE(platform::MakeFolder(run.RunPath() + "/fonts/Both.fnt"));
  ASSERT_TRUE(run.Write("fonts/Both.dat", Bytes(10, 7)));
  ASSERT_TRUE(run.Write("fonts/Short.dat", Bytes(10, 7)));
  ASSERT_TRUE(run.WriteText("fonts/Empty.fnt", ""));
  ASSERT_TRUE(run.WriteText("fonts/Huge.fnt", "[IMAGE]fonts/Huge\n"));
  ASSERT_EQ(truncate((run.RunPath() + "/fonts/Huge.fnt").c_str(), off_t(kMostFontFileBytes) + 1), 0);
  const struct {
    const char* asked;
    const char* line;  // nullptr: the terminal says nothing
  } cases[] = {
      {"Fonts/Gone.png", "Cannot load fonts/Gone.dat (No such file or directory)"},
      {"FONTS/shelf.png", "Cannot load fonts/Shelf.fnt (Is a directory)"},
      {"Fonts/Both.png", "Cannot load fonts/Both.fnt (Is a directory)"},
      {"Fonts/Short.png", "Cannot load fonts/Short.dat (width table holds 10 bytes, not 256)"},
      {"Fonts/Empty.png", "Cannot load fonts/Empty.fnt (the file is empty)"},
      {"Fonts/Huge.png", "Cannot load fonts/Huge.fnt (larger than 1048576 bytes)"},
      {"fonts/gone.png", "Cannot load fonts/gone.dat (No such file or directory)"},
      {"Fonts/Gone", nullptr},  // named once for the run
  };
  for (const auto& c : cases) {
    // A fresh capture per case checks each AddFont's terminal lines on their own.
    LogCapture log(kLogDBG);
    // AddFont still returns an index for a font that failed to load; the slot holds a font of type
    // kNone.
    const int index = GFXDisplay::AddFont(c.asked);
    ASSERT_NE(GFXDisplay::GetFont(index), nullptr) << c.asked;
    EXPECT_EQ(GFXDisplay::GetFont(index)->type, GFXFont::kNone) << c.asked;
    const std::vector<std::string> expected =
        c.line != nullptr ? std::vector<std::string>{std::string(c.line) + "; the game goes on without it"}
                          : std::vector<std::string>{};
    EXPECT_EQ(log.Lines(), expected) << c.asked;
  }
  // Clears the failed fonts from the shared list so later tests start without them.
  GFXDisplay::DeleteAllFonts();
}

// Of the char lines, ids 40 and 177 are kept; -3, 300 and 178 are dropped, and the garbage line is
// skipped. firstCharacter is the lowest kept id, 40, and the scale takes the texture size.
TEST(FontFiles, BMFontKeepsCharactersUpTo177) {
  std::string text =
      "info face=\"Test\" size=32 bold=0 italic=0 charset=\"\" unicode=0 stretchH=100 smooth=1 aa=1 "
      "padding=0,0,0,0 spacing=1,1\n"
      "common lineHeight=32 base=26 scaleW=256 scaleH=128 pages=1 packed=0\n"
      "page id=0 file=\"Fonts/bm.png\"\n"
      "chars count=5\n";
  auto charLine = [](int id, int x) {
    return "char id=" + std::to_string(id) + "\tx=" + std::to_string(x) +
           "\ty=4\twidth=10\theight=12\txoffset=1\tyoffset=2\txadvance=11\tpage=0\tchnl=0\n";
  };
  text +=
      charLine(40, 8) + "garbage line\n" + charLine(-3, 1) + charLine(300, 1) + charLine(177, 20) + charLine(178, 30);
  GFXFont font;
  ASSERT_TRUE(font.ReadBMFont(text.data(), text.size()));
  ASSERT_NE(font.info, nullptr);
  EXPECT_EQ(font.info->lineHeight, 32);
  EXPECT_EQ(font.info->textureWidth, 256);
  EXPECT_EQ(font.info->textureHeight, 128);
  EXPECT_EQ(font.info->firstCharacter, 40);
  EXPECT_FLOAT_EQ(font.scale.x, 256.0f);
  EXPECT_FLOAT_EQ(font.scale.y, 128.0f);
  EXPECT_EQ(font.info->glyphs[40].present, 1);
  EXPECT_EQ(font.info->glyphs[40].x, 8);
  EXPECT_EQ(font.info->glyphs[40].xAdvance, 11);
  EXPECT_EQ(font.info->glyphs[177].present, 1);
  EXPECT_EQ(font.info->glyphs[178].present, 0);
  ASSERT_NE(font.material, nullptr);
  // The material is named from the page file, lower-cased.
  EXPECT_STREQ(font.material->Name().Chars(), "fonts/bm.png");
  EXPECT_EQ(font.material->GetStage(0)->mipmap, 3);

  // A BMFont description reached through ReadText.
  ScratchRunFolder run;
  // The same BMFont text saved as a ".fnt" is recognised when reached through Load and ReadText.
  ASSERT_TRUE(run.WriteText("Fonts/bm.fnt", text));
  GFXFont loaded;
  ASSERT_TRUE(loaded.Load("Fonts/bm.png"));
  ASSERT_NE(loaded.info, nullptr);
  EXPECT_EQ(loaded.info->glyphs[40].present, 1);
  // A negative font index reports height 0.
  EXPECT_EQ(GFXDisplay::GetFontHeight(-5), 0);
}

TEST(FontFiles, TruncatedEngineFontKeepsWhatItRead) {
  ScratchRunFolder run;
  // The text stops partway through the [SHADOW] key. Load still succeeds: the image and the 8,9
  // scale are kept, shadow stays false, and every width stays 0.
  ASSERT_TRUE(run.WriteText("Fonts/Cut.fnt", "[IMAGE]Fonts/Cut\n[HW]8,9\n[SHA"));
  GFXFont font;
  ASSERT_TRUE(font.Load("Fonts/Cut"));
  EXPECT_FLOAT_EQ(font.scale.x, 8.0f);
  EXPECT_FLOAT_EQ(font.scale.y, 9.0f);
  EXPECT_FALSE(font.shadow);
  for (uint8_t width : font.widths) EXPECT_EQ(width, 0);
}

}  // namespace
