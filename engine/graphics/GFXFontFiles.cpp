// Loading fonts: the engine font file, BMFont descriptions and ".dat" width
// tables, and writing the engine font file.

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/foundation/ResourceManager.h"
#include "engine/graphics/GFXDisplay.h"
#include "engine/graphics/GFXFont.h"
#include "engine/graphics/GraphicsFiles.h"
#include "engine/graphics/Material.h"
#include "engine/graphics/MaterialManager.h"
#include "platform/AtomicFile.h"
#include "platform/Path.h"

namespace {

// Each source of a font passes its own mipmap setting to PrepareFontMaterial.
constexpr int32_t kMipmapEngineFont = 0;
constexpr int32_t kMipmapWidthTable = 2;
constexpr int32_t kMipmapBMFont = 3;
// A width table holds one byte per character code; bytes beyond 256 are ignored.
constexpr size_t kWidthTableBytes = 256;
// The highest character id a BMFont description is read up to.
constexpr int kLastBMFontCharacter = 177;

// Splits text into lines (without "\r\n").
std::vector<std::string> SplitLines(const char* text, size_t length) {
  // A newline at the very end adds no empty last line: "a\nb\n" gives "a" and "b", while "a\n\nb"
  // keeps the empty middle line. Empty text gives no lines.
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t i = 0; i <= length; ++i) {
    if (i == length || text[i] == '\n') {
      if (i == length && start == length) break;
      size_t end = i;
      if (end > start && text[end - 1] == '\r') --end;
      lines.emplace_back(text + start, end - start);
      start = i + 1;
    }
  }
  return lines;
}

// Reads a whole font file. `told` receives the file's name for the player
// and whether something stood there; when it is not read, also why.
bool ReadFontFile(const char* path, std::string& bytes, GFXFontReadFailure& told) {
  LooseFileLookup lookup;
  const ResourceRead read = ResourceManager::Instance().ReadWhole(path, kMostFontFileBytes, bytes, &lookup);
  // Found is set when anything was read or the disk lookup named a file, so a folder under the
  // name counts as found.
  told.found = read != ResourceRead::kNotOpened || !lookup.nameOnDisk.IsEmpty();
  told.file = NameForPlayer(path, lookup).c_str();
  if (read == ResourceRead::kRead && !bytes.empty()) return true;
  // A file that reads but is empty is refused with its own reason. Otherwise the lookup's failure
  // text is passed on.
  told.reason = read == ResourceRead::kRead ? "the file is empty" : lookup.failure.Chars();
  return false;
}

}  // namespace

// The dot is searched only after the last slash of either kind, so "Fonts.v1/Big" stays whole.
// strrchr takes the last dot, so "Big.v2.png" keeps ".v2".
String FontBaseName(const char* name) {
  String base(name != nullptr ? name : "");
  const char* text = base.Chars();
  const char* slash = std::strrchr(text, '/');
  const char* backslash = std::strrchr(text, '\\');
  if (backslash != nullptr && (slash == nullptr || backslash > slash)) slash = backslash;
  const char* dot = std::strrchr(slash != nullptr ? slash : text, '.');
  if (dot == nullptr) return base;
  // Both pointers lie in base's own text, so their difference is the length to keep.
  return base.Left(int(dot - text));
}

void PrepareFontMaterial(CMATMaterial* material, int32_t mipmap) {
  if (material == nullptr) return;
  material->SetSides(material->Sides() & ~MaterialSide::BACK);
  CMATStage* first = material->GetStage(0);
  if (first == nullptr) return;
  first->flags |= StageFlag::BLEND;
  first->mipmap = mipmap;
}

// Tries the ".fnt" first and the ".dat" second. Only the ".dat" path sets the material here; a
// ".fnt" names its material inside the file.
bool GFXFont::Load(const char* fileName, GFXFontReadFailure* outFailure) {
  const String base = FontBaseName(fileName);
  name = base;
  String fntPath = base;
  fntPath += ".fnt";
  GFXFontReadFailure fntFailure;
  if (ReadText(fntPath.Chars(), &fntFailure)) {
    type = kBitmap;
    return true;
  }

  String datPath = base;
  datPath += ".dat";
  GFXFontReadFailure datFailure;
  if (!ReadWidthTable(datPath.Chars(), &datFailure)) {
    // A ".fnt" that was there and refused says the most; else the ".dat",
    // the form tried last.
    if (outFailure != nullptr) *outFailure = fntFailure.found ? fntFailure : datFailure;
    return false;
  }
  material = CMATManager::GetInstance()->GetMaterial(base);
  PrepareFontMaterial(material, kMipmapWidthTable);
  // Later loads read the ".fnt"; when it cannot be written they read the
  // table again, so the font is usable either way.
  if (!WriteText(fntPath.Chars())) GFXDisplay::Log("Font %s : could not write %s", name.Chars(), fntPath.Chars());
  type = kBitmap;
  return true;
}

bool GFXFont::ReadWidthTable(const char* path, GFXFontReadFailure* outFailure) {
  GFXFontReadFailure failure;
  // told is the caller's record when one is given, else a local one, so the code below writes in
  // one place either way.
  GFXFontReadFailure& told = outFailure != nullptr ? *outFailure : failure;
  std::string table;
  if (!ReadFontFile(path, table, told)) return false;
  if (table.size() < kWidthTableBytes) {
    // For example, a 100-byte file gives "width table holds 100 bytes, not 256".
    told.reason = ("width table holds " + std::to_string(table.size()) + " bytes, not 256").c_str();
    GFXDisplay::Log("Font %s : %s", path, told.reason.Chars());
    return false;
  }
  std::memcpy(widths, table.data(), kWidthTableBytes);
  return true;
}

bool GFXFont::ReadText(const char* path, GFXFontReadFailure* outFailure) {
  GFXFontReadFailure failure;
  std::string bytes;
  if (!ReadFontFile(path, bytes, outFailure != nullptr ? *outFailure : failure)) return false;
  const char* text = bytes.data();
  const size_t firstLineEnd = bytes.find('\n');
  const std::string firstLine(text, firstLineEnd == std::string::npos ? bytes.size() : firstLineEnd);
  // A first line containing "info" marks a BMFont description; anything else is parsed as the
  // engine font file.
  if (firstLine.find("info") != std::string::npos) return ReadBMFont(text, bytes.size());
  return ReadEngineFont(text, bytes.size());
}

bool GFXFont::ReadEngineFont(const char* text, size_t length) {
  const std::vector<std::string> lines = SplitLines(text, length);
  size_t at = 0;
  // Past the last line next yields "", which no pattern matches.
  auto next = [&]() -> const char* { return at < lines.size() ? lines[at++].c_str() : ""; };

  char materialName[128] = {};
  // Each header line is consumed in its slot whether or not it matches. The five tags must
  // therefore come in this order, and a missing one misaligns all the tags after it.
  if (std::sscanf(next(), "[IMAGE]%127s", materialName) == 1) {
    material = CMATManager::GetInstance()->GetMaterial(materialName);
    PrepareFontMaterial(material, kMipmapEngineFont);
  }
  unsigned sx = 0, sy = 0;
  if (std::sscanf(next(), "[HW]%u,%u", &sx, &sy) == 2) scale.Set(float(sx), float(sy));
  unsigned value = 0;
  if (std::sscanf(next(), "[SHADOW]%u", &value) == 1) shadow = value != 0;
  if (std::sscanf(next(), "[OUTLINE]%u", &value) == 1) outline = value != 0 ? 1 : 0;
  if (std::sscanf(next(), "[ITALICS]%u", &value) == 1) italic = value != 0 ? 1 : 0;
  // A glyph line's index comes from its bracket, not its position. Indices of 256 and above are
  // skipped, and at most 256 lines are read.
  for (int line = 0; line < kGlyphCount && at < lines.size(); ++line) {
    unsigned index = 0;
    // Widths are written signed (200 as "-56"); the low byte is the width.
    int width = 0;
    if (std::sscanf(next(), "[%u]%d", &index, &width) == 2 && index < unsigned(kGlyphCount)) {
      widths[index] = uint8_t(width);
    }
  }
  return true;
}

bool GFXFont::ReadBMFont(const char* text, size_t length) {
  // Each parse replaces any earlier description.
  delete info;
  info = new GFXFontInfo();
  if (info == nullptr) return true;
  const std::vector<std::string> lines = SplitLines(text, length);
  size_t at = 0;
  // Scans for the "common" line (at least four fields) and stops just after the first "page" line.
  // Glyph lines are expected only after it.
  for (; at < lines.size(); ++at) {
    const char* line = lines[at].c_str();
    int lineHeight = 0, base = 0, scaleW = 0, scaleH = 0, pages = 0, packed = 0;
    if (std::sscanf(line, "common lineHeight=%d base=%d scaleW=%d scaleH=%d pages=%d packed=%d", &lineHeight, &base,
                    &scaleW, &scaleH, &pages, &packed) >= 4) {
      info->lineHeight = uint16_t(lineHeight);
      info->textureWidth = uint16_t(scaleW);
      info->textureHeight = uint16_t(scaleH);
      continue;
    }
    int page = 0;
    char file[256] = {};
    if (std::sscanf(line, "page id=%d file=%255[^\n]", &page, file) == 2) {
      std::string fileName(file);
      for (char& c : fileName) {
        // Quotes become spaces and are trimmed, so file="font_0.png" gives font_0.png.
        if (c == '"') c = ' ';
      }
      const size_t first = fileName.find_first_not_of(" \t");
      const size_t last = fileName.find_last_not_of(" \t");
      fileName = first == std::string::npos ? std::string() : fileName.substr(first, last - first + 1);
      material = CMATManager::GetInstance()->GetMaterial(fileName.c_str());
      PrepareFontMaterial(material, kMipmapBMFont);
      ++at;
      break;
    }
  }
  scale.Set(float(info->textureWidth), float(info->textureHeight));
  shadow = false;

  bool firstSeen = false;
  int taken = 0;
  int lastId = -1;
  // Stops after character 177 has been stored, after 256 lines (skipped ones included), or on id
  // 255. A line must match all ten tab-separated fields.
  for (; at < lines.size() && taken < kGlyphCount && lastId != kLastBMFontCharacter; ++at, ++taken) {
    int id = 0, x = 0, y = 0, w = 0, h = 0, xOffset = 0, yOffset = 0, xAdvance = 0, page = 0, channel = 0;
    if (std::sscanf(
            lines[at].c_str(),
            "char id=%d\tx=%d\ty=%d\twidth=%d\theight=%d\txoffset=%d\tyoffset=%d\txadvance=%d\tpage=%d\tchnl=%d", &id,
            &x, &y, &w, &h, &xOffset, &yOffset, &xAdvance, &page, &channel) != 10) {
      continue;
    }
    // The first id in range becomes firstCharacter.
    lastId = id;
    if (id < 0 || id >= kGlyphCount) continue;
    if (!firstSeen) {
      info->firstCharacter = uint16_t(id);
      firstSeen = true;
    }
    GFXFontInfo::Glyph& glyph = info->glyphs[id];
    glyph.present = 1;
    glyph.x = uint16_t(x);
    glyph.y = uint16_t(y);
    glyph.width = uint16_t(w);
    glyph.height = uint16_t(h);
    glyph.xOffset = int16_t(xOffset);
    glyph.yOffset = int16_t(yOffset);
    glyph.xAdvance = uint16_t(xAdvance);
    glyph.page = uint16_t(page);
    if (id == kGlyphCount - 1) break;
  }
  return true;
}

// Writes the lines in the order ReadEngineFont expects. [IMAGE] takes the font's base name, which
// is also the material name the ".dat" path loaded.
bool GFXFont::WriteText(const char* path) const {
  std::string text;
  char line[160];
  std::snprintf(line, sizeof line, "[IMAGE]%s\n", name.Chars());
  text += line;
  std::snprintf(line, sizeof line, "[HW]%d,%d\n", int(scale.x), int(scale.y));
  text += line;
  text += shadow ? "[SHADOW]1\n" : "[SHADOW]0\n";
  text += outline != 0 ? "[OUTLINE]1\n" : "[OUTLINE]0\n";
  text += italic != 0 ? "[ITALICS]1\n" : "[ITALICS]0\n";
  for (int code = 0; code < kGlyphCount; ++code) {
    // Widths go out as signed bytes, so 200 is written as "-56", and reading keeps the low byte,
    // giving 200 again.
    std::snprintf(line, sizeof line, "[%d]%d\n", code, int(int8_t(widths[code])));
    text += line;
  }
  // The file is replaced atomically at the resolved path, so a reader sees the old file or the
  // whole new one.
  return platform::ReplaceFileAtomically(platform::ResolvePath(path), text);
}
