/*
 * Holds one material: its name, its cull sides and an owned array of stages, plus the reader and
 * writer of its text block. Read takes the name line and then needs a line starting with "{". It
 * counts the stage blocks in a first pass, rewinds, allocates that many stages, then walks the
 * block again, handing each "{" line to a stage and interpreting CULL lines until a line starting
 * with "}". Write emits the same shape, so its output reads back through Read. Update and
 * SetTrackValues pass straight through to every stage.
 */
#include "engine/graphics/Material.h"

#include <cstdio>

#include "engine/foundation/Log.h"
#include "engine/foundation/TextLines.h"

namespace {

// An empty line is never indexed; it simply does not match.
bool StartsWith(const String& line, char c) { return !line.IsEmpty() && line[0] == c; }

}  // namespace

CMATMaterial::CMATMaterial() : name_("Default") {}

CMATMaterial::~CMATMaterial() { FreeStages(); }

// Old stages are freed even when the new count is zero; zero leaves no array and still reports
// success. Counts above kMaxStages are clamped, and Read skips the surplus blocks.
bool CMATMaterial::AllocateStages(uint32_t count) {
  FreeStages();
  if (count > kMaxStages) count = kMaxStages;
  if (count == 0) return true;
  stages_ = new CMATStage[count];
  if (stages_ == nullptr) return false;
  stageCount_ = int32_t(count);
  return true;
}

void CMATMaterial::FreeStages() {
  delete[] stages_;
  stages_ = nullptr;
  stageCount_ = 0;
}

// Null when there is no array or the index is past the last stage.
CMATStage* CMATMaterial::GetStage(uint32_t index) const {
  if (stages_ == nullptr || index >= uint32_t(stageCount_)) return nullptr;
  return &stages_[index];
}

bool CMATMaterial::HasTextureKind(int32_t kind) const {
  for (int32_t i = 0; i < stageCount_; ++i) {
    if (stages_[i].HasTextureKind(kind)) return true;
  }
  return false;
}

void CMATMaterial::SetTrackValues(float value) {
  for (int32_t i = 0; i < stageCount_; ++i) stages_[i].SetTrackValues(value);
}

void CMATMaterial::Update(float dt) {
  for (int32_t i = 0; i < stageCount_; ++i) stages_[i].Update(dt);
}

// Each line holding "{" counts one block, and the scan then skips to the line holding "}". A line
// starting with "}" outside a block is the material's end. For example, two stage blocks followed
// by "}" give 2. The read position moves, so the caller must restore it.
uint32_t CMATMaterial::CountStageBlocks(TextLines& file) const {
  uint32_t count = 0;
  String line;
  while (file.ReadLine(line)) {
    if (line.Find("{") >= 0) {
      ++count;
      while (line.Find("}") < 0 && file.ReadLine(line)) {
      }
    }
    if (StartsWith(line, '}')) break;
  }
  return count;
}

// Starts on the block's own "{" line and consumes everything through the first line holding "}".
void CMATMaterial::SkipStageBlock(TextLines& file) const {
  String line;
  while (file.ReadLine(line) && line.Find("}") < 0) {
  }
}

// The name is the first line trimmed, whatever it holds. Stages are freed before the "{" check, so
// a name with no block leaves a stageless material.
void CMATMaterial::Read(TextLines& file) {
  String line;
  file.ReadLine(line);
  line.Trim();
  name_ = line;
  readPending_ = 0;
  FreeStages();

  if (!file.ReadLine(line) || !StartsWith(line, '{')) return;

  // Saved because the counting pass consumes the block.
  const size_t blockStart = file.GetPos();
  const uint32_t blocks = CountStageBlocks(file);
  file.SetPos(blockStart);

  inUse_ = 1;
  OutputPrintf(platform::Severity::Info, "Material %s - %d stages\n", name_.Chars(), int(blocks));
  AllocateStages(blocks);

  uint32_t stageIndex = 0;
  while (!file.AtEnd()) {
    // Saved so that a stage or skip reads its block starting from its own "{" line.
    const size_t lineStart = file.GetPos();
    if (!file.ReadLine(line)) break;
    if (line.Find("{") >= 0) {
      file.SetPos(lineStart);
      // Stage blocks past the array's end are skipped, never written.
      if (stageIndex < uint32_t(stageCount_)) {
        stages_[stageIndex].Read(file);
      } else {
        SkipStageBlock(file);
      }
      ++stageIndex;
      continue;
    }
    line.Trim();
    line.ToUpper();
    // Checked after the upper-casing; a line holding "//" anywhere is ignored whole.
    if (line.Find("//") >= 0) continue;
    // A missing or unknown side word culls BACK.
    if (line.GetWord(0) == "CULL") {
      const String side = line.GetWord(1);
      if (side == "NONE") {
        sideFlags_ = 0;
      } else if (side == "FRONT") {
        sideFlags_ = MaterialSide::FRONT;
      } else if (side == "BOTH") {
        sideFlags_ = MaterialSide::FRONT | MaterialSide::BACK;
      } else {
        sideFlags_ = MaterialSide::BACK;
      }
    }
    // Stage blocks are consumed by the stage reads, so a "}" reaching this point closes the
    // material.
    if (StartsWith(line, '}')) break;
  }
}

void CMATMaterial::Write(std::string& out) const {
  out += name_.Chars();
  out += "\n{\n";
  const uint32_t both = MaterialSide::FRONT | MaterialSide::BACK;
  // Both bits together are tested first, so FRONT|BACK writes BOTH rather than FRONT.
  if ((sideFlags_ & both) == both) {
    out += "\tCULL BOTH\n";
  } else if (sideFlags_ & MaterialSide::FRONT) {
    out += "\tCULL FRONT\n";
  } else if (sideFlags_ & MaterialSide::BACK) {
    out += "\tCULL BACK\n";
  } else {
    out += "\tCULL NONE\n";
  }
  for (int32_t i = 0; i < stageCount_; ++i) stages_[i].Write(out);
  out += "}\n";
}
