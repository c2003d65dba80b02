/*
 * Times what the console does while a user types and while it logs: command queries with and
 * without a cached answer, the automaton fed a growing line, and bulk appends to the log store.
 * The query benchmarks share one fixture, which fills a command system with generated names; the
 * cached ones ask their text once before timing, so the loop meets only repeats. The automaton and
 * log benchmarks build their own state and do without the fixture.
 */
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "console/char_automaton.h"
#include "console/cli_utils.h"
#include "console/command.h"
#include "console/command_catalog.h"
#include "console/command_system.h"
#include "console/log_manager.h"
#include "console/unicode.h"
#include "engine/reflect/registry.h"

namespace {

struct Host {};

// A command system with `count` commands named like game commands ("spawn_enemy_12", ...).
struct Commands {
  // Every command wraps the same reflected method, so they differ only in name: the stems rotate
  // and the index makes each name unique, as in spawn_enemy_0, give_item_1 and, a round later,
  // spawn_enemy_5.
  explicit Commands(int count) {
    registry.Record<Host>("Host", "bench.Host").StaticMethod<int, int>("run", [](int v) { return v; }, {"value"});
    system = std::make_unique<console::CommandSystem>(registry, catalog, 0.3f, 0.1f, 0.1f, 20, 20, 20, true, true,
                                                      true);
    const char* stems[] = {"spawn_enemy_", "give_item_", "set_speed_", "kill_all_", "print_stat_"};
    for (int i = 0; i < count; ++i) {
      system->RegisterCommand(std::make_shared<console::Command>(stems[i % 5] + std::to_string(i), "does a thing",
                                                                 std::nullopt, registry,
                                                                 registry.Get<Host>()->methods[0]));
    }
  }
  // Declared before the system, registry and catalog are destroyed after it, so they outlive the
  // system that was built with them.
  engine::reflect::Registry registry;
  console::CommandCatalog catalog;
  std::unique_ptr<console::CommandSystem> system;
};

// A query that misses the cache: more distinct texts than the cache holds, in turn.
void BM_CommandQueryCold(benchmark::State& state) {
  Commands commands(static_cast<int>(state.range(0)));
  std::vector<std::u16string> queries;
  for (int i = 0; i < 64; ++i) queries.push_back(u"spawn_en" + console::ToUtf16(std::to_string(i)));
  std::size_t next = 0;
  for (auto _ : state) {
    auto result = commands.system->QueryCommands(queries[next], 8, console::CLIUtils::FindSimilarity);
    benchmark::DoNotOptimize(result);
    // Going round in order, a text returns only after the 63 others have been asked, which keeps
    // repeats as far apart as possible.
    next = (next + 1) % queries.size();
  }
}
BENCHMARK(BM_CommandQueryCold)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

void BM_CommandQueryCacheHit(benchmark::State& state) {
  Commands commands(10000);
  commands.system->QueryCommands(u"spawn_en", 8, console::CLIUtils::FindSimilarity);
  for (auto _ : state) {
    auto result = commands.system->QueryCommands(u"spawn_en", 8, console::CLIUtils::FindSimilarity);
    benchmark::DoNotOptimize(result);
  }
}
BENCHMARK(BM_CommandQueryCacheHit);

// The per-keystroke request for a text asked before: the automaton sees no change, the cache answers.
void BM_SuggestionRequestCacheHit(benchmark::State& state) {
  Commands commands(10000);
  commands.system->GetCurrentSuggestions(u"spawn_en", 8, console::CLIUtils::FindSimilarity);
  for (auto _ : state) {
    auto result = commands.system->GetCurrentSuggestions(u"spawn_en", 8, console::CLIUtils::FindSimilarity);
    benchmark::DoNotOptimize(result);
  }
}
BENCHMARK(BM_SuggestionRequestCacheHit);

// Typing a 200-character line one character at a time; the time per character is the figure.
void BM_AutomatonTyping(benchmark::State& state) {
  engine::reflect::Registry registry;
  // The callbacks are fixed answers: the first gives Vec3 for any name, the second gives no type.
  console::CharAutomaton automaton(
      registry, [](const std::string&) { return std::optional<std::type_index>(typeid(engine::Vec3)); },
      [](const std::string&) { return std::optional<std::type_index>(); });
  std::u16string line;
  const std::u16string words[] = {u"add 12 ", u"@pos.x ", u"print 'a b' ", u"spawn_enemy ", u"@v = 3.5 "};
  for (int i = 0; line.size() < 200; ++i) line += words[i % 5];
  // Whole words overshoot the target: four rounds of 47 characters make 188, two more words make
  // 202, and the last two characters are cut so that the per-character figures can divide by
  // exactly 200.
  line.resize(200);
  for (auto _ : state) {
    // Empties the text first, so that each pass grows from nothing instead of jumping from the
    // full line back to one character.
    automaton.Input(u"");
    // Input takes the whole text so far, not just the new character, hence prefixes of length 1 to
    // 200.
    for (std::size_t i = 1; i <= line.size(); ++i) benchmark::DoNotOptimize(automaton.Input(std::u16string_view(line).substr(0, i)));
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * 200);
  // The rate is 200 characters times the iterations over the elapsed time, and inverting it gives
  // time per character: a pass of 10 microseconds comes out as 50 ns.
  state.counters["ns_per_char"] =
      benchmark::Counter(200, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_AutomatonTyping)->Unit(benchmark::kMicrosecond);

enum class Kind { Plain };

void BM_LogAppend100k(benchmark::State& state) {
  const int capacity = static_cast<int>(state.range(0));
  for (auto _ : state) {
    // The lines arrive made by the caller (time prefix and text); the store's own work is timed.
    state.PauseTiming();
    // Made anew for every pass, because the timed loop moves the strings out.
    std::vector<std::string> lines(100000, "[12:00:00] a console line of some length");
    auto store = std::make_unique<console::LogManager<Kind>>(capacity);
    state.ResumeTiming();
    for (auto& line : lines) store->Output(std::move(line), "#fffde3", Kind::Plain);
    benchmark::DoNotOptimize(store->AllLogs().size());
    state.PauseTiming();
    // The strings and the store are destroyed while the clock is stopped, so freeing them does not
    // count as appending.
    lines = {};
    store.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_LogAppend100k)->Arg(-1)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace
