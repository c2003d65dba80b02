/*
 * Builds a small reflected program for console tests: two record types and an enum go into a
 * registry, and the static members of an empty type become the commands and variables of a virtual
 * machine. A line of text then travels from the lexer through the parser to the machine, and its
 * value comes back as text. The registered lambdas capture the fixture, so a console line changes
 * the same members that a test can read or set directly. Types have to be in the registry before
 * their members can be wrapped and handed to the machine, which is why the constructor does its
 * work in that order.
 */
#pragma once
#include <array>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "console/command_system_exception.h"
#include "console/csharp_utils.h"
#include "console/lexer.h"
#include "console/syntax_analyzer.h"
#include "console/unicode.h"
#include "console/virtual_machine.h"
#include "engine/core/math.h"
#include "engine/reflect/registry.h"

namespace console_test {

// The jump from 1 to 5 keeps a value apart from its position: Hard is third in the list but
// converts to 5, so code that used the index would give 2.
enum class Mode { Easy = 0, Normal = 1, Hard = 5 };

/// A record with a member of each kind the console reaches.
struct Stats {
  int hp = 10;
  float speed = 1.5f;
  std::string name = "tess";
  engine::Vec3 pos{1, 2, 3};
  Mode mode = Mode::Normal;
  std::int64_t big = 0;
  std::vector<int> ints{1, 2, 3};
  std::vector<float> floats{0.5f};
  std::map<std::string, int> scores{{"k", 1}};
  std::array<int, 3> slots{};
  // Not registered as a field. Reflection reaches it through the "Level" property, which tests a
  // getter and setter pair beside the plain fields.
  int level = 1;

  // Changes the object it is called on and returns the new total, so Heal(5) on a default record
  // gives 15.
  int Heal(int amount) {
    hp += amount;
    return hp;
  }
};

/// A record read through indexers only.
struct Grid {
  // The parentheses matter: they make four zeros, while braces would make the two elements 4 and
  // 0. Valid indexes are 0 to 3.
  std::vector<int> cells = std::vector<int>(4, 0);
  std::map<std::string, int> named{{"first", 11}};
};

/// Holder of the static commands and console variables.
struct Cheats {};

/// A registry with the fixture types and an evaluator with every Cheats member registered. The
/// console variables live in this object; commands record what they print.
class ConsoleFixture {
 public:
  // One flag feeds all three switches of the machine, so a test runs with all of them on or all
  // off. The machine receives the registry while it is still empty, and the body fills it
  // afterwards.
  explicit ConsoleFixture(bool lenient = true) : vm(registry, lenient, lenient, lenient) {
    using engine::reflect::Mark;
    registry.Enum<Mode>("Mode", {{"Easy", Mode::Easy}, {"Normal", Mode::Normal}, {"Hard", Mode::Hard}}, "game.Mode");
    registry.Record<Stats>("Stats", "game.Stats")
        .Field("hp", &Stats::hp)
        .Field("speed", &Stats::speed)
        .Field("name", &Stats::name)
        .Field("pos", &Stats::pos)
        .Field("mode", &Stats::mode)
        .Field("big", &Stats::big)
        .Field("ints", &Stats::ints)
        .Field("floats", &Stats::floats)
        .Field("scores", &Stats::scores)
        .Field("slots", &Stats::slots)
        .Property<int>("Level", [](const Stats& s) { return s.level; }, [](Stats& s, int v) { s.level = v; })
        .Method("Heal", &Stats::Heal, {"amount"});
    // Two indexers on one record differ by key type. The integer one uses at() both ways, so index
    // 4 throws, and so does -1, which becomes a huge size_t. The string one throws on reading an
    // absent key, but writing that key inserts it.
    registry.Record<Grid>("Grid", "game.Grid")
        .Indexer<int, int>([](const Grid& g, int i) { return g.cells.at(static_cast<std::size_t>(i)); },
                           [](Grid& g, int i, int v) { g.cells.at(static_cast<std::size_t>(i)) = v; })
        .Indexer<std::string, int>([](const Grid& g, std::string k) { return g.named.at(k); },
                                   [](Grid& g, std::string k, int v) { g.named[k] = v; });
    // "inc" has a default only for its second parameter, so a value of 4 alone gives 5. "getStats"
    // and the "stats" and "grid" getters return copies, so a changed member reaches the fixture
    // only when the whole record goes back through the setter. "readOnly" and "writeOnly" share
    // one integer, which lets a test write through one and see it through the other. "run"
    // evaluates its text with the same lexer, parser and machine that are already busy with the
    // outer line, so it exercises nested evaluation.
    registry.Record<Cheats>("Cheats", "game.Cheats")
        .StaticMethod<int, int, int>("add", [](int a, int b) { return a + b; }, {"a", "b"})
        .StaticMethod<int, int, int>("inc", [](int v, int step) { return v + step; }, {"value", "step"},
                                     {std::nullopt, std::any(1)})
        .StaticMethod<void, std::string>("print", [this](std::string t) { printed.push_back(t); }, {"text"})
        .StaticMethod<std::string, std::any>(
            "printType", [this](std::any v) { return registry.FullName(v.type()); }, {"value"})
        .StaticMethod<float, float>("takeFloat", [](float v) { return v; }, {"value"})
        .StaticMethod<std::int64_t, std::int64_t>("takeLong", [](std::int64_t v) { return v; }, {"value"})
        .StaticMethod<Stats>("getStats", [this] { return stats; })
        .StaticMethod<int>("seven", [] { return 7; })
        .StaticMethod<std::vector<int>>("getInts", [this] { return stats.ints; })
        .StaticMethod<Mode, Mode>("mode", [](Mode m) { return m; }, {"m"})
        .StaticMethod<int>("fail", []() -> int { throw std::runtime_error("boom"); })
        .StaticMethod<void>("hello", [this] { printed.push_back("hello"); })
        .StaticMethod<std::string, std::string>(
            "run", [this](std::string line) { return registry.TextOf(vm.ExecuteRoot(*parser.Analyze(lexer.Parse(console::ToUtf16(line))))); },
            {"line"})
        .StaticProperty<Stats>("stats", [this] { return stats; }, [this](Stats s) { stats = std::move(s); })
        .StaticProperty<int>("counter", [this] { return counter; }, [this](int v) { counter = v; })
        .StaticProperty<std::string>("label", [this] { return label; }, [this](std::string v) { label = std::move(v); })
        .StaticProperty<int>("readOnly", [this] { return secret; })
        .StaticProperty<int>("writeOnly", {}, [this](int v) { secret = v; })
        .StaticProperty<Grid>("grid", [this] { return grid; }, [this](Grid g) { grid = std::move(g); })
        .StaticField("fieldCount", &fieldCount);
    // The lookup result is dereferenced at once, so it must follow the registration of Cheats
    // above.
    const engine::reflect::Type& cheats = *registry.Get<Cheats>();
    for (const auto& m : cheats.methods) vm.RegisterCallable(console::CSharpUtils::CreateStackCallable(registry, m), true);
    for (const auto& p : cheats.properties)
      vm.RegisterProperty(console::CSharpUtils::CreateStackProperty(registry, p, p.name), true);
    // Fields are wrapped as properties too, so "fieldCount" is used from a line like any other
    // variable.
    for (const auto& f : cheats.fields)
      vm.RegisterProperty(console::CSharpUtils::CreateStackProperty(registry, f, f.name), true);
  }

  /// Runs lines in order; the last one's value as "Type:text" ("null" for none), or "!message"
  /// for the first failure of the console's family.
  std::string Run(const std::vector<std::u16string>& lines) {
    // Stays empty when there are no lines, which differs from the "null" of a line without a
    // value.
    std::string result;
    for (const auto& line : lines) {
      try {
        std::any value = vm.ExecuteRoot(*parser.Analyze(lexer.Parse(line)));
        // A value of 3 becomes "Int32:3". The check comes first because an empty any has no useful
        // type to name.
        result = value.has_value() ? registry.ShortName(value.type()) + ":" + registry.TextOf(value) : "null";
      } catch (const console::CommandSystemException& e) {
        // Later lines are not run, but the effects of earlier ones remain. Exceptions of other
        // families pass through to the test.
        return std::string("!") + e.what();
      }
    }
    return result;
  }
  std::string Run(std::u16string line) { return Run(std::vector<std::u16string>{std::move(line)}); }

  // Must stay declared before the machine, which is constructed from it; members are built in
  // declaration order and destroyed in reverse.
  engine::reflect::Registry registry;
  console::VirtualMachine vm;
  console::Lexer lexer;
  console::SyntaxAnalyzer parser;
  // From here on are the values that the lambdas reach through the captured pointer, so a copied
  // or moved fixture would still have commands acting on the old object.
  Stats stats;
  Grid grid;
  int counter = 0;
  int secret = 0;
  int fieldCount = 0;
  std::string label;
  std::vector<std::string> printed;
};

}  // namespace console_test
