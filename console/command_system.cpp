/*
 * Runs console lines and ranks name suggestions on top of one virtual machine. A line passes
 * through the lexer, the syntax analyzer and the machine, and a failure comes back as a value.
 * Suggestions start in the automaton, which tells what kind of name is being typed; the matching
 * query then answers from its cache, or gathers candidates, ranks them and stores the answer.
 * Execute and SetLocalVariable compare the variable count afterwards and empty the variable cache
 * when it changed. TakeSuggestion relies on the word remembered by the last GetCurrentSuggestions
 * call.
 */
#include "console/command_system.h"

#include <algorithm>

#include "console/command.h"
#include "console/command_creator.h"
#include "console/command_system_exception.h"
#include "console/csharp_utils.h"
#include "console/unicode.h"
#include "engine/reflect/registry.h"

namespace console {

using engine::reflect::Access;
using engine::reflect::Kind;
using engine::reflect::MemberKind;
using engine::reflect::Type;

namespace {

// The failure a console user can act on: the innermost of a chain of nested failures.
ExecuteFailure Innermost(std::exception_ptr failure) {
  // Each round rethrows the current failure to learn its type and steps inward while it carries
  // another. If A wraps B and B wraps C, the loop ends with C. A nested_exception may hold a null
  // pointer, which must not be rethrown, so the loop stops there.
  for (;;) {
    try {
      std::rethrow_exception(failure);
    } catch (const std::nested_exception& nested) {
      if (!nested.nested_ptr()) break;
      failure = nested.nested_ptr();
    } catch (...) {
      break;
    }
  }
  // An exception_ptr gives no direct access to its object, so the failure is thrown once more to
  // read its text.
  try {
    std::rethrow_exception(failure);
  } catch (const std::exception& e) {
    return {e.what(), failure};
  } catch (...) {
    return {"unknown failure", failure};
  }
}

// UTF-8 to UTF-16 into a reused buffer; names are nearly always ASCII, which needs no decoding.
void WidenInto(std::string_view text, std::u16string& out) {
  // The cast matters where char is signed: a byte such as 0xC3 would be negative there, pass the
  // test and be widened as if it were ASCII.
  if (std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
    out.assign(text.begin(), text.end());
  } else {
    out = ToUtf16(text);
  }
}

// Both views point into strings owned elsewhere, which must stay alive and in place until Rank has
// copied its winners.
struct Candidate {
  std::string_view name;
  std::string_view description;
};

// Scores each candidate once, keeps those strictly above the threshold and takes the best
// max(1, count), ties in candidate order.
std::vector<Suggestion> Rank(std::u16string_view query, int count, const CommandSystem::ScoreFunc& scoreFunc,
                             float threshold, const std::vector<Candidate>& candidates) {
  struct Scored {
    float score;
    std::size_t index;
  };
  std::vector<Scored> kept;
  std::u16string name;
  for (std::size_t i = 0; i < candidates.size(); ++i) {
    WidenInto(candidates[i].name, name);
    const float score = scoreFunc(query, name);
    // A NaN score fails this test as well, which keeps the ordering below valid.
    if (score > threshold) kept.push_back({score, i});
  }
  // The count is raised to 1 before the cast, since a negative int would become a huge size. With
  // three kept, a count of 2 takes two, 0 takes one and 8 takes three.
  const std::size_t take = std::min(kept.size(), static_cast<std::size_t>(std::max(count, 1)));
  // partial_sort is not stable, so the index has to decide ties. Scores 0.9, 0.4 and 0.9 with two
  // to take give candidates 0 and 2, in that order.
  std::partial_sort(kept.begin(), kept.begin() + static_cast<std::ptrdiff_t>(take), kept.end(),
                    [](const Scored& a, const Scored& b) { return a.score > b.score || (a.score == b.score && a.index < b.index); });
  std::vector<Suggestion> out;
  out.reserve(take);
  for (std::size_t i = 0; i < take; ++i) {
    const Candidate& c = candidates[kept[i].index];
    out.emplace_back(std::string(c.name), std::string(c.description));
  }
  return out;
}

// Reads from whichever description is set. Without a field or property the method is dereferenced
// unchecked, so one of the three must be present. The returned name is a view into that
// description.
std::tuple<std::string_view, Access, bool> NameAccessStatic(const FoundMember& m) {
  if (m.field) return {m.field->name, m.field->access, m.field->isStatic};
  if (m.property) return {m.property->name, m.property->access, m.property->isStatic};
  return {m.method->name, m.method->access, m.method->isStatic};
}

// Builds the text part of a cache key: "ab" with the tag "x" gives "ab:x", and without a tag
// "ab:".
std::u16string TagKey(std::u16string_view query, const std::optional<std::string>& tag) {
  std::u16string key(query);
  key += u':';
  if (tag) key += ToUtf16(*tag);
  return key;
}

}  // namespace

// Members are initialised in their declared order, so the machine exists before the automaton
// whose lookups call it. Those lookups capture this, so the object has to stay at its address.
CommandSystem::CommandSystem(const engine::reflect::Registry& registry, const CommandCatalog& catalog,
                             float scoreThresholdCommand, float scoreThresholdVariable, float scoreThresholdType,
                             int typeReflectionQueryCache, int commandQueryCacheCapacity,
                             int variableQueryCacheCapacity, bool IgnoreInvalidSetBehaviour,
                             bool ReceiveValueFromNonStringType, bool TreatVoidAsNull)
    : scoreThresholdCommand(scoreThresholdCommand),
      scoreThresholdVariable(scoreThresholdVariable),
      scoreThresholdType(scoreThresholdType),
      QC_command(commandQueryCacheCapacity),
      QC_variable(variableQueryCacheCapacity),
      QC_type(typeReflectionQueryCache),
      vm(registry, IgnoreInvalidSetBehaviour, ReceiveValueFromNonStringType, TreatVoidAsNull),
      charAutomaton_(
          registry, [this](const std::string& name) { return vm.GetPropertyType(name); },
          [this](const std::string& name) { return vm.GetCallableType(name); }) {
  // These go straight to the machine, because the caches are still empty and need no clearing.
  for (auto& command : CommandCreator::CollectCommands(registry, catalog)) vm.RegisterCallable(command, true);
  for (auto& variable : CommandCreator::CollectProperties(registry, catalog)) vm.RegisterProperty(variable, true);
  for (const auto& parser : CommandCreator::CollectValueParsers(catalog))
    vm.RegisterValueParser(parser.type, parser.parser, parser.alias);
  // Taken after registration, so the first NoteLocalCount does not mistake the catalog's variables
  // for new ones.
  variableCount_ = vm.AllProperties().size();
}

std::optional<ExecuteFailure> CommandSystem::Execute(std::u16string_view commandInput, std::any& executeResult) {
  executeResult.reset();
  std::optional<ExecuteFailure> failure;
  try {
    const LexerResult lexed = lexer.Parse(commandInput);
    const SyntaxTree::Ptr tree = syntaxAnalyzer.Analyze(lexed);
    executeResult = vm.ExecuteRoot(*tree);
  } catch (const CommandSystemException& e) {
    // The language's own failures keep their outer message; only other exceptions are unwrapped to
    // the innermost cause.
    failure = ExecuteFailure{e.what(), std::current_exception()};
  } catch (...) {
    failure = Innermost(std::current_exception());
  }
  if (failure) executeResult.reset();
  // Runs after a failure too, since a line could have added a variable before it failed.
  NoteLocalCount();
  return failure;
}

std::vector<Suggestion> CommandSystem::GetCurrentSuggestions(std::u16string_view currentText, int count,
                                                             const ScoreFunc& scoreFunc) {
  const SuggestionQuery query = charAutomaton_.Input(currentText);
  // Stored even when the kind is None, so TakeSuggestion works with the word of the latest
  // request.
  lastQueryStr_ = query.queryStr;
  switch (query.suggestionType) {
    case SuggestionType::Variable: return QueryVariable(query.queryStr, count, scoreFunc);
    // queryType is dereferenced unchecked, so a Member query has to carry its type.
    case SuggestionType::Member: return QueryType(query.queryStr, *query.queryType, count, scoreFunc);
    case SuggestionType::Command: return QueryCommands(query.queryStr, count, scoreFunc);
    case SuggestionType::None: break;
  }
  return {};
}

std::u16string CommandSystem::TakeSuggestion(std::u16string_view currentInput, std::string_view primary) const {
  std::u16string out(currentInput);
  // If the last word was "le", the input "a.le" is cut to "a.", and taking "length" gives
  // "a.length". Both sizes count UTF-16 units, so the cut also fits words beyond ASCII.
  if (!lastQueryStr_.empty() && currentInput.ends_with(lastQueryStr_)) out.resize(out.size() - lastQueryStr_.size());
  out += ToUtf16(primary);
  return out;
}

std::vector<Suggestion> CommandSystem::QueryCommands(std::u16string_view query, int count, const ScoreFunc& scoreFunc,
                                                     const std::optional<std::string>& tag) {
  // The scorer is not part of the key, so a cached answer keeps the ranking of the scorer that
  // first produced it.
  const TextKey key{TagKey(query, tag), count};
  if (const auto* cached = QC_command.GetCache(key)) return *cached;
  const auto callables = vm.AllCallables();
  std::vector<Candidate> candidates;
  candidates.reserve(callables.size());
  for (const auto& callable : callables) {
    // The machine's callables need not be Command objects; those that are not are left out of the
    // suggestions.
    const auto* command = dynamic_cast<const Command*>(callable.get());
    if (command && command->CompareTag(tag)) candidates.push_back({command->name, command->description});
  }
  auto result = Rank(query, count, scoreFunc, scoreThresholdCommand, candidates);
  // An empty answer is stored too, which saves scoring a query without matches again.
  QC_command.Cache(key, result);
  return result;
}

// Follows the same steps as QueryCommands, but takes properties without a type check, filtered by
// tag alone.
std::vector<Suggestion> CommandSystem::QueryVariable(std::u16string_view query, int count, const ScoreFunc& scoreFunc,
                                                     const std::optional<std::string>& tag) {
  const TextKey key{TagKey(query, tag), count};
  if (const auto* cached = QC_variable.GetCache(key)) return *cached;
  const auto variables = vm.AllProperties();
  std::vector<Candidate> candidates;
  candidates.reserve(variables.size());
  for (const auto& variable : variables)
    if (variable->CompareTag(tag)) candidates.push_back({variable->name, variable->description});
  auto result = Rank(query, count, scoreFunc, scoreThresholdVariable, candidates);
  QC_variable.Cache(key, result);
  return result;
}

// Answers come from the registry, not from what the machine has registered, which is why the
// Register methods leave this cache alone. A type the registry does not know yields an empty list.
std::vector<Suggestion> CommandSystem::QueryType(std::u16string_view query, std::type_index type, int count,
                                                 const ScoreFunc& scoreFunc) {
  const TypeKey key{type, std::u16string(query), count};
  if (const auto* cached = QC_type.GetCache(key)) return *cached;
  const auto& registry = vm.registry();
  const Type* own = registry.Find(type);
  // A handle is replaced by the type it refers to, so that type's members are offered. If the
  // element is not registered, own becomes null and the walk below does not start.
  if (own && own->kind == Kind::Handle && own->element) own = registry.Find(*own->element);
  // The type's public members, static ones only of its own, then its bases' public instance ones.
  std::vector<std::string> descriptions;
  // Each name is paired with an index, not a view of its description: a growing vector moves its
  // strings and would leave such views dangling. Candidates are therefore built after the walk.
  std::vector<std::pair<std::string_view, std::size_t>> names;
  for (const Type* t = own; t != nullptr; t = t->base ? registry.Find(*t->base) : nullptr) {
    for (const auto& ref : t->members) {
      FoundMember member{t, ref.kind};
      if (ref.kind == MemberKind::Field) member.field = &t->fields[ref.index];
      if (ref.kind == MemberKind::Property) member.property = &t->properties[ref.index];
      if (ref.kind == MemberKind::Method) member.method = &t->methods[ref.index];
      const auto [name, access, isStatic] = NameAccessStatic(member);
      // After a handle was resolved, own is its element, so the element's static members pass. A
      // public instance name declared in both a type and its base is listed twice.
      if (access != Access::Public || (isStatic && t != own)) continue;
      names.emplace_back(name, descriptions.size());
      descriptions.push_back(CSharpUtils::GetMemberTypeName(registry, member));
    }
  }
  std::vector<Candidate> candidates;
  candidates.reserve(names.size());
  for (const auto& [name, index] : names) candidates.push_back({name, descriptions[index]});
  auto result = Rank(query, count, scoreFunc, scoreThresholdType, candidates);
  QC_type.Cache(key, result);
  return result;
}

void CommandSystem::RegisterCommand(std::shared_ptr<StackCallable> command) {
  vm.RegisterCallable(std::move(command), true);
  // Cleared after registering, because the stored rankings were made without the new command.
  QC_command.Clear();
}

void CommandSystem::RegisterProperty(std::shared_ptr<StackProperty> property) {
  vm.RegisterProperty(std::move(property), true);
  QC_variable.Clear();
  variableCount_ = vm.AllProperties().size();
}

// No cache is emptied, since none of the queries reads the value parsers.
void CommandSystem::RegisterValueParser(std::type_index type, ValueParser parser, std::optional<std::string> alias) {
  vm.RegisterValueParser(type, std::move(parser), std::move(alias));
}

void CommandSystem::SetLocalVariable(const std::string& name, std::any value) {
  vm.SetLocalVariable(name, std::move(value));
  NoteLocalCount();
}

void CommandSystem::NoteLocalCount() {
  const std::size_t now = vm.AllProperties().size();
  // Only the size is compared: going from 5 variables to 6 empties the cache, while staying at 5
  // keeps the stored answers.
  if (now != variableCount_) QC_variable.Clear();
  variableCount_ = now;
}

}  // namespace console
