#pragma once
#include <any>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>
#include <utility>
#include <vector>

#include "console/char_automaton.h"
#include "console/command_catalog.h"
#include "console/lexer.h"
#include "console/query_cache.h"
#include "console/suggestion.h"
#include "console/syntax_analyzer.h"
#include "console/virtual_machine.h"

namespace console {

/// Why a line failed: the message the console shows and the failure itself.
struct ExecuteFailure {
  std::string message;
  std::exception_ptr exception;
};

/// The one object through which the console uses the command language: runs a line, suggests
/// names for the text before the caret and applies a chosen suggestion. Building it registers
/// every command, variable and value parser of the catalog; the registry must outlive the system
/// (the commands and variables refer to its members). Main thread only.
///
/// The suggestion caches are emptied whenever what they were scored from changes: a command or
/// variable registered by hand, or a new local variable made by a line. Member answers are keyed
/// by the type itself.
class CommandSystem {
 public:
  /// (query, candidate name) to a score in [0, 1], higher meaning closer.
  using ScoreFunc = std::function<float(std::u16string_view query, std::u16string_view name)>;

  CommandSystem(const engine::reflect::Registry& registry, const CommandCatalog& catalog, float scoreThresholdCommand,
                float scoreThresholdVariable, float scoreThresholdType, int typeReflectionQueryCache,
                int commandQueryCacheCapacity, int variableQueryCacheCapacity, bool IgnoreInvalidSetBehaviour,
                bool ReceiveValueFromNonStringType, bool TreatVoidAsNull);
  CommandSystem(const CommandSystem&) = delete;
  CommandSystem& operator=(const CommandSystem&) = delete;

  /// Scans, parses and evaluates one line. Never throws: a failure is returned (the innermost
  /// cause of a nested one) and `executeResult` is then empty.
  std::optional<ExecuteFailure> Execute(std::u16string_view commandInput, std::any& executeResult);

  /// Suggestions for the text before the caret, best first.
  std::vector<Suggestion> GetCurrentSuggestions(std::u16string_view currentText, int count, const ScoreFunc& scoreFunc);
  /// The text before the caret with the partial word of the last request replaced by `primary`
  /// (UTF-8). When the text no longer ends with that word (the caret moved), `primary` is appended.
  std::u16string TakeSuggestion(std::u16string_view currentInput, std::string_view primary) const;

  /// Ranked queries: candidates scoring strictly above the kind's threshold, best first (ties in
  /// registration order), at most max(1, count). Cached per query text, tag and count.
  std::vector<Suggestion> QueryCommands(std::u16string_view query, int count, const ScoreFunc& scoreFunc,
                                        const std::optional<std::string>& tag = {});
  std::vector<Suggestion> QueryVariable(std::u16string_view query, int count, const ScoreFunc& scoreFunc,
                                        const std::optional<std::string>& tag = {});
  std::vector<Suggestion> QueryType(std::u16string_view query, std::type_index type, int count,
                                    const ScoreFunc& scoreFunc);

  void RegisterCommand(std::shared_ptr<StackCallable> command);
  void RegisterProperty(std::shared_ptr<StackProperty> property);
  void RegisterValueParser(std::type_index type, ValueParser parser, std::optional<std::string> alias = {});
  template <class T>
  void RegisterValueParser(ValueParser parser, std::optional<std::string> alias = {}) {
    RegisterValueParser(typeid(T), std::move(parser), std::move(alias));
  }
  std::any GetLocalVariable(const std::string& name) const { return vm.GetLocalVariable(name); }
  void SetLocalVariable(const std::string& name, std::any value);

  const std::u16string& lastQueryStr() const { return lastQueryStr_; }
  const VirtualMachine& virtualMachine() const { return vm; }
  const CharAutomaton& charAutomaton() const { return charAutomaton_; }

 private:
  using TextKey = std::pair<std::u16string, int>;
  using TypeKey = std::tuple<std::type_index, std::u16string, int>;

  /// Empties the variable cache when a line or a forwarder made a new local variable.
  void NoteLocalCount();

  Lexer lexer;
  SyntaxAnalyzer syntaxAnalyzer;
  const float scoreThresholdCommand;
  const float scoreThresholdVariable;
  const float scoreThresholdType;
  QueryCache<TextKey, Suggestion> QC_command;
  QueryCache<TextKey, Suggestion> QC_variable;
  QueryCache<TypeKey, Suggestion> QC_type;
  VirtualMachine vm;
  CharAutomaton charAutomaton_;
  std::u16string lastQueryStr_;
  std::size_t variableCount_ = 0;
};

}  // namespace console
