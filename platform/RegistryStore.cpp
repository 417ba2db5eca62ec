#include "platform/RegistryStore.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <vector>

#include "platform/AtomicFile.h"
#include "platform/DebugOutput.h"
#include "platform/FileSystem.h"
#include "platform/Path.h"
#include "platform/UserFolder.h"

namespace platform {
namespace {

// The store holds a handful of settings; anything larger is not ours.
constexpr long kMaxStoreBytes = 1 << 20;
constexpr const char* kVendorFolder = "Velk Software Studio";
constexpr const char* kHeaderLine = "; Vyre registry store";
// The writer's last line: a store this program wrote, saved again by an
// editor that keeps no final line end, ends in a line that is whole, never
// in a value that might have been cut.
constexpr const char* kEndLine = "; end of store";
constexpr char kHexDigits[] = "0123456789ABCDEF";

void DefaultDiagnostic(Severity severity, const char* line) {
  DebugOutput((std::string(line) + "\n").c_str(), severity);
}
RegistryDiagnostic gDiagnostic = DefaultDiagnostic;

// Each line is said once per run, however often the store is read: the
// file is read afresh each time, through the walk to it, and never looked
// at by its path as the process.
void Say(Severity severity, const std::string& line) {
  static std::set<std::string> said;
  if (said.insert(line).second) gDiagnostic(severity, line.c_str());
}

// What kept a store file from being used: the problem, as a line tells it
// after the file ("cannot be read: …"), and whether a file was seen there,
// which is then kept as it is for the player to mend or remove.
struct Unused {
  std::string problem;
  bool seen = true;
};

struct Value {
  std::string name;
  RegistryValueType type = RegistryValueType::Text;
  std::string bytes;
};

struct Key {
  std::string path;
  std::vector<Value> values;
};

struct Store {
  std::vector<Key> keys;
};

// Splits a key path into its components, dropping empty ones so that
// "A\\B\" and "A\B" name the same key.
std::vector<std::string> SplitKeyPath(std::string_view path) {
  std::vector<std::string> parts;
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = path.find('\\', start);
    if (end == std::string_view::npos) end = path.size();
    if (end > start) parts.emplace_back(path.substr(start, end - start));
    start = end + 1;
  }
  return parts;
}

std::string NormaliseKeyPath(std::string_view path) {
  std::string joined;
  for (const std::string& part : SplitKeyPath(path)) {
    if (!joined.empty()) joined += '\\';
    joined += part;
  }
  return joined;
}

// The byte as two hex digits.
std::string Hex(char c) {
  const unsigned char byte = static_cast<unsigned char>(c);
  return {kHexDigits[byte >> 4], kHexDigits[byte & 0xF]};
}

// The byte that the text spells in two hex digits, or -1 where it spells none.
int HexByte(std::string_view text) {
  unsigned int byte = 0;
  const char* end = text.data() + text.size();
  if (text.size() != 2 || std::from_chars(text.data(), end, byte, 16).ptr != end) return -1;
  return static_cast<int>(byte);
}

// Percent-encodes control bytes, bytes above 0x7E, '%' and the extra
// characters that would confuse the line syntax at that place.
std::string Encode(std::string_view text, std::string_view extra) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    unsigned char byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte > 0x7E || c == '%' || extra.find(c) != std::string_view::npos) {
      out += '%' + Hex(c);
    } else {
      out += c;
    }
  }
  return out;
}

bool Decode(std::string_view text, std::string* out) {
  out->clear();
  for (size_t i = 0; i < text.size(); ++i) {
    const bool escaped = text[i] == '%';
    const int byte = escaped ? HexByte(text.substr(i + 1, 2)) : static_cast<unsigned char>(text[i]);
    if (byte < 0) return false;
    *out += static_cast<char>(byte);
    if (escaped) i += 2;
  }
  return true;
}

bool DecodeHex(std::string_view text, std::string* out) {
  out->clear();
  for (size_t i = 0; i < text.size(); i += 2) {
    const int byte = HexByte(text.substr(i, 2));
    if (byte < 0) return false;
    *out += static_cast<char>(byte);
  }
  return true;
}

std::string EncodeHex(std::string_view bytes) {
  std::string out;
  for (char c : bytes) out += Hex(c);
  return out;
}

Key* FindKey(Store& store, std::string_view path) {
  for (Key& key : store.keys) {
    if (SameIgnoringCase(key.path, path)) return &key;
  }
  return nullptr;
}

Value* FindValue(Key& key, std::string_view name) {
  for (Value& value : key.values) {
    if (SameIgnoringCase(value.name, name)) return &value;
  }
  return nullptr;
}

Key& FindOrAddKey(Store& store, const std::string& path) {
  if (Key* key = FindKey(store, path)) return *key;
  return store.keys.emplace_back(Key{path, {}});
}

void SetValue(Key& key, const std::string& name, RegistryValueType type, std::string bytes) {
  Value* value = FindValue(key, name);
  if (!value) value = &key.values.emplace_back(Value{name, type, {}});
  value->type = type;
  value->bytes = std::move(bytes);
}

// Parses one value line, "name=s:text" or "name=b:hex". False when malformed.
bool ParseValueLine(std::string_view line, std::string* name, RegistryValueType* type, std::string* bytes) {
  const size_t equals = line.find('=');
  if (equals == std::string_view::npos || !Decode(line.substr(0, equals), name) || name->empty()) return false;
  const std::string_view rest = line.substr(equals + 1);
  if (rest.size() < 2 || rest[1] != ':' || (rest[0] != 's' && rest[0] != 'b')) return false;
  const bool text = rest[0] == 's';
  *type = text ? RegistryValueType::Text : RegistryValueType::Binary;
  return text ? Decode(rest.substr(2), bytes) : DecodeHex(rest.substr(2), bytes);
}

// Reads the bytes of the store file at the path into an empty store; false
// where they are refused. No bytes are an empty store. A file that is far too
// large, holds nothing of a store or was cut short inside a line is refused
// (outUnused says why), so that no save replaces what the player may still
// mend; malformed lines of a store are noted and skipped.
//
// The writer ends every line and writes the whole file at once, so a last
// line without its end comes from an editor or a hand. It is read when it
// reads as a line of a store: were it cut, it could lose no more than the end
// of one value (a text read shorter, a number its reader refuses for its
// size), while refusing the store loses every value for good. A last line
// that does not read is taken for one cut short.
bool ParseText(std::string_view text, const std::string& path, Store* store, Unused& outUnused) {
  if (static_cast<long>(text.size()) > kMaxStoreBytes) {
    outUnused.problem = "is larger than " + std::to_string(kMaxStoreBytes) + " bytes";
    return false;
  }

  // Line numbers of the malformed lines, noted only once the file is known
  // to be a store: garbage would give one note per line of it.
  std::vector<std::pair<long, const char*>> malformed;
  bool isStore = false;
  Key* current = nullptr;
  long lineNumber = 0;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string_view line(text.data() + start, end - start);
    start = end + 1;
    ++lineNumber;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (lineNumber == 1 && line == kHeaderLine) isStore = true;
    if (line.empty() || line[0] == ';' || line[0] == '#') continue;

    if (line[0] == '[') {
      std::string keyPath;
      const bool wellFormed = line.back() == ']' && Decode(line.substr(1, line.size() - 2), &keyPath);
      if (!wellFormed) malformed.emplace_back(lineNumber, "bad key");
      current = wellFormed ? &FindOrAddKey(*store, NormaliseKeyPath(keyPath)) : nullptr;
      continue;
    }
    std::string name, bytes;
    RegistryValueType type;
    if (!current || !ParseValueLine(line, &name, &type, &bytes)) {
      malformed.emplace_back(lineNumber, "bad value");
      continue;
    }
    SetValue(*current, name, type, std::move(bytes));
    isStore = true;
  }

  if (!isStore && !malformed.empty()) {
    outUnused.problem = "is not a registry store";
    return false;
  }
  const bool lastLineUnended = !text.empty() && text.back() != '\n';
  if (lastLineUnended && !malformed.empty() && malformed.back().first == lineNumber) {
    outUnused.problem = "is truncated at line " + std::to_string(lineNumber);
    return false;
  }
  // A malformed line of a store that is read all the same is a note.
  for (const auto& [number, what] : malformed)
    Say(Severity::Info, "Registry store '" + path + "': " + what + " at line " + std::to_string(number));
  return true;
}

// The values this run set in each store file whose saves have not gone
// through yet: they are the run's, written with the next save that does.
std::map<std::string, Store>& Unsaved() {
  static std::map<std::string, Store> unsaved;
  return unsaved;
}

// Sets the values this run has not saved in the store file at the path.
void SetUnsaved(const std::string& path, Store& store) {
  for (const Key& key : Unsaved()[path].keys)
    for (const Value& value : key.values) SetValue(FindOrAddKey(store, key.path), value.name, value.type, value.bytes);
}

// The value the store file holds now, read into the store, or this run's
// that is not saved yet: null where there is none. A file that cannot be
// used is said once (its values are ignored).
const Value* ValueIn(Store& store, std::string_view keyPath, std::string_view valueName) {
  const std::string path = RegistryFileFor(keyPath);
  std::string text;
  std::string reason;
  Unused unused;
  // One byte past the largest store tells a store that is too large.
  const FileRead read = ReadFileBytes(path, static_cast<size_t>(kMaxStoreBytes) + 1, text, reason, &unused.seen);
  if (read == FileRead::Unreadable) unused.problem = "cannot be read: " + reason;
  if (read == FileRead::Unreadable || !ParseText(text, path, &store, unused)) {
    Say(Severity::Warning, "Registry store '" + path + "' " + unused.problem + "; its values are ignored" +
                               (unused.seen ? " and the file is kept as it is" : ""));
    store = Store();
  }
  SetUnsaved(path, store);
  Key* key = FindKey(store, NormaliseKeyPath(keyPath));
  return key != nullptr ? FindValue(*key, valueName) : nullptr;
}

std::string Serialise(const Store& store) {
  std::string text = std::string(kHeaderLine) + "\n";
  for (const Key& key : store.keys) {
    // Appended in steps: GCC 12 falsely warns (-Wrestrict) at "[" + a temporary.
    text.append("[").append(Encode(key.path, "[]")).append("]\n");
    for (const Value& value : key.values) {
      const bool isText = value.type == RegistryValueType::Text;
      // A name that began with ';' or '#' would read back as a comment.
      text.append(Encode(value.name, "=[;#")).append(isText ? "=s:" : "=b:");
      text.append(isText ? Encode(value.bytes, "") : EncodeHex(value.bytes)).append("\n");
    }
  }
  return text + kEndLine + "\n";
}

// The XDG configuration folder (a relative XDG_CONFIG_HOME is ignored);
// empty when there is no home either.
std::string ConfigFolder() {
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  if (xdg && xdg[0] == '/') return xdg;
  const std::string home = HomeFolder();
  return home.empty() ? home : home + "/.config";
}

// A title may hold characters a file name cannot.
std::string FileNameFor(std::string_view title) {
  std::string name(title);
  std::ranges::replace(name, '/', '_');
  if (name == "." || name == "..") name = "_";
  return name;
}

// Where the store files live: a user folder named for this run holds every
// file the player owns, the store included, so a fresh one starts fresh;
// otherwise the configuration folder, as on any desktop.
std::string StoreFolder() {
  const std::string user = NamedUserFolder();
  if (!user.empty()) return user + "/";
  const std::string config = ConfigFolder();
  // Never a folder of the working directory: without a home there is no store.
  return config.empty() ? config : config + "/" + kVendorFolder + "/";
}

}  // namespace

std::string RegistryFileFor(std::string_view keyPath) {
  const RegistryStorePlace place = RegistryStoreIsAt();
  if (place.folder.empty()) return place.file;
  const std::vector<std::string> parts = SplitKeyPath(keyPath);
  const bool application =
      parts.size() >= 3 && SameIgnoringCase(parts[0], "Software") && SameIgnoringCase(parts[1], kVendorFolder);
  return place.folder + "/" + (application ? FileNameFor(parts[2]) : "Registry") + ".reg";
}

RegistryStorePlace RegistryStoreIsAt() {
  const char* override = std::getenv("VYRE_REGISTRY");
  if (override != nullptr && override[0] != '\0') return {std::string(), AsWritten(override)};
  const std::string folder = StoreFolder();
  return {folder.empty() ? folder : AsWritten(folder), std::string()};
}

uint32_t RegistryRead(std::string_view keyPath, std::string_view valueName, void* out, uint32_t capacity) {
  if (!out || capacity == 0) return 0;
  Store store;
  const Value* value = ValueIn(store, keyPath, valueName);
  if (!value) return 0;

  // Text keeps a byte for its terminator.
  const size_t terminator = value->type == RegistryValueType::Text ? 1 : 0;
  const size_t length = std::min<size_t>(value->bytes.size(), capacity - terminator);
  char* destination = static_cast<char*>(out);
  std::memcpy(destination, value->bytes.data(), length);
  if (terminator > 0) destination[length] = '\0';
  return static_cast<uint32_t>(length + terminator);
}

bool RegistryValueTypeOf(std::string_view keyPath, std::string_view valueName, RegistryValueType* outType) {
  Store store;
  const Value* value = ValueIn(store, keyPath, valueName);
  if (!value) return false;
  if (outType) *outType = value->type;
  return true;
}

bool RegistryWrite(std::string_view keyPath, std::string_view valueName, RegistryValueType type, const void* data,
                   uint32_t size) {
  if (valueName.empty() || (size > 0 && !data)) return false;
  const std::string path = RegistryFileFor(keyPath);
  std::string bytes(static_cast<const char*>(data), size);
  if (type == RegistryValueType::Text) {
    while (!bytes.empty() && bytes.back() == '\0') bytes.pop_back();
  }
  SetValue(FindOrAddKey(Unsaved()[path], NormaliseKeyPath(keyPath)), std::string(valueName), type, std::move(bytes));
  // The store is the player's wherever it lives: a run that keeps out of
  // its folder, or of the user folder, said so once, and leaves it to the
  // copy that holds them.
  if (KeepsOutOfRegistryStore()) return false;
  // Read and written in one step, so that no value another save (this
  // copy's, or another's) put in the file is lost.
  const auto update = [&path](std::string_view held, std::string& outText, std::string& outWhy) {
    Store store;
    Unused unused;
    if (!ParseText(held, path, &store, unused)) {
      outWhy = "it " + unused.problem + "; the file is kept as it is";
      return false;
    }
    SetUnsaved(path, store);
    outText = Serialise(store);
    return true;
  };
  std::string reason;
  if (UpdateFileAtomically(path, static_cast<size_t>(kMaxStoreBytes), update, &reason)) {
    Unsaved().erase(path);
    return true;
  }
  // The check before the save that ends the store's saves says why.
  if (!KeepsOutOfRegistryStore()) Say(Severity::Warning, "Registry store '" + path + "' was not saved: " + reason);
  return false;
}

void SetRegistryDiagnostic(RegistryDiagnostic sink) { gDiagnostic = sink ? sink : DefaultDiagnostic; }

}  // namespace platform
