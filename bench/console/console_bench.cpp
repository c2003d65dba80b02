/*
 * Times two stretches of the console's path from text to result. One benchmark takes a short call
 * through lexer, parser and virtual machine; the other stops after parsing and lengthens the line,
 * to fit the cost against its size. Lexer and parser are built once per benchmark and reused by
 * each pass, so their construction stays out of the figures.
 */
#include <benchmark/benchmark.h>

#include <string>

#include "console/csharp_utils.h"
#include "console/lexer.h"
#include "console/syntax_analyzer.h"
#include "console/virtual_machine.h"
#include "engine/reflect/registry.h"

namespace {

struct Commands {};

// `add 1 2` scanned, parsed and evaluated, with 50 commands registered (add among them).
void BM_AddEndToEnd(benchmark::State& state) {
  engine::reflect::Registry registry;
  auto builder = registry.Record<Commands>("Commands", "bench.Commands");
  builder.StaticMethod<int, int, int>("add", [](int a, int b) { return a + b; }, {"a", "b"});
  // Counting starts at 1 because add is already registered: 1 to 49 brings the total to 50.
  for (int i = 1; i < 50; ++i) {
    builder.StaticMethod<int, int>("cmd" + std::to_string(i), [i](int v) { return v + i; }, {"value"});
  }
  console::VirtualMachine vm(registry, true, true, true);
  for (const auto& m : registry.Get<Commands>()->methods) {
    vm.RegisterCallable(console::CSharpUtils::CreateStackCallable(registry, m), true);
  }
  console::Lexer lexer;
  console::SyntaxAnalyzer parser;
  for (auto _ : state) {
    std::any value = vm.ExecuteRoot(*parser.Analyze(lexer.Parse(u"add 1 2")));
    benchmark::DoNotOptimize(value);
  }
}
BENCHMARK(BM_AddEndToEnd);

// A command line of N arguments of about ten characters each; N = 100 is a 1 KB line.
std::u16string LongLine(int arguments) {
  std::u16string line = u"cmd";
  const std::u16string kinds[] = {u" 12345678", u" word_abcd", u" 'text 12'", u" 3.14159f0", u" @variable"};
  // The five kinds take turns and add 49 characters a round, so 25 arguments give 3 + 5 * 49 = 248
  // characters.
  for (int i = 0; i < arguments; ++i) line += kinds[i % 5];
  return line;
}

void BM_ScanAndParseLongLine(benchmark::State& state) {
  const std::u16string line = LongLine(static_cast<int>(state.range(0)));
  console::Lexer lexer;
  console::SyntaxAnalyzer parser;
  for (auto _ : state) {
    console::SyntaxTree::Ptr tree = parser.Analyze(lexer.Parse(line));
    benchmark::DoNotOptimize(tree);
  }
  // The linear fit runs over characters, not arguments, so 100 arguments enter it as 983.
  state.SetComplexityN(static_cast<std::int64_t>(line.size()));
  state.counters["chars"] = static_cast<double>(line.size());
}
BENCHMARK(BM_ScanAndParseLongLine)->Arg(25)->Arg(50)->Arg(100)->Arg(200)->Arg(400)->Complexity(benchmark::oN);

}  // namespace
