/*
 * Loads one texture image from a file, decodes it by its extension and uploads the pixels to
 * OpenGL through the active texture uploader, keeping the status, the GL name and why loads
 * failed. Load picks a loader by the three-letter extension of the last path component, or tries
 * .png, .TGA and .BMP in turn when there is none. Each loader reads its file, runs the decoder
 * through ReadAndDecode and hands the pixels to UploadDecoded. NoteFailure gathers failure reasons
 * until ClearFailureReason is called. ownsGLName_ guards every deletion, so a GL name taken
 * through ShowPictureOf is not deleted.
 */
#include "engine/graphics/Texture.h"

#include <algorithm>
#include <functional>
#include <vector>

#include "engine/graphics/BmpDecoder.h"
#include "engine/graphics/DecodedImage.h"
#include "engine/graphics/GraphicsFiles.h"
#include "engine/graphics/PngDecoder.h"
#include "engine/graphics/TextureUploader.h"
#include "engine/graphics/TgaDecoder.h"
#include "platform/Path.h"

namespace {

// The GL name a texture carries after a failed TGA upload.
constexpr uint32_t kFailedGLName = 0xFFFFFFFFu;

// Position of the last "/" (or -1).
int LastSlash(const char* text) {
  // Starts at -1 so that a name without "/" makes callers begin at index 0; for "a/b/c.tga" the
  // result is 3.
  int slash = -1;
  for (int i = 0; text[i] != '\0'; ++i) {
    if (text[i] == '/') slash = i;
  }
  return slash;
}

// The extension of the last path component, upper-cased (empty when none).
String ExtensionOf(const String& path) {
  const char* text = path.Chars();
  const int slash = LastSlash(text);
  int dot = -1;
  // The dot is searched only after the last slash, so "v1.2/wood" has no extension; for
  // "tex/wood.tga" the slash is at 3 and the dot at 8, and Mid(9, 3) gives "tga", then "TGA".
  for (int i = slash + 1; text[i] != '\0'; ++i) {
    if (text[i] == '.') dot = i;
  }
  if (dot < 0) return String();
  String extension = path.Mid(dot + 1, int(path.Length()) - dot - 1);
  extension.ToUpper();
  return extension;
}

// Replaces the whole message with the reader's or decoder's error text after an "ERROR ! " prefix.
void SetRefusal(String& message, const DecodeResult& refusal) {
  String text("ERROR ! ");
  text += refusal.error.c_str();
  message = text;
}

}  // namespace

CTEXTexture::CTEXTexture() { Reset(); }

// The GL texture is deleted only when this texture owns it, so a defaulted texture leaves the
// default's picture alone.
CTEXTexture::~CTEXTexture() {
  DeleteOwnedGLTexture();
  delete source_;
}

void CTEXTexture::Reset() {
  status_ = kTextureQueued;
  mipmap_ = 1;
  glFormat_ = kGLFormatRGB;
  glName_ = 0;
  ownsGLName_ = false;
  fileName_.ClearText();
  folder_.ClearText();
  spelling_.ClearText();
  message_.ClearText();
  ClearFailureReason();
}

void CTEXTexture::ClearFailureReason() {
  failureReason_.ClearText();
  failureName_.ClearText();
  failureFileFound_ = false;
}

void CTEXTexture::NoteFailure(const String& path, const char* nameOnDisk, const char* why, bool fileFound) {
  // Keeps the first reason unless the new failure is a found file and the held one was a missing
  // file: missing then refused replaces, refused then missing keeps.
  if (!failureReason_.IsEmpty() && (failureFileFound_ || !fileFound)) return;
  String reason;
  String asked = GetFullName();
  String tried = path;
  asked.ToLower();
  tried.ToLower();
  // The player looks for the file the disk holds, not the lower-cased name
  // the texture goes by.
  const bool onDisk = nameOnDisk != nullptr && nameOnDisk[0] != '\0';
  // Both sides are lower-cased, so a difference means the file was found under a search path or an
  // added extension, and the reason then starts with the file's name and a colon.
  if (fileFound && tried != asked.Chars()) {
    reason = onDisk ? String(nameOnDisk) : path;
    reason += ": ";
    failureName_ = SpokenName();
  } else {
    failureName_ = fileFound && onDisk ? String(nameOnDisk) : SpokenName();
  }
  // Falls back to a generic reason when the reader or decoder gave none, chosen by whether the
  // file was found.
  reason += why != nullptr && why[0] != '\0' ? why : (fileFound ? "the file cannot be read" : "no such file");
  failureReason_ = reason;
  failureFileFound_ = fileFound;
}

void CTEXTexture::SetName(const String& name) {
  // "Textures/wood.tga" splits into folder "Textures/" and file "wood.tga"; a name without "/" has
  // an empty folder.
  const int slash = LastSlash(name.Chars());
  if (slash < 0) {
    folder_.ClearText();
    fileName_ = name;
  } else {
    folder_ = name.Left(slash + 1);
    fileName_ = name.Mid(slash + 1, int(name.Length()) - slash - 1);
  }
}

String CTEXTexture::GetFullName() const { return Concat(folder_, fileName_); }

void CTEXTexture::SetSpelling(const String& name) {
  spelling_ = name;
  spelling_.ReplaceChar('\\', '/');
}

String CTEXTexture::SpokenName() const {
  return String(platform::ResolvePath(spelling_.IsEmpty() ? GetFullName().Chars() : spelling_.Chars()).c_str());
}

bool CTEXTexture::Load(const String& searchPath) {
  // The path is lower-cased and written to the source record on each call, so the record holds the
  // last path tried.
  String path = searchPath.IsEmpty() ? GetFullName() : Concat(searchPath, GetFullName());
  path.ToLower();
  if (source_ == nullptr) source_ = new CTEXSourceRecord();
  if (source_ != nullptr) {
    source_->status = 0;
    source_->path = path;
  }

  if (path.IsEmpty()) {
    message_ = "ERROR : No filename!";
    // An empty name counts as a found file, so its reason outranks the reasons of missing files.
    NoteFailure(path, nullptr, "no file name", true);
    status_ = kTextureFailed;
    return false;
  }
  const String extension = ExtensionOf(path);
  // Only a three-letter extension picks a loader; "wood" and also "wood.jpeg" take the branch
  // below, trying for example "wood.png", "wood.TGA" and "wood.BMP".
  if (extension.Length() == 3) {
    if (extension == "BMP") {
      LoadBMP(path);
    } else if (extension == "TGA") {
      LoadTGA(path);
    } else if (extension == "PNG") {
      LoadPNG(path);
    } else {
      message_ = "ERROR ! File type unrecognised! (PNG/TGA/BMP)";
      NoteFailure(GetFullName(), nullptr, "only PNG, TGA and BMP files are read", true);
      status_ = kTextureFailed;
    }
  } else {
    // "OK" lets the check below tell whether any loader wrote a refusal into the message.
    message_ = "OK";
    // Taken before the tries, so the list of tried extensions is added only when this call gave
    // the first reason.
    const bool hadReason = !failureReason_.IsEmpty();
    String trimmed = path;
    trimmed.Trim();
    // Short-circuit evaluation stops at the first loader that succeeds; only the PNG name is built
    // from the trimmed path.
    if (!LoadPNG(trimmed + ".png") && !LoadTGA(path + ".TGA") && !LoadBMP(path + ".BMP")) {
      // A file that was found but refused has already said why.
      if (message_ == "OK") message_ = "ERROR ! No suitable file found.";
      // The name was never a file's: say which files were looked for.
      if (!hadReason && !failureFileFound_) failureReason_ += " (tried .png, .TGA and .BMP)";
      status_ = kTextureFailed;
    }
  }
  lastLoadResult_ = status_ == kTextureLoaded ? 1 : 0;
  return status_ == kTextureLoaded;
}

// Clearing the failure reason here means a texture found under a later search path reports no
// failure from earlier paths.
bool CTEXTexture::UploadDecoded(DecodedImage& image, uint32_t glFormat) {
  glFormat_ = glFormat;
  // Four components give 32 bits per pixel, three give 24.
  bitsPerPixel_ = image.components * 8;
  status_ = kTextureLoaded;
  ClearFailureReason();
  DeleteOwnedGLTexture();
  // glFormat_ is set first because CreateGLTexture uploads in the texture's current format.
  glName_ = CreateGLTexture(image.width, image.height, image.pixels.data());
  ownsGLName_ = true;
  return true;
}

bool CTEXTexture::ReadAndDecode(const String& path, const TextureFile& file,
                                const std::function<DecodeResult()>& decode) {
  if (file.read == TextureFileRead::kRefused) SetRefusal(message_, file.refusal);
  // Any read result other than kRead or kRefused is passed on as a file that was not found.
  if (file.read != TextureFileRead::kRead) {
    NoteFailure(path, file.nameOnDisk.c_str(), file.refusal.error.c_str(), file.read == TextureFileRead::kRefused);
    status_ = kTextureFailed;
    return false;
  }
  // The decoder runs only on a file that was read; the lambdas fill the caller's image by
  // reference.
  const DecodeResult decoded = decode();
  if (!decoded.ok) {
    SetRefusal(message_, decoded);
    NoteFailure(path, file.nameOnDisk.c_str(), decoded.error.c_str(), true);
    status_ = kTextureFailed;
    return false;
  }
  return true;
}

bool CTEXTexture::LoadTGA(const String& path) {
  const TextureFile file = ReadTextureFileFromDisk(path.Chars());
  DecodedImage image;
  if (!ReadAndDecode(path, file, [&] { return DecodeTga(file.bytes, image); })) {
    // A TGA that was read but could not be decoded takes the failed GL name.
    if (file.read == TextureFileRead::kRead) {
      DeleteOwnedGLTexture();
      glName_ = kFailedGLName;
    }
    return false;
  }
  return UploadDecoded(image, image.components == 4 ? kGLFormatRGBA : kGLFormatRGB);
}

bool CTEXTexture::LoadPNG(const String& path) {
  const TextureFile file = ReadPngResource(path.Chars());
  DecodedImage image;
  if (!ReadAndDecode(path, file, [&] { return DecodePng(file.bytes, image, ViewingGammaFromEnvironment()); })) {
    return false;
  }
  // PNG rows come top row first; OpenGL wants the bottom row first.
  FlipImageRows(image.components * 8, image.width, image.height, image.pixels.data());
  return UploadDecoded(image, image.components == 4 ? kGLFormatRGBA : kGLFormatRGB);
}

bool CTEXTexture::LoadBMP(const String& path) {
  const TextureFile file = ReadTextureFileFromDisk(path.Chars());
  DecodedImage image;
  if (!ReadAndDecode(path, file, [&] { return DecodeBmp(file.bytes, image); })) return false;
  // The reader always yields RGB, whatever format the texture held before.
  return UploadDecoded(image, kGLFormatRGB);
}

uint32_t CTEXTexture::CreateGLTexture(uint32_t width, uint32_t height, const uint8_t* pixels) {
  // Uses the current glFormat_ and mipmap_ setting, and records the size that CopyFromScreen and
  // UpdateSize use later.
  const uint32_t name = ActiveTextureUploader().Create(width, height, glFormat_, mipmap_ != 0, pixels);
  width_ = width;
  height_ = height;
  // Whole-number quotient, as the engine has always stored it.
  aspect_ = height != 0 ? float(width / height) : 0.0f;
  return name;
}

bool CTEXTexture::CreateBlank(uint32_t width, uint32_t height, const uint8_t* pixels) {
  if (width == 0 || height == 0 || width > kMaxImageSide || height > kMaxImageSide) return false;
  std::vector<uint8_t> zeros;
  if (pixels == nullptr) {
    // The zero buffer is sized by the current format: 64 by 32 in RGB takes 6144 bytes, and it
    // stays alive until the upload returns.
    zeros.assign(size_t(width) * height * (glFormat_ == kGLFormatRGBA ? 4 : 3), 0);
    pixels = zeros.data();
  }
  DeleteOwnedGLTexture();
  glName_ = CreateGLTexture(width, height, pixels);
  // A zero name counts as failure; ownsGLName_ stays false then, as DeleteOwnedGLTexture left it.
  if (glName_ == 0) return false;
  ownsGLName_ = true;
  status_ = kTextureBlank;
  return true;
}

void CTEXTexture::Bind() const { ActiveTextureUploader().Bind(glName_, glFormat_ == kGLFormatRGBA); }

void CTEXTexture::Unload() {
  DeleteOwnedGLTexture();
  // Zero name and queued status let the manager load the texture again.
  glName_ = 0;
  status_ = kTextureQueued;
}

void CTEXTexture::CopyFromScreen(int x, int y) const { ActiveTextureUploader().CopyFromScreen(x, y, width_, height_); }

void CTEXTexture::UpdateSize() {
  size_[0] = 1.0f;
  // A 256 by 128 texture gets (1, 0.5); zero width gives 0 instead of dividing.
  size_[1] = width_ != 0 ? float(height_) / float(width_) : 0.0f;
}

void CTEXTexture::ShowPictureOf(uint32_t glName, TextureStatus status) {
  // Deleting first also clears ownsGLName_, so the borrowed name is never deleted by this texture.
  DeleteOwnedGLTexture();
  glName_ = glName;
  status_ = status;
}

void CTEXTexture::DeleteOwnedGLTexture() {
  // Zero and the failed-TGA name are skipped even when owned.
  if (ownsGLName_ && glName_ != 0 && glName_ != kFailedGLName) ActiveTextureUploader().Delete(glName_);
  ownsGLName_ = false;
}
