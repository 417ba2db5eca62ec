// The renderer's list of fonts and text drawing in overlay space.

#include <GL/gl.h>

#include "engine/foundation/PlaceholderWarning.h"
#include "engine/graphics/GFXDisplayBlock.h"
#include "engine/graphics/GFXFont.h"
#include "engine/graphics/Material.h"
#include "engine/graphics/Texture.h"
#include "engine/runtime/display/Display.h"

namespace GFXDisplay {
namespace {

// A grid font's texture holds 16 rows of glyph cells.
constexpr int kGlyphRows = 16;

// Falls back to the global display when the renderer state has none set.
CDisplay* OverlayDisplay() {
  Block& state = State();
  return state.display != nullptr ? state.display : GetDisplay();
}

}  // namespace

// AddTail appends, so the new font's index is the count less one. When the list refuses, the font
// is deleted and -1 returned.
int NewFont() {
  auto* font = new GFXFont();
  if (font == nullptr) return -1;
  PooledList& fonts = State().fonts;
  if (!fonts.AddTail(font)) {
    delete font;
    return -1;
  }
  return int(fonts.Count()) - 1;
}

int AddFont(const char* name) {
  const int index = NewFont();
  // The font stays, empty, so the index the caller keeps still names it.
  GFXFontReadFailure failure;
  if (index >= 0 && !GetFont(index)->Load(name, &failure)) {
    WarnPlaceholder(failure.file.Chars(), failure.reason.Chars());
  }
  return index;
}

GFXFont* GetFont(int n) {
  const PooledList& fonts = State().fonts;
  // Indices outside 0 to count - 1 give nullptr, which callers treat as "no font".
  if (n < 0 || uint32_t(n) >= fonts.Count()) return nullptr;
  return static_cast<GFXFont*>(fonts.At(uint32_t(n)));
}

int GetFontCount() { return int(State().fonts.Count()); }

// A negative font index selects font 0. The 2D projection is begun and ended only when no overlay
// is already active, so a call made inside an overlay leaves it open. The second translate undoes
// the first so the caller's matrix is restored.
void PrintAt(int font, const char* text, int x, int y) {
  if (font < 0) font = 0;
  GFXFont* chosen = GetFont(font);
  if (chosen == nullptr) {
    Log("[GFXDisplay] Attempting to PrintAt with a NULL font\n");
    return;
  }
  CDisplay* display = OverlayDisplay();
  const bool overlayActive = display != nullptr && display->HasState(CDisplay::kOverlay);
  if (!overlayActive && display != nullptr) display->BeginOrtho2D(nullptr);
  glTranslatef(float(x), float(y), 0.0f);
  chosen->Print(text);
  glTranslatef(float(-x), float(-y), 0.0f);
  if (!overlayActive && display != nullptr) display->EndOrtho2D();
}

void PrintAt(int font, const char* text, const Vector2& at) { PrintAt(font, text, int(at.x), int(at.y)); }

void PrintAt(const char* text, int font, const GFXTextCell& cell) { PrintAt(font, text, cell.x, cell.y); }

void PrintAt(const char* text, int font, int x, int y) { PrintAt(font, text, x, y); }

int GetFontHeight(int n) {
  const GFXFont* font = GetFont(n);
  if (font == nullptr) return 0;
  // ReadBMFont sets scale to the texture size, so a BMFont's height is its texture height. A grid
  // font's height is its texture height over 16; a 256-texel sheet gives 16.
  if (font->info != nullptr) return int(font->scale.y);
  const CMATStage* first = font->material != nullptr ? font->material->GetStage(0) : nullptr;
  if (first == nullptr || first->texture == nullptr) return 0;
  return int(float(first->texture->Height()) / float(kGlyphRows));
}

int GetTextWidth(int n, const char* text) {
  const GFXFont* font = GetFont(n);
  return font != nullptr ? int(font->GetDrawnWidth(text)) : 0;
}

void SetFontColour(int n, const float rgba[4]) {
  GFXFont* font = GetFont(n);
  if (font != nullptr) font->SetColourValues(rgba);
}

void DeleteFontLists() {
  for (PooledListNode* node = State().fonts.Head(); node != nullptr; node = node->next) {
    static_cast<GFXFont*>(node->data)->DeleteLists();
  }
}

void RebuildFontLists() {
  for (PooledListNode* node = State().fonts.Head(); node != nullptr; node = node->next) {
    auto* font = static_cast<GFXFont*>(node->data);
    // Only fonts whose lists were deleted, or never built, carry the rebuild flag.
    if (!font->rebuild) continue;
    if (font->type == GFXFont::kSystem) {
      font->RebuildSystemLists();
    } else {
      font->BuildLists();
    }
  }
}

void DeleteAllFonts() {
  PooledList& fonts = State().fonts;
  while (fonts.Count() > 0) delete static_cast<GFXFont*>(fonts.RemoveAt(0));
}

}  // namespace GFXDisplay
