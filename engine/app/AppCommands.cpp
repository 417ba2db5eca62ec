/*
 * Handles the application's console commands: each handler checks its argument words and then acts
 * only through AppCommandServices. Register binds every table entry to a Binding held in bindings_
 * and passes it to the registry, which later calls Invoke on it. The destructor withdraws those
 * same bindings, so registration lasts exactly as long as this object.
 */
#include "engine/app/AppCommands.h"

#include <cerrno>
#include <climits>
#include <cstdlib>

#include "engine/foundation/Log.h"

namespace {

// The words of an argument text; every single blank ends a word.
int WordCount(const String& text) { return text.CountWords(); }

// A whole word read as a decimal integer; false for anything else.
bool ParseDecimal(const String& word, int32_t* value) {
  const char* text = word.Chars();
  // An empty word would make strtol return 0 without consuming anything, so it is refused first.
  if (*text == '\0') return false;
  char* end = nullptr;
  errno = 0;
  long number = std::strtol(text, &end, 10);
  // Trailing text such as "12x" leaves end short of the terminator; the range check also refuses
  // values like "3000000000" where long is wider than 32 bits.
  if (*end != '\0' || errno == ERANGE || number < INT32_MIN || number > INT32_MAX) return false;
  *value = static_cast<int32_t>(number);
  return true;
}

}  // namespace

String AppConsoleCommands::BuildText() {
  String text("Vyre Build ");
  // __DATE__ and __TIME__ are fixed when this file is compiled, not when the program runs.
  text += __DATE__;
  text += " @ ";
  text += __TIME__;
  return text;
}

int32_t AppConsoleCommands::OnBuild(String*) {
  String text = BuildText();
  LogGEM("%s", text.Chars());
  return 0;
}

int32_t AppConsoleCommands::OnExit(String*) {
  services_->RequestShutdown();
  return 0;
}

int32_t AppConsoleCommands::OnLoad(String* arguments) {
  if (arguments == nullptr) return -1;
  const int words = WordCount(*arguments);
  String type = arguments->GetWord(0);
  // Upper-casing lets "load 3me" match; LIST and SHOW compare their words as typed.
  type.ToUpper();
  if (type == "3ME") {
    if (words < 2) return -1;
    String fileName = arguments->GetWord(1);
    // Words after the type are joined with single blanks, so "3ME my model.3me" loads "my
    // model.3me".
    for (int i = 2; i < words; ++i) {
      fileName += " ";
      fileName += arguments->GetWord(i);
    }
    if (services_->LoadViewerModel(fileName)) {
      LogGEM("File loaded.");
      return 0;
    }
    LogGEM("Unable to locate file.");
    return -2;
  }
  if (type == "MAT") {
    if (words != 2) return -1;
    if (services_->LoadMaterialLibrary(arguments->GetWord(1))) {
      LogGEM("Loaded materials.");
      return 0;
    }
    LogGEM("Unable to locate file.");
    return -2;
  }
  if (type == "SCN") {
    if (words != 2) return -1;
    if (services_->LoadScene(arguments->GetWord(1))) {
      LogGEM("Loaded scene");
      return 0;
    }
    LogGEM("Failed to load scene");
    return -2;
  }
  return -1;
}

int32_t AppConsoleCommands::OnShow(String* arguments) {
  if (arguments != nullptr && arguments->GetWord(0) == "3ME") services_->ShowModelViewer();
  return 0;
}

int32_t AppConsoleCommands::OnDisplay(String* arguments) {
  if (arguments == nullptr) return -1;
  // The four words are width, height, depth and fullscreen: "800 600 32 1" asks for fullscreen.
  if (WordCount(*arguments) != 4) return -2;
  int32_t values[4];
  for (int i = 0; i < 4; ++i) {
    if (!ParseDecimal(arguments->GetWord(i), &values[i])) return -2;
  }
  // A window needs a positive size; a zero or negative one would leave the
  // display unusable after the rebuild.
  if (values[0] <= 0 || values[1] <= 0) return -2;
  services_->ChangeDisplay(values[0], values[1], values[2], values[3] != 0);
  return 0;
}

int32_t AppConsoleCommands::OnList(String* arguments) {
  if (arguments == nullptr) return -1;
  if (WordCount(*arguments) != 1) return -2;
  String item = arguments->GetWord(0);
  if (item == "SETTINGS") {
    services_->DumpSettings();
  } else if (item == "COMMANDS") {
    services_->ListCommands();
  } else if (item == "VARIABLES") {
    services_->ListVariables();
  } else {
    return -2;
  }
  return 0;
}

AppConsoleCommands::~AppConsoleCommands() {
  // An object that was never registered has nothing to withdraw.
  if (registry_ == nullptr) return;
  for (const Binding& binding : bindings_) registry_->Withdraw(&binding);
}

bool AppConsoleCommands::Register(CCommandRegistry& registry) {
  // A second call is refused, so the bindings are not rebound while a registry still holds them.
  if (registry_ != nullptr) return false;
  registry_ = &registry;
  struct Entry {
    const char* name;
    Binding::Method method;
    int32_t argumentCount;
    const char* help;
  };
  static constexpr Entry kEntries[7] = {
      {"BUILD", &AppConsoleCommands::OnBuild, 0, "Returns the current engine build timestamp"},
      {"EXIT", &AppConsoleCommands::OnExit, 0, "Exit the game engine"},
      {"QUIT", &AppConsoleCommands::OnExit, 0, "Exit the game engine"},
      {"LOAD", &AppConsoleCommands::OnLoad, 2, "Loads the given object into the engine"},
      {"SHOW", &AppConsoleCommands::OnShow, 1, "Shows/hides the specified item"},
      {"DISPLAY", &AppConsoleCommands::OnDisplay, 4, "Changes the current display resolution"},
      {"LIST", &AppConsoleCommands::OnList, 1, "Lists various engine data"},
  };
  bool all = true;
  for (int i = 0; i < 7; ++i) {
    // The bindings live in this object's member array, so the addresses given to the registry stay
    // valid until the destructor withdraws them.
    bindings_[i] = Binding(this, kEntries[i].method);
    // The call comes before && so every entry is still offered after one is refused.
    all = registry.Register(kEntries[i].name, &bindings_[i], kEntries[i].argumentCount, kEntries[i].help) && all;
  }
  return all;
}
