/*
 * Keeps the console's commands in a fixed array of kCapacity entries, filled from index 0 up to
 * count_, behind one registry reached through Get. Register appends an entry, and Withdraw
 * compacts the array so no gaps remain. Execute upper-cases the typed name and hands the argument
 * text to the first entry with an equal name. That entry's Run checks the enabled flag and the
 * word count before calling the handler. Entries are addressed by index for enabling, disabling
 * and describing, so indices shift after a Withdraw.
 */
#include "engine/runtime/console/CommandRegistry.h"

#include <string>

#include "engine/foundation/Log.h"

int32_t CConsoleCommand::Run(String* arguments) {
  if (!enabled || !handler) return -1;
  // Null argument text counts as zero words, so "a b" (2 words) runs a command wanting 2.
  int words = arguments ? arguments->CountWords() : 0;
  if (words == argumentCount) return handler->Invoke(arguments);
  // A command without arguments ignores the words that follow it.
  if (argumentCount == 0) return handler->Invoke(nullptr);
  return -1;
}

CCommandRegistry* CCommandRegistry::Get() {
  // A function-local static: built on the first call, and the same address is returned from then
  // on.
  static CCommandRegistry registry;
  return &registry;
}

bool CCommandRegistry::Register(const String& name, ConsoleCommandHandler* handler, int32_t argumentCount,
                                const String& help) {
  if (count_ >= kCapacity) {
    LogGEM("Console : the command table holds %u commands; '%s' is not registered", kCapacity, name.Chars());
    return false;
  }
  // The slot at count_ may hold a withdrawn entry's reset values; every field is overwritten here.
  CConsoleCommand& entry = entries_[count_];
  entry.enabled = true;
  entry.name = name;
  entry.handler = handler;
  entry.argumentCount = argumentCount;
  entry.help = help;
  ++count_;
  return true;
}

void CCommandRegistry::Withdraw(const ConsoleCommandHandler* handler) {
  uint32_t kept = 0;
  for (uint32_t i = 0; i < count_; ++i) {
    if (entries_[i].handler == handler) continue;
    // Compaction in place: kept trails i. With handlers A, B, A and A withdrawn, B moves to slot
    // 0, kept ends at 1, and slots 1 and 2 are reset below.
    if (kept != i) entries_[kept] = entries_[i];
    ++kept;
  }
  // Slots past the new count are reset so no pointer to the withdrawn handler stays in the array.
  for (uint32_t i = kept; i < count_; ++i) entries_[i] = CConsoleCommand();
  count_ = kept;
}

int32_t CCommandRegistry::Execute(String& name, String arguments) {
  if (name.IsEmpty()) return -1;
  // Matches only names stored in upper case, and the caller's string is changed.
  name.ToUpper();
  for (uint32_t i = 0; i < count_; ++i) {
    // The first equal name wins; a later duplicate is never reached.
    if (entries_[i].name == name) return entries_[i].Run(&arguments);
  }
  return -1;
}

CConsoleCommand* CCommandRegistry::GetCommand(uint32_t index) { return index < count_ ? &entries_[index] : nullptr; }

void CCommandRegistry::Disable(uint32_t index) {
  if (index < count_) entries_[index].enabled = false;
}

void CCommandRegistry::Enable(uint32_t index) {
  if (index < count_) entries_[index].enabled = true;
}

String CCommandRegistry::Describe(uint32_t index) const {
  if (index >= count_) return String("No command found");
  const CConsoleCommand& entry = entries_[index];
  // Name "QUIT", 0 arguments, disabled, help "Leave" gives "QUIT(0) - [DISABLED]Leave".
  std::string text = entry.name.Chars();
  text += '(';
  text += std::to_string(entry.argumentCount);
  text += ") - ";
  if (!entry.enabled) text += "[DISABLED]";
  text += entry.help.Chars();
  return String(text.c_str());
}

String CCommandRegistry::DescribeBinding(uint32_t index) const {
  if (index >= count_) return String("No command found");
  std::string text = entries_[index].name.Chars();
  text += " : Binding unavailable - requires _DEBUG build";
  return String(text.c_str());
}

void CCommandRegistry::List() const {
  LogGEM("/=");
  LogGEM("Commands");
  LogGEM("/=");
  for (uint32_t i = 0; i < count_; ++i) LogGEM("%s", DescribeBinding(i).Chars());
}
