/*
 * Tests the console's command registry and variable registry: registering commands and variables,
 * matching names and argument counts, enabling and disabling, describing and listing them to the
 * kLogGEM log channel, the command table's limit, and turning text into typed values and back. The
 * command tests use the process-wide CCommandRegistry::Get() and withdraw every handler they add,
 * so each leaves that registry empty. The variable table test points a bare CConsoleVariable at a
 * zeroed union, and the registry test builds a CVariableRegistry of its own.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/foundation/Log.h"
#include "engine/foundation/Vector2.h"
#include "engine/foundation/Vector3.h"
#include "engine/foundation/tests/support/LogLines.h"
#include "engine/runtime/console/CommandRegistry.h"
#include "engine/runtime/console/VariableRegistry.h"
#include "support/RuntimeTestSupport.h"

namespace {

using namespace runtime_test;

// Records each call and returns a fixed result.
class RecordingHandler : public ConsoleCommandHandler {
 public:
  explicit RecordingHandler(int32_t reply = 0) : result(reply) {}
  int32_t Invoke(String* arguments) override {
    // Null arguments are recorded as "<null>", so a call with no text can be told apart from a
    // call with empty text.
    calls.push_back(arguments ? std::string(arguments->Chars()) : std::string("<null>"));
    return result;
  }
  int32_t result;
  std::vector<std::string> calls;
};

TEST(CommandRegistryTest, ArgumentCountsDecideWhetherTheHandlerRuns) {
  CCommandRegistry* registry = CCommandRegistry::Get();
  // None of these replies is -1, the registry's failure result, so each expected result shows
  // which handler ran.
  RecordingHandler none(0), one(5), two(-2);
  ASSERT_TRUE(registry->Register("NOARGS", &none, 0, "Takes nothing"));
  ASSERT_TRUE(registry->Register("ONEARG", &one, 1, "Takes one word"));
  ASSERT_TRUE(registry->Register("TWOARGS", &two, 2, "Takes two words"));

  struct Case {
    const char* name;
    const char* arguments;
    int32_t result;
  } cases[] = {
      // No words matches a count of 0 and passes the (empty) text; extra
      // words are dropped and no text is passed.
      {"noargs", "", 0},       {"NoArgs", "extra words", 0}, {"oneArg", "x", 5},
      {"ONEARG", "", -1},      {"ONEARG", "a b", -1},        {"ONEARG", " \t x \r", 5},
      {"twoargs", "a  b", -2}, {"TWOARGS", "a", -1},         {"MISSING", "a", -1},
      {"", "a", -1},
  };
  // Names match whatever their case. " \t x \r" counts as one word and is passed as it stands, "a
  // b" counts as two words, and a wrong count, an unknown name or an empty name returns -1 without
  // calling any handler.
  for (const Case& c : cases) {
    String name(c.name);
    EXPECT_EQ(registry->Execute(name, c.arguments), c.result) << c.name << " '" << c.arguments << "'";
  }
  EXPECT_EQ(none.calls, (std::vector<std::string>{"", "<null>"}));
  EXPECT_EQ(one.calls, (std::vector<std::string>{"x", " \t x \r"}));
  EXPECT_EQ(two.calls, std::vector<std::string>{"a  b"});

  // The caller's name is upper-cased in place.
  String name("oneArg");
  registry->Execute(name, "y");
  EXPECT_EQ(name, "ONEARG");

  // A disabled command is not run and is described as such.
  registry->Disable(1);
  name = "ONEARG";
  EXPECT_EQ(registry->Execute(name, "z"), -1);
  EXPECT_EQ(registry->Describe(1), "ONEARG(1) - [DISABLED]Takes one word");
  registry->Enable(1);
  EXPECT_EQ(registry->Describe(1), "ONEARG(1) - Takes one word");
  EXPECT_EQ(registry->Describe(99), "No command found");
  EXPECT_EQ(registry->DescribeBinding(2), "TWOARGS : Binding unavailable - requires _DEBUG build");
  EXPECT_EQ(registry->DescribeBinding(99), "No command found");
  EXPECT_EQ(registry->GetCommand(99), nullptr);

  // The log is cleared first, so only the lines that List writes are compared: a 72-character '='
  // rule, a heading, another rule, then one binding line per command.
  ClearLogLines(kLogGEM);
  registry->List();
  const std::string separator(72, '=');
  EXPECT_EQ(LogLinesOf(kLogGEM), (std::vector<std::string>{separator, "Commands", separator,
                                                           "NOARGS : Binding unavailable - requires _DEBUG build",
                                                           "ONEARG : Binding unavailable - requires _DEBUG build",
                                                           "TWOARGS : Binding unavailable - requires _DEBUG build"}));

  // A handler that goes withdraws its commands; the others keep their order.
  const size_t callsOfOne = one.calls.size();
  registry->Withdraw(&one);
  ASSERT_EQ(registry->GetCount(), 2u);
  // Withdrawing ONEARG from index 1 moves TWOARGS down into that slot.
  EXPECT_EQ(registry->GetCommand(1)->GetName(), "TWOARGS");
  name = "ONEARG";
  EXPECT_EQ(registry->Execute(name, "z"), -1);
  EXPECT_EQ(one.calls.size(), callsOfOne) << "a withdrawn command ran";
  // Withdrawing the rest leaves the shared registry empty for the next test.
  registry->Withdraw(&none);
  registry->Withdraw(&two);
  EXPECT_EQ(registry->GetCount(), 0u);
}

TEST(CommandRegistryTest, TheTableRefusesCommand513) {
  CCommandRegistry* registry = CCommandRegistry::Get();
  RecordingHandler handler;
  // The loop fills from whatever count the shared registry already holds. Every filler uses the
  // same handler, so one Withdraw clears them all.
  while (registry->GetCount() < CCommandRegistry::kCapacity) {
    ASSERT_TRUE(registry->Register("FILL", &handler, 0, "Filler"));
  }
  ClearLogLines(kLogGEM);
  // This is the 513th registration. It fails, leaves the count at kCapacity and logs a single line
  // that names the limit.
  EXPECT_FALSE(registry->Register("LAST", &handler, 0, "One too many"));
  EXPECT_EQ(registry->GetCount(), CCommandRegistry::kCapacity);
  EXPECT_EQ(LogLinesOf(kLogGEM),
            std::vector<std::string>{"Console : the command table holds 512 commands; 'LAST' is not registered"});
  String name("LAST");
  EXPECT_EQ(registry->Execute(name, ""), -1);
  // A command without a handler fails instead of crashing.
  CConsoleCommand orphan;
  // A default-built command has no handler, and Run returns the usual failure value.
  EXPECT_EQ(orphan.Run(nullptr), -1);
  registry->Withdraw(&handler);
  EXPECT_EQ(registry->GetCount(), 0u);
}

// Storage wide enough for every variable type.
union Storage {
  // Each variable type reads and writes its own member, while sharing one block of memory.
  uint8_t byte;
  int8_t int8;
  int16_t int16;
  int32_t int32;
  uint16_t uint16;
  uint32_t uint32;
  float floats[4];
  double real;
};

TEST(ConsoleVariableTest, ParseAndPrintTable) {
  struct Case {
    int32_t type;
    const char* before;  // value set first, printed
    const char* input;
    const char* after;  // printed after parsing the input
  } cases[] = {
      {kCVarBool, "0", "TRUE", "true"},
      {kCVarBool, "1", "false", "false"},
      {kCVarBool, "0", "1", "true"},
      {kCVarBool, "1", "FaLsE", "false"},
      {kCVarBool, "1", "yes", "true"},
      {kCVarBool, "0", "2", "false"},
      {kCVarInt8, "5", "300", "44"},
      {kCVarInt8, "5", "-128", "-128"},
      {kCVarInt16, "5", "70000", "4464"},
      {kCVarInt32, "5", "-42x", "-42"},
      {kCVarInt32, "5", "abc", "5"},
      {kCVarInt32, "5", "99999999999", "1215752191"},
      {kCVarUInt8, "5", "257", "1"},
      {kCVarUInt16, "5", "65537", "1"},
      {kCVarUInt32, "5", "-1", "4294967295"},
      {kCVarUInt32, "5", "4000000000", "4000000000"},
      {kCVarFloat, "1", "2.5", "2.500000"},
      {kCVarFloat, "1", "x", "1.000000"},
      {kCVarDouble, "1", "0.1", "0.100000"},
      {kCVarVector2, "[1, 2]", "[3.5, -4]", "[3.500000, -4.000000]"},
      {kCVarVector2, "[1, 2]", "[7,8]", "[7.000000, 8.000000]"},
      {kCVarVector2, "[1, 2]", "[9, oops]", "[9.000000, 2.000000]"},  // y does not convert
      {kCVarVector3, "[1, 2, 3]", "[4, 5, 6]", "[4.000000, 5.000000, 6.000000]"},
      {kCVarVector3, "[1, 2, 3]", "4, 5, 6", "[1.000000, 2.000000, 3.000000]"},  // no bracket
      {kCVarFloat4, "[1, 2, 3, 4]", "[5, 6, 7, 8]", "[5.000000, 6.000000, 7.000000, 8.000000]"},
      {kCVarNone, "", "12", ""},
      {kCVarUntyped, "", "12", ""},
  };
  // Integer input wraps to the width of its type. For example, int8 "300" becomes 44 (300 − 256),
  // int16 "70000" becomes 4464 (70000 − 65536), int32 "99999999999" becomes 1215752191
  // (99999999999 − 23 × 2^32), and uint32 "-1" becomes 4294967295.
  for (const Case& c : cases) {
    Storage storage;
    // Zeroing the whole union means a narrow type starts from zero bytes rather than leftovers.
    std::memset(&storage, 0, sizeof storage);
    CConsoleVariable variable;
    variable.enabled = true;
    variable.type = c.type;
    variable.storage = &storage;
    // The before value is parsed first, so a failed parse shows what is kept. "abc" leaves 5, "x"
    // leaves 1.0, "[9, oops]" keeps y at 2, and text without a bracket keeps the whole vector.
    variable.FromString(c.before);
    variable.FromString(c.input);
    EXPECT_EQ(variable.ToString(), c.after) << "type " << c.type << " input '" << c.input << "'";
  }
}

TEST(ConsoleVariableTest, DoublesAreReadAsFloatsAndStringsWhole) {
  double real = 0.0;
  CConsoleVariable variable;
  variable.enabled = true;
  variable.type = kCVarDouble;
  variable.storage = &real;
  variable.FromString("0.1");
  // The stored double equals float 0.1 widened to double, not the double 0.1, because the text is
  // read as a float.
  EXPECT_EQ(real, static_cast<double>(0.1f));

  String text("old");
  variable.type = kCVarString;
  variable.storage = &text;
  // A string variable takes the whole text, spaces and '=' included.
  variable.FromString("a whole line = 3");
  EXPECT_EQ(variable.ToString(), "a whole line = 3");
  // Empty text, a disabled variable and missing storage change nothing.
  variable.FromString("");
  variable.enabled = false;
  variable.FromString("ignored");
  EXPECT_EQ(text, "a whole line = 3");
  variable.enabled = true;
  variable.storage = nullptr;
  variable.FromString("ignored");
  // With no storage, ToString gives empty text.
  EXPECT_EQ(variable.ToString(), "");
}

TEST(VariableRegistryTest, RegisterFindDescribeAndList) {
  // A registry of the test's own: the program's keeps the first binding of
  // a name for the process, and the display binds "FOV" there.
  CVariableRegistry own;
  CVariableRegistry* registry = &own;
  float fov = 45.0f, other = 1.0f;
  uint8_t show = 0;
  Vector3 offset(1.0f, 2.0f, 3.0f);
  registry->Register("FOV", kCVarFloat, &fov, "Display field of view angle");
  registry->Register("gem:cds:show", kCVarBool, &show, "[0 / 1] Toggles CDS containment rendering");
  // A second registration keeps the first binding.
  CConsoleVariable* again = registry->Register("FOV", kCVarInt32, &other, "Other");
  // The returned variable still points at fov, so the second call's type, storage and help are all
  // ignored.
  EXPECT_EQ(again->storage, &fov);
  registry->Register("test:offset", kCVarVector3, &offset, "Offset");
  EXPECT_EQ(registry->GetCount(), 3u);
  EXPECT_EQ(registry->Find("fov"), nullptr);  // names are case-sensitive
  ASSERT_NE(registry->Find("FOV"), nullptr);

  registry->Find("FOV")->FromString("60");
  EXPECT_EQ(fov, 60.0f);
  // Disable takes the registration index, and FOV is index 0. While it is disabled, FromString
  // leaves fov at 60.
  registry->Disable(0);
  registry->Find("FOV")->FromString("70");
  EXPECT_EQ(fov, 60.0f);
  registry->Enable(0);

  // Each description takes the form "{name} = value : help". An index past the last variable gives
  // empty text and a null variable.
  EXPECT_EQ(registry->Describe(0), "{FOV} = 60.000000 : Display field of view angle");
  EXPECT_EQ(registry->Describe(2), "{test:offset} = [1.000000, 2.000000, 3.000000] : Offset");
  EXPECT_EQ(registry->Describe(3), "");
  EXPECT_EQ(registry->GetVariable(3), nullptr);

  ClearLogLines(kLogGEM);
  // The listing follows registration order. The bool variable, stored as 0, prints as "false".
  registry->List();
  const std::string separator(72, '=');
  EXPECT_EQ(
      LogLinesOf(kLogGEM),
      (std::vector<std::string>{separator, "Variables", separator, "{FOV} = 60.000000 : Display field of view angle",
                                "{gem:cds:show} = false : [0 / 1] Toggles CDS containment rendering",
                                "{test:offset} = [1.000000, 2.000000, 3.000000] : Offset"}));
}

}  // namespace
