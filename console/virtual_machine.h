#pragma once
#include <any>
#include <memory>
#include <optional>
#include <string>
#include <typeindex>
#include <vector>

#include "console/ordered_table.h"
#include "console/stack_callable.h"
#include "console/stack_property.h"
#include "console/syntax_tree.h"
#include "console/value_parser_manager.h"

namespace engine::reflect {
class Registry;
}

namespace console {

/// Evaluates one syntax tree over the game's reflected types and holds the language's registries:
/// console variables, local variables, callables (the commands) and value parsers. Main thread only.
///
/// Beyond the classic rules: an assignment or store nested in another expression yields the value
/// it stored (`@a = @b = 1` sets both; `add (@x = 2) 3` gives 5); at the root of a line it leaves
/// no value. A store into a member or element of a copied value (a record read from a property, a
/// vector read from a field) is written back through the variable the copy came from, and fails
/// with a message when no variable holds it.
class VirtualMachine {
 public:
  using Registry = engine::reflect::Registry;

  enum class CallTarget { Unset = 0, RequireCallable = 1, RequireValue = 2 };
  struct ExecuteStatus {
    std::optional<std::type_index> requiredType;
    CallTarget target = CallTarget::Unset;
  };

  VirtualMachine(const Registry& registry, bool IgnoreInvalidSetBehaviour, bool ReceiveValueFromNonStringType,
                 bool TreatVoidAsNull);

  const bool IgnoreInvalidSetBehaviour;
  const bool TreatVoidAsNull;
  const bool ReceiveValueFromNonStringType;

  /// Adds under the callable's Name; an existing name is replaced only with shouldOverwrite.
  bool RegisterCallable(std::shared_ptr<StackCallable> callable, bool shouldOverwrite);
  bool RegisterProperty(std::shared_ptr<StackProperty> property, bool shouldOverwrite);
  /// Into the custom parser set, consulted before the defaults; no alias means the type's short name.
  void RegisterValueParser(std::type_index type, ValueParser parser, std::optional<std::string> typeAlias = {});

  std::any GetLocalVariable(const std::string& name) const;
  void SetLocalVariable(const std::string& name, std::any value);
  /// The value type of the local of that name, else of the registered variable, else none.
  std::optional<std::type_index> GetPropertyType(const std::string& name) const;
  /// The type of the named callable's Instance (its method description), or none.
  std::optional<std::type_index> GetCallableType(const std::string& name) const;
  std::vector<std::shared_ptr<StackCallable>> AllCallables() const;
  /// Registered variables, then locals, each in table order.
  std::vector<std::shared_ptr<StackProperty>> AllProperties() const;

  /// Evaluates a line and gives its value (empty for null). Throws CommandExecuteException, or
  /// whatever a reflected getter, setter or method throws.
  std::any ExecuteRoot(const SyntaxTree& tree);

  bool TryParseInput(const std::string& text, std::type_index type, std::any& value) const;
  std::optional<std::type_index> TryGetTypeByAlias(const std::string& alias) const;

  const Registry& registry() const { return registry_; }

 private:
  void Execute(const SyntaxTree& node, const ExecuteStatus& status);
  void ExecuteLiteral(const SyntaxTree& node, const ExecuteStatus& status);
  void ExecuteFactorString(const SyntaxTree& node, const ExecuteStatus& status);
  void ExecuteFactorInput(const SyntaxTree& node, const ExecuteStatus& status);
  bool HandleString(const std::string& text, const ExecuteStatus& status, const SyntaxTree& node);
  void ExecuteLoadVariable(const SyntaxTree& node);
  void ExecuteDot(const SyntaxTree& node);
  void ExecuteCall(const SyntaxTree& node, const ExecuteStatus& status);
  void ExecuteIndex(const SyntaxTree& node);
  void ExecuteSetElement(const SyntaxTree& node);
  void ExecuteSetField(const SyntaxTree& node);
  void ExecuteAssign(const SyntaxTree& node);
  void ExecuteConvert(const SyntaxTree& node, const ExecuteStatus& status);

  /// Stores a value into a variable with the typed rules; gives what was stored.
  std::any SetProperty(StackProperty& variable, const std::any& value, const SyntaxTree& node);
  /// The result of a store: a value below the root, nothing at the root.
  void PushStored(const SyntaxTree& node, std::any stored);

  void Push(StackObjectPtr object) { _stack.push_back(std::move(object)); }
  StackObjectPtr TopValue();
  bool TryLoadVariable(const std::string& name);
  const std::shared_ptr<StackCallable>* FindCallable(const std::string& name) const;

  bool Accepts(std::type_index to, std::type_index from) const;
  /// Empty, or a handle whose object was destroyed.
  bool IsNull(const std::any& value) const;
  std::string FullName(std::type_index type) const;
  bool TryParseEnum(const std::string& text, std::type_index type, std::any& value) const;

  const Registry& registry_;
  std::vector<StackObjectPtr> _stack;
  const ValueParserManager parsersDefault;
  ValueParserManager parsersCustom;
  OrderedTable<std::shared_ptr<StackProperty>> properties;
  OrderedTable<std::shared_ptr<StackPropertyCustom>> localVariables;
  OrderedTable<std::shared_ptr<StackCallable>> callables;
  const SyntaxTree* root_ = nullptr;
};

}  // namespace console
