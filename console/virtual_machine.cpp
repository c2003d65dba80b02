/*
 * Evaluates a syntax tree by walking it and passing results over a stack. ExecuteRoot opens a
 * LineScope and calls Execute, which hands each node to its handler; a handler runs a child, takes
 * the result with TopValue and pushes at most one object of its own. The ExecuteStatus passed down
 * tells a child whether a callable or a value is wanted, and of which type, so that literals and
 * words can be converted early. Variables, callables and custom parsers live in the machine and
 * outlast the line, while the stack and root_ belong to the line being run.
 */
#include "console/virtual_machine.h"

#include "console/command_system_exception.h"
#include "console/csharp_utils.h"
#include "console/messages.h"
#include "console/stack_source_input.h"
#include "console/stack_value.h"
#include "console/unicode.h"
#include "console/virtual_machine_utils.h"
#include "engine/reflect/registry.h"

namespace console {

using Code = SyntaxTreeCode;
using CallTarget = VirtualMachine::CallTarget;

namespace {

std::string Printed(const SyntaxTree& node) { return ToUtf8(node.DebugInfo()); }

std::string KindName(const StackObject& object) { return std::string(StackObjectTypeName(object.stackType)); }

// The three casts return raw pointers that own nothing, or null when the object is of another
// kind. The StackObjectPtr they came from must be held for as long as the result is used.
IValueGetter* AsGetter(const StackObjectPtr& object) { return dynamic_cast<IValueGetter*>(object.get()); }
StackCallable* AsCallable(const StackObjectPtr& object) { return dynamic_cast<StackCallable*>(object.get()); }
StackSourceInput* AsWord(const StackObjectPtr& object) { return dynamic_cast<StackSourceInput*>(object.get()); }

// Gives a line an empty stack and its own root, and puts back the caller's when the line ends, by
// failure too: a command may run a line of its own while the outer line is half evaluated.
class LineScope {
 public:
  LineScope(std::vector<StackObjectPtr>& stack, const SyntaxTree*& root, const SyntaxTree& tree)
      : stack_(stack), root_(root), outerRoot_(root) {
    // outer_ starts empty, so the swap parks the caller's objects there and leaves the new line an
    // empty stack in one step, without copying.
    outer_.swap(stack_);
    root_ = &tree;
  }
  ~LineScope() {
    // Objects the inner line left behind move into outer_ and are destroyed with it, so they
    // cannot be taken for operands of the outer line.
    stack_.swap(outer_);
    root_ = outerRoot_;
  }
  LineScope(const LineScope&) = delete;
  LineScope& operator=(const LineScope&) = delete;

 private:
  std::vector<StackObjectPtr>& stack_;
  std::vector<StackObjectPtr> outer_;
  const SyntaxTree*& root_;
  const SyntaxTree* outerRoot_;
};

}  // namespace

VirtualMachine::VirtualMachine(const Registry& registry, bool IgnoreInvalidSetBehaviour,
                               bool ReceiveValueFromNonStringType, bool TreatVoidAsNull)
    : IgnoreInvalidSetBehaviour(IgnoreInvalidSetBehaviour),
      TreatVoidAsNull(TreatVoidAsNull),
      ReceiveValueFromNonStringType(ReceiveValueFromNonStringType),
      registry_(registry),
      parsersDefault(DefaultTypeParserDefination::DefaultTypeParser(), DefaultTypeParserDefination::DefaultTypeAlias()) {}

bool VirtualMachine::RegisterCallable(std::shared_ptr<StackCallable> callable, bool shouldOverwrite) {
  // The name is copied first because the next line gives the pointer away; reading it inside that
  // call could happen after the move.
  const std::string name = callable->Name();
  return callables.Put(name, std::move(callable), shouldOverwrite);
}

bool VirtualMachine::RegisterProperty(std::shared_ptr<StackProperty> property, bool shouldOverwrite) {
  const std::string name = property->Name();
  return properties.Put(name, std::move(property), shouldOverwrite);
}

// Without an alias, the type's short name from the registry becomes the name used in conversions.
// Custom parsers are kept apart from the built-in ones, so a registration here leaves the built-in
// parser available as a fallback.
void VirtualMachine::RegisterValueParser(std::type_index type, ValueParser parser, std::optional<std::string> alias) {
  parsersCustom.RegisterParser(type, std::move(parser), alias ? *alias : registry_.ShortName(type));
}

// An unknown name gives an empty value, the same answer as a local that holds one. Unlike a
// variable read inside a line, this lookup does not create the local.
std::any VirtualMachine::GetLocalVariable(const std::string& name) const {
  const auto* local = localVariables.Find(name);
  return local ? (*local)->GetValue() : std::any();
}

void VirtualMachine::SetLocalVariable(const std::string& name, std::any value) {
  // An existing local is changed in place rather than replaced, so a pointer already handed out by
  // AllProperties, or lying on the stack, sees the new value.
  if (const auto* local = localVariables.Find(name)) {
    (*local)->SetValue(value);
    return;
  }
  localVariables.Put(name, std::make_shared<StackPropertyCustom>(name, std::move(value)), false);
}

std::optional<std::type_index> VirtualMachine::GetPropertyType(const std::string& name) const {
  if (const auto* local = localVariables.Find(name)) return (*local)->ValueType();
  if (const auto* property = properties.Find(name)) return (*property)->ValueType();
  return std::nullopt;
}

// The type is that of the callable's Instance, not its return type. An unknown name and a callable
// with an empty instance both give nullopt.
std::optional<std::type_index> VirtualMachine::GetCallableType(const std::string& name) const {
  const auto* callable = FindCallable(name);
  if (!callable) return std::nullopt;
  const std::any instance = (*callable)->Instance();
  if (!instance.has_value()) return std::nullopt;
  return instance.type();
}

std::vector<std::shared_ptr<StackCallable>> VirtualMachine::AllCallables() const {
  std::vector<std::shared_ptr<StackCallable>> out;
  for (const auto& [name, callable] : callables.Entries()) out.push_back(callable);
  return out;
}

// Registered properties come first, then locals. A name present in both tables appears twice.
std::vector<std::shared_ptr<StackProperty>> VirtualMachine::AllProperties() const {
  std::vector<std::shared_ptr<StackProperty>> out;
  for (const auto& [name, property] : properties.Entries()) out.push_back(property);
  for (const auto& [name, local] : localVariables.Entries()) out.push_back(local);
  return out;
}

std::any VirtualMachine::ExecuteRoot(const SyntaxTree& tree) {
  LineScope scope(_stack, root_, tree);
  Execute(tree, {std::nullopt, CallTarget::Unset});
  // Empty is a normal outcome: a store at the root pushes nothing, and neither does a call without
  // a return value unless TreatVoidAsNull is set.
  if (_stack.empty()) return {};
  StackObjectPtr top = TopValue();
  // The getter test comes first because a variable or value yields what it holds. A callable that
  // was named but not called yields its instance, and an unresolved word yields its text.
  if (IValueGetter* getter = AsGetter(top)) {
    std::any value = getter->GetValue();
    return IsNull(value) ? std::any() : value;  // a destroyed object reads as null
  }
  if (StackCallable* callable = AsCallable(top)) return callable->Instance();
  if (StackSourceInput* word = AsWord(top)) return word->inputStr;
  return {};
}

// Custom parsers are asked first, so one registered for a built-in type takes precedence. Its
// failure, even by a throw, still lets the built-in parser and then the enum reading try the same
// text.
bool VirtualMachine::TryParseInput(const std::string& text, std::type_index type, std::any& value) const {
  if (parsersCustom.TryParseSafe(type, text, value)) return true;
  if (parsersDefault.TryParse(type, text, value)) return true;
  return TryParseEnum(text, type, value);
}

// Every registered enum reads a member name, then an integer that is a member's value.
bool VirtualMachine::TryParseEnum(const std::string& text, std::type_index type, std::any& value) const {
  value.reset();
  const engine::reflect::Type* t = registry_.Find(type);
  if (t == nullptr || t->kind != engine::reflect::Kind::Enum) return false;
  const engine::reflect::EnumMember* member = t->FindEnumMember(text);
  std::int64_t number = 0;
  // The number is tried after the name has failed, and it must belong to a member: "7" is refused
  // when no member has the value 7.
  if (member == nullptr && ParseIntegerText(text, number)) member = t->FindEnumValue(number);
  if (member == nullptr) return false;
  value = registry_.MakeEnum(*t, member->value);
  return true;
}

// Looks through custom aliases, then built-in ones, then the registry. A registry name counts just
// for enums, as those are the types that TryParseEnum can read without a registered parser.
std::optional<std::type_index> VirtualMachine::TryGetTypeByAlias(const std::string& alias) const {
  if (auto type = parsersCustom.QueryType(alias)) return type;
  if (auto type = parsersDefault.QueryType(alias)) return type;
  const engine::reflect::Type* t = registry_.FindByName(alias);
  if (t != nullptr && t->kind == engine::reflect::Kind::Enum) return t->id;
  return std::nullopt;
}

// Pops the top object and hands it to the caller. Handlers take each operand before running the
// next child, so a line has at most one object on its stack. A child that pushed nothing, such as
// a call without a result used as a parameter, therefore ends in this exception instead of some
// other operand being taken.
StackObjectPtr VirtualMachine::TopValue() {
  if (_stack.empty()) throw CommandExecuteException(std::string(messages::kFatalStack));
  StackObjectPtr top = std::move(_stack.back());
  _stack.pop_back();
  return top;
}

// Registered properties hide locals of the same name. What is pushed is the variable itself, not
// its value, so a parent node can assign to it.
bool VirtualMachine::TryLoadVariable(const std::string& name) {
  if (const auto* property = properties.Find(name)) {
    Push(*property);
    return true;
  }
  if (const auto* local = localVariables.Find(name)) {
    Push(*local);
    return true;
  }
  return false;
}

const std::shared_ptr<StackCallable>* VirtualMachine::FindCallable(const std::string& name) const {
  return callables.Find(name);
}

bool VirtualMachine::Accepts(std::type_index to, std::type_index from) const { return registry_.Accepts(to, from); }

// A value is null when it is empty or when it is a handle whose address is null, as with a
// destroyed object. Other values cannot be null. Handlers use this test before they look up a type
// or member.
bool VirtualMachine::IsNull(const std::any& value) const {
  if (!value.has_value()) return true;
  if (!registry_.IsReference(value)) return false;
  std::any copy = value;
  return registry_.AddressOf(copy) == nullptr;
}

std::string VirtualMachine::FullName(std::type_index type) const { return registry_.FullName(type); }

// The status goes to the handlers whose result depends on what the parent wants. The others ignore
// it, so a parent that asked for a type must still check and convert what it takes from the stack.
void VirtualMachine::Execute(const SyntaxTree& node, const ExecuteStatus& status) {
  switch (node.opcode) {
    case Code::FACTOR_INT:
    case Code::FACTOR_FLOAT:
    case Code::FACTOR_TRUE:
    case Code::FACTOR_FALSE:
    case Code::FACTOR_NULL: ExecuteLiteral(node, status); break;
    case Code::FACTOR_STRING: ExecuteFactorString(node, status); break;
    case Code::FACTOR_INPUT: ExecuteFactorInput(node, status); break;
    case Code::OP_SET_ELEMENT: ExecuteSetElement(node); break;
    case Code::OP_SET_FIELD: ExecuteSetField(node); break;
    case Code::OP_LOADVAR: ExecuteLoadVariable(node); break;
    case Code::OP_ASSIGN: ExecuteAssign(node); break;
    case Code::OP_INDEX: ExecuteIndex(node); break;
    case Code::OP_CALL: ExecuteCall(node, status); break;
    case Code::OP_CVT: ExecuteConvert(node, status); break;
    case Code::OP_DOT: ExecuteDot(node); break;
    case Code::FACTOR_ID:
    case Code::FACTOR_PARAMS: break;  // read by their parents
  }
}

void VirtualMachine::ExecuteLiteral(const SyntaxTree& node, const ExecuteStatus& status) {
  const std::string text = ToUtf8(node.data);
  // In the place of a callee, the literal's text is taken as a callable's name and not as a value.
  if (status.target == CallTarget::RequireCallable) {
    const auto* callable = FindCallable(text);
    if (!callable) throw CommandExecuteException(Message(messages::kNoCallableNamed, text, Printed(node)));
    Push(*callable);
    return;
  }
  std::type_index own = typeid(void);
  switch (node.opcode) {
    case Code::FACTOR_INT: own = typeid(std::int32_t); break;
    case Code::FACTOR_FLOAT: own = typeid(float); break;
    default: own = typeid(bool); break;
  }
  if (status.target == CallTarget::RequireValue && status.requiredType) {
    const std::type_index required = *status.requiredType;
    // Null has no type of its own, so it is sent to a parser just when the required type is a
    // value type; for others it stays null. The other literals are parsed when the required type
    // does not accept their own type.
    const bool convert =
        node.opcode == Code::FACTOR_NULL ? registry_.IsValueType(required) : !Accepts(required, own);
    if (convert) {
      std::any value;
      // The original text is parsed, not a value already read as a 32-bit integer, so 3000000000
      // is not cut short on its way to a wider type.
      if (!TryParseInput(text, required, value)) {
        throw CommandExecuteException(Message(messages::kCannotConvertLiteral, text, FullName(required), Printed(node)));
      }
      Push(StackValue::Wrap(std::move(value)));
      return;
    }
  }
  // Reached when no type was asked for or the literal's own type will do.
  switch (node.opcode) {
    case Code::FACTOR_INT: {
      std::int32_t value = 0;
      if (!ParseIntegerText(text, value)) {
        throw CommandExecuteException(Message(messages::kBadNumber, text, FullName(own), Printed(node)));
      }
      Push(std::make_shared<StackInt>(value));
      break;
    }
    case Code::FACTOR_FLOAT: {
      float value = 0;
      if (!ParseFloatingText(text, value)) {
        throw CommandExecuteException(Message(messages::kBadNumber, text, FullName(own), Printed(node)));
      }
      Push(std::make_shared<StackFloat>(value));
      break;
    }
    case Code::FACTOR_TRUE: Push(StackBool::True()); break;
    case Code::FACTOR_FALSE: Push(StackBool::False()); break;
    default: Push(StackNull::Default()); break;
  }
}

// Tries to settle a text by what the parent wants. True means that a result was pushed; false
// means that nothing was, and the caller must push the text in its own form. A text that cannot be
// read as the required type throws, so a typed request does not come back false.
bool VirtualMachine::HandleString(const std::string& text, const ExecuteStatus& status, const SyntaxTree& node) {
  switch (status.target) {
    case CallTarget::RequireCallable: {
      const auto* callable = FindCallable(text);
      if (!callable) return false;
      Push(*callable);
      return true;
    }
    case CallTarget::RequireValue: {
      // With no type to aim for, a text that names a callable without parameters stands for the
      // result of calling it. A callable that takes parameters is not called here, and the text is
      // handed back.
      if (!status.requiredType) {
        const auto* callable = FindCallable(text);
        if (!callable || (*callable)->ParameterCount() != 0) return false;
        std::vector<std::any> none;
        Push(StackValue::Wrap((*callable)->Invoke(none)));
        return true;
      }
      const std::type_index required = *status.requiredType;
      // A type that accepts strings takes the text as it is, and no parser sees it.
      if (Accepts(required, typeid(std::string))) {
        Push(std::make_shared<StackString>(text));
        return true;
      }
      std::any value;
      if (!TryParseInput(text, required, value)) {
        throw CommandExecuteException(Message(messages::kCannotParseQuoted, text, FullName(required), Printed(node)));
      }
      Push(StackValue::Wrap(std::move(value)));
      return true;
    }
    case CallTarget::Unset: return false;
  }
  return false;
}

// Text that HandleString did not settle becomes a string value. As a callee this means that a
// quoted name without a matching callable reaches ExecuteCall as a string and is refused there.
void VirtualMachine::ExecuteFactorString(const SyntaxTree& node, const ExecuteStatus& status) {
  std::string text = ToUtf8(node.data);
  if (!HandleString(text, status, node)) Push(std::make_shared<StackString>(std::move(text)));
}

// Differs from a quoted string in the fallback: the unresolved word is pushed as a
// StackSourceInput, which lets a parent parse it later, once the type is known.
void VirtualMachine::ExecuteFactorInput(const SyntaxTree& node, const ExecuteStatus& status) {
  std::string text = ToUtf8(node.data);
  if (!HandleString(text, status, node)) Push(std::make_shared<StackSourceInput>(std::move(text)));
}

void VirtualMachine::ExecuteLoadVariable(const SyntaxTree& node) {
  const std::string name = ToUtf8(node.data);
  if (TryLoadVariable(name)) return;
  // The first mention of an unknown name creates an empty local, by reading as well as by
  // assigning. The table and the stack share one object, so in @a = 1 the store made by
  // ExecuteAssign reaches the table without another lookup.
  auto local = std::make_shared<StackPropertyCustom>(name);
  localVariables.Put(name, local, false);
  Push(std::move(local));
}

namespace {

// The object a member is taken from: a value, a callable's description or a word's text. A
// variable's value is a copy unless it is a handle, so the variable is kept to write it back.
MemberTarget TargetOf(const StackObjectPtr& object) {
  MemberTarget target;
  if (IValueGetter* getter = AsGetter(object)) {
    target.instance = getter->GetValue();
    // Null for a plain value, which has no variable to write back to.
    target.owner = std::dynamic_pointer_cast<StackProperty>(object);
  } else if (StackCallable* callable = AsCallable(object)) {
    target.instance = callable->Instance();
  } else if (StackSourceInput* word = AsWord(object)) {
    target.instance = word->inputStr;
  }
  return target;
}

}  // namespace

void VirtualMachine::ExecuteDot(const SyntaxTree& node) {
  // Asking for a value without a type lets a word such as ?player call a parameterless callable of
  // that name, so that its result supplies the member.
  Execute(*node.L(), {std::nullopt, CallTarget::RequireValue});
  MemberTarget target = TargetOf(TopValue());
  // Must come before the type lookup: a null handle may have a known type but has no object to
  // read from.
  if (IsNull(target.instance)) throw CommandExecuteException(Message(messages::kMemberFromNull, Printed(node)));
  const std::string name = ToUtf8(node.R()->data);
  const engine::reflect::Type* type = registry_.TypeOf(target.instance);
  std::optional<FoundMember> member;
  if (type != nullptr) member = CSharpUtils::GetDefaultMember(registry_, *type, name);
  if (!member) {
    throw CommandExecuteException(
        Message(messages::kNoMember, type ? type->fullName : FullName(target.instance.type()), name, Printed(node)));
  }
  // A method is pushed bound to its target and not called. An OP_CALL node above takes it from the
  // stack and invokes it.
  if (member->method) {
    Push(CSharpUtils::CreateStackCallable(registry_, *member->method, std::move(target)));
    return;
  }
  // One branch runs, so target is moved once; it must not be read after this point. The type
  // pointer used in the message below comes from the registry and not from target.
  std::shared_ptr<StackProperty> variable =
      member->property ? CSharpUtils::CreateStackProperty(registry_, *member->property, std::move(target), name)
                       : CSharpUtils::CreateStackProperty(registry_, *member->field, std::move(target), name);
  if (!variable) throw CommandExecuteException(Message(messages::kInvalidMemberDot, name, type->fullName, Printed(node)));
  Push(std::move(variable));
}

// Finds the callee, fills one argument for each declared parameter from left to right, then
// invokes. Argument expressions run before the call, so an error in one of them means that the
// callable is not invoked.
void VirtualMachine::ExecuteCall(const SyntaxTree& node, const ExecuteStatus& status) {
  Execute(*node.L(), {std::nullopt, CallTarget::RequireCallable});
  StackObjectPtr callee = TopValue();
  StackCallable* callable = AsCallable(callee);
  if (callable == nullptr) {
    // A word arrives here when no callable has its name. If the parent wants a type, the word is
    // read as a value of that type and the node is finished without an Invoke; otherwise the name
    // is reported as unknown.
    StackSourceInput* word = AsWord(callee);
    if (word == nullptr) throw CommandExecuteException(Message(messages::kNotCallable, KindName(*callee), Printed(node)));
    if (!status.requiredType) {
      throw CommandExecuteException(Message(messages::kUnknownInput, word->inputStr, Printed(node)));
    }
    const std::type_index required = *status.requiredType;
    if (Accepts(required, typeid(std::string))) {
      Push(std::make_shared<StackString>(word->inputStr));
      return;
    }
    std::any value;
    if (!TryParseInput(word->inputStr, required, value)) {
      throw CommandExecuteException(Message(messages::kCannotParse, word->inputStr, FullName(required), Printed(node)));
    }
    Push(StackValue::Wrap(std::move(value)));
    return;
  }

  const SyntaxTree* params = node.R();
  // A call node without a list counts as zero parameters.
  const std::size_t given = params ? params->Children().size() : 0;
  const int count = callable->ParameterCount();
  std::vector<std::any> args(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    const engine::reflect::Parameter& parameter = callable->GetParameter(i);
    std::any& arg = args[static_cast<std::size_t>(i)];
    // With three parameters declared and one given, i = 0 is evaluated below while i = 1 and i = 2
    // take their declared defaults. A parameter with neither a given value nor a default ends the
    // line.
    if (static_cast<std::size_t>(i) >= given) {
      std::any declared;
      if (!callable->TryGetParameterDefaultValue(i, declared)) {
        throw CommandExecuteException(Message(messages::kParameterNotProvided, parameter.name, callable->Name()));
      }
      arg = registry_.CoerceOrThrow(declared, parameter.type);
      continue;
    }
    // Passing the parameter's type down lets literals and words convert themselves. The branches
    // below deal with results that ignore the request, such as variables, elements and the results
    // of other calls.
    Execute(*params->Child(static_cast<std::size_t>(i)), {parameter.type, CallTarget::RequireValue});
    StackObjectPtr object = TopValue();
    auto invalidType = [&](std::type_index valueType) {
      return CommandExecuteException(Message(messages::kInvalidParameterType, FullName(valueType), parameter.name,
                                             FullName(parameter.type), Printed(node)));
    };
    if (IValueGetter* getter = AsGetter(object)) {
      std::any value = getter->GetValue();
      // An empty value has no type to match, so null is handled before value.type() is compared.
      // It passes for nullable parameter types and is refused for the rest.
      if (IsNull(value)) {
        if (!CSharpUtils::IsNullable(registry_, parameter.type)) {
          throw CommandExecuteException(
              Message(messages::kNullParameter, parameter.name, FullName(parameter.type), Printed(node)));
        }
        arg = registry_.CoerceOrThrow(std::any(), parameter.type);
      } else if (Accepts(parameter.type, value.type())) {
        arg = registry_.CoerceOrThrow(value, parameter.type);
      } else if (!TryParseInput(registry_.TextOf(value), parameter.type, arg)) {
        // Reached when the type does not fit and the value's text form could not be parsed as the
        // parameter's type either.
        throw invalidType(value.type());
      }
    } else if (StackCallable* inner = AsCallable(object)) {
      // A callable given as a parameter is passed as its instance. There is no text form to fall
      // back on, so the types must fit.
      std::any instance = inner->Instance();
      if (!Accepts(parameter.type, instance.type())) throw invalidType(instance.type());
      arg = registry_.CoerceOrThrow(instance, parameter.type);
    } else if (StackSourceInput* word = AsWord(object)) {
      // A word can still be unresolved here when a conversion node handed it back unparsed. It
      // gets a second try against the parameter's own type.
      if (parameter.type == typeid(std::string)) {
        arg = word->inputStr;
      } else if (!TryParseInput(word->inputStr, parameter.type, arg)) {
        throw CommandExecuteException(
            Message(messages::kCannotParseQuoted, word->inputStr, FullName(parameter.type), Printed(node)));
      }
    }
  }
  if (callable->HasReturnValue()) {
    Push(StackValue::Wrap(callable->Invoke(args)));
  } else {
    callable->Invoke(args);
    // Without this null nothing is pushed: at the root the line returns empty, while a parent that
    // needs a value fails in TopValue.
    if (TreatVoidAsNull) Push(StackNull::Default());
  }
}

// Takes the container off the stack and checks it for null before the index runs, so a bad
// container is reported without any effects from the index expression.
void VirtualMachine::ExecuteIndex(const SyntaxTree& node) {
  Execute(*node.L(), {std::nullopt, CallTarget::Unset});
  StackObjectPtr container = TopValue();
  IValueGetter* getter = AsGetter(container);
  if (getter == nullptr) {
    throw CommandExecuteException(Message(messages::kElementFromKind, KindName(*container), Printed(node)));
  }
  std::any value = getter->GetValue();
  if (IsNull(value)) throw CommandExecuteException(Message(messages::kElementFromNull, Printed(node)));
  Execute(*node.R(), {std::nullopt, CallTarget::Unset});
  StackObjectPtr index = TopValue();
  // Integer and bool objects go in as a number, with true as 1 and false as 0. Other values go in
  // as they are, and GetElement decides by the container what they mean.
  if (auto* i = dynamic_cast<StackInt*>(index.get())) {
    Push(StackValue::Wrap(VirtualMachineUtils::GetElement(registry_, value, i->intValue)));
  } else if (auto* b = dynamic_cast<StackBool*>(index.get())) {
    Push(StackValue::Wrap(VirtualMachineUtils::GetElement(registry_, value, b->boolValue ? 1 : 0)));
  } else if (IValueGetter* key = AsGetter(index)) {
    Push(StackValue::Wrap(VirtualMachineUtils::GetElement(registry_, value, key->GetValue())));
  } else {
    throw CommandExecuteException(
        Message(messages::kCannotBeIndexOf, KindName(*index), FullName(value.type()), Printed(node)));
  }
}

// Runs the index first, then the container, then the value: c[i] = v evaluates i, c, v. The
// element type must be known before the value runs, because the value is asked for in that type.
void VirtualMachine::ExecuteSetElement(const SyntaxTree& node) {
  Execute(*node.R(), {std::nullopt, CallTarget::Unset});
  StackObjectPtr index = TopValue();
  IValueGetter* indexGetter = AsGetter(index);
  if (indexGetter == nullptr) {
    throw CommandExecuteException(Message(messages::kCannotBeIndex, KindName(*index), Printed(node)));
  }
  const std::any key = indexGetter->GetValue();
  // A null key is refused before key.type() is used to look for a dictionary below.
  if (!key.has_value()) throw CommandExecuteException(Message(messages::kNullIndex, Printed(node)));
  bool byPosition = false;
  std::int32_t position = 0;
  // Remembers whether the index can serve as an array position. The key is kept as well, because
  // the container is not known yet.
  if (auto* i = dynamic_cast<StackInt*>(index.get())) {
    byPosition = true;
    position = i->intValue;
  } else if (auto* b = dynamic_cast<StackBool*>(index.get())) {
    byPosition = true;
    position = b->boolValue ? 1 : 0;
  }

  Execute(*node.L(), {std::nullopt, CallTarget::Unset});
  StackObjectPtr containerObject = TopValue();
  IValueGetter* containerGetter = AsGetter(containerObject);
  if (containerGetter == nullptr) {
    throw CommandExecuteException(Message(messages::kSetElementOfKind, KindName(*containerObject), Printed(node)));
  }
  std::any container = containerGetter->GetValue();
  if (IsNull(container)) throw CommandExecuteException(Message(messages::kSetElementOfNull, Printed(node)));

  std::optional<std::type_index> elementType;
  if (byPosition) elementType = VirtualMachineUtils::GetElementTypeOfArray(registry_, container);
  // Not an array, or not a positional index: the container is tried as a dictionary with the key's
  // type. For d[3] on a dictionary with integer keys, position 3 finds no array element type, so
  // byPosition is cleared and the store below uses the key 3.
  if (!elementType) {
    byPosition = false;
    elementType = VirtualMachineUtils::GetElementTypeOfDict(registry_, container, key.type());
  }
  if (!elementType) {
    throw CommandExecuteException(Message(messages::kSetElementOfKind, KindName(*containerObject), Printed(node)));
  }
  // A copied container (any non-handle value) only keeps the store if a variable takes it back.
  auto holder = std::dynamic_pointer_cast<StackProperty>(containerObject);
  const bool isCopy = !registry_.IsReference(container);
  // Refused before the value runs, since a store into a copy that nobody holds would be lost.
  if (isCopy && !holder) {
    throw CommandExecuteException(Message(messages::kSetElementOfCopy, FullName(container.type()), Printed(node)));
  }

  // The value is converted to the element type as a member store converts it.
  Execute(*node.Child(2), {elementType, CallTarget::RequireValue});
  StackObjectPtr valueObject = TopValue();
  std::any value;
  if (IValueGetter* getter = AsGetter(valueObject)) {
    value = getter->GetValue();
    // Strings are the one kind of value parsed here. Others, null included, go on to SetElement
    // unchanged.
    if (value.has_value() && !Accepts(*elementType, value.type()) && value.type() == typeid(std::string)) {
      // Must be a copy: TryParseInput empties value before parsing, which would destroy a string
      // that was merely referred to.
      const std::string text = std::any_cast<std::string>(value);
      if (!TryParseInput(text, *elementType, value)) {
        throw CommandExecuteException(
            Message(messages::kCannotParseQuoted, text, FullName(*elementType), Printed(node)));
      }
    }
  } else if (StackSourceInput* word = AsWord(valueObject)) {
    if (!TryParseInput(word->inputStr, *elementType, value)) {
      throw CommandExecuteException(Message(messages::kCannotParse, word->inputStr, FullName(*elementType), Printed(node)));
    }
  } else {
    throw CommandExecuteException(
        Message(messages::kSetAsElement, KindName(*valueObject), FullName(container.type()), Printed(node)));
  }

  if (byPosition) VirtualMachineUtils::SetElement(registry_, container, position, value);
  else VirtualMachineUtils::SetElement(registry_, container, key, value);
  // SetElement has changed the local copy alone. Storing the whole container in its variable makes
  // the change last, so this must follow the store above.
  if (isCopy) holder->SetValue(container);
  PushStored(node, std::move(value));
}

// Resolves the object and the member before it runs the right side, so a null object, an unknown
// name or a method is reported without evaluating the value.
void VirtualMachine::ExecuteSetField(const SyntaxTree& node) {
  Execute(*node.L(), {std::nullopt, CallTarget::RequireValue});
  MemberTarget target = TargetOf(TopValue());
  const std::string name = ToUtf8(node.R()->data);
  // Used in messages alone. It is the text of the left node itself, not the printed form of the
  // whole left side.
  const std::string objectName = ToUtf8(node.L()->data);
  if (IsNull(target.instance)) throw CommandExecuteException(Message(messages::kWriteToNull, name, Printed(node)));
  const engine::reflect::Type* type = registry_.TypeOf(target.instance);
  std::optional<FoundMember> member;
  if (type != nullptr) member = CSharpUtils::GetDefaultMember(registry_, *type, name);
  if (!member) throw CommandExecuteException(Message(messages::kNoMemberToWrite, objectName, name, Printed(node)));
  if (member->method) throw CommandExecuteException(Message(messages::kCannotWriteMember, objectName, name, Printed(node)));
  std::shared_ptr<StackProperty> variable =
      member->property ? CSharpUtils::CreateStackProperty(registry_, *member->property, std::move(target), name)
                       : CSharpUtils::CreateStackProperty(registry_, *member->field, std::move(target), name);
  if (!variable) {
    throw CommandExecuteException(Message(messages::kCannotWriteIndexed, name, type->fullName, Printed(node)));
  }
  const std::type_index memberType = variable->ValueType();
  // The member's type is passed down, so a literal or word on the right is normally converted
  // before it gets here.
  Execute(*node.Child(2), {memberType, CallTarget::RequireValue});
  StackObjectPtr valueObject = TopValue();
  if (IValueGetter* getter = AsGetter(valueObject)) {
    // SetProperty returns what was really stored, after conversion, and that is what an enclosing
    // node receives.
    PushStored(node, SetProperty(*variable, getter->GetValue(), node));
  } else if (StackSourceInput* word = AsWord(valueObject)) {
    std::any value;
    if (!TryParseInput(word->inputStr, memberType, value)) {
      throw CommandExecuteException(Message(messages::kCannotParse, word->inputStr, FullName(memberType), Printed(node)));
    }
    variable->SetValue(value);
    PushStored(node, std::move(value));
  } else {
    throw CommandExecuteException(
        Message(messages::kAssignCallableToType, KindName(*valueObject), FullName(memberType), Printed(node)));
  }
}

// The left side runs first and must yield a variable. Loading an unknown name creates the local,
// so it exists even if the right side then fails.
void VirtualMachine::ExecuteAssign(const SyntaxTree& node) {
  Execute(*node.L(), {std::nullopt, CallTarget::Unset});
  StackObjectPtr targetObject = TopValue();
  auto variable = std::dynamic_pointer_cast<StackProperty>(targetObject);
  if (!variable) {
    if (IgnoreInvalidSetBehaviour) {
      // The right side still runs for its effects, and the object it pushes is left as the result
      // of this node.
      Execute(*node.R(), {std::nullopt, CallTarget::Unset});
      return;
    }
    throw CommandExecuteException(Message(messages::kAssignToKind, KindName(*targetObject), Printed(node)));
  }
  const bool isLocal = dynamic_cast<StackPropertyCustom*>(variable.get()) != nullptr;
  std::optional<std::type_index> required;
  // A local has no fixed type and takes what the right side yields. A property asks for its own
  // type, so that literals and words are converted on the way.
  if (!isLocal) required = variable->ValueType();
  Execute(*node.R(), {required, CallTarget::RequireValue});
  StackObjectPtr valueObject = TopValue();
  if (IValueGetter* getter = AsGetter(valueObject)) {
    PushStored(node, SetProperty(*variable, getter->GetValue(), node));
  } else if (StackSourceInput* word = AsWord(valueObject)) {
    // For a local the plain text is stored: @a = ?foo, with no parameterless callable foo, leaves
    // the string "foo" in a. For a property the parser replaces this starting value.
    std::any value = word->inputStr;
    if (!isLocal && !TryParseInput(word->inputStr, variable->ValueType(), value)) {
      throw CommandExecuteException(
          Message(messages::kCannotParseQuoted, word->inputStr, FullName(variable->ValueType()), Printed(node)));
    }
    variable->SetValue(value);
    PushStored(node, std::move(value));
  } else {
    throw CommandExecuteException(
        Message(messages::kAssignCallableToVariable, KindName(*valueObject), variable->Name(), Printed(node)));
  }
}

// Stores a value with the conversion the variable needs and returns the value as stored. The order
// of the tests matters: null comes before value.type() is used, and a type that fits is stored
// directly, before the string conversions are considered.
std::any VirtualMachine::SetProperty(StackProperty& variable, const std::any& value, const SyntaxTree& node) {
  if (dynamic_cast<StackPropertyCustom*>(&variable) != nullptr) {
    variable.SetValue(value);
    return value;
  }
  const std::type_index type = variable.ValueType();
  if (IsNull(value)) {
    if (registry_.IsValueType(type)) {
      throw CommandExecuteException(Message(messages::kAssignNull, variable.Name(), Printed(node)));
    }
    // A null handle is stored as an empty value, so the handle's own type is not passed on.
    variable.SetValue(std::any());
    return {};
  }
  if (Accepts(type, value.type())) {
    variable.SetValue(value);
    return value;
  }
  if (type == typeid(std::string)) {
    const std::string text = registry_.TextOf(value);
    // Turning another type into a string needs this setting. With it on, a value whose text is "5"
    // is stored as the string "5"; with it off, the text just serves the message.
    if (!ReceiveValueFromNonStringType) {
      throw CommandExecuteException(
          Message(messages::kAssignToString, text, FullName(value.type()), variable.Name(), Printed(node)));
    }
    variable.SetValue(text);
    return text;
  }
  if (value.type() == typeid(std::string)) {
    // A reference is enough here because the result goes to a separate variable, so parsing does
    // not touch the source string.
    const std::string& text = std::any_cast<const std::string&>(value);
    std::any parsed;
    if (!TryParseInput(text, type, parsed)) {
      throw CommandExecuteException(Message(messages::kCannotParseQuoted, text, FullName(type), Printed(node)));
    }
    variable.SetValue(parsed);
    return parsed;
  }
  throw CommandExecuteException(Message(messages::kAssignValue, registry_.TextOf(value), FullName(value.type()),
                                        variable.Name(), FullName(type), Printed(node)));
}

// Nodes are compared by address, so just the line's own top node stays silent. In a tree where one
// assignment is the right child of another, the inner one pushes its stored value for the outer to
// take, the outer pushes nothing, and ExecuteRoot returns empty.
void VirtualMachine::PushStored(const SyntaxTree& node, std::any stored) {
  if (&node != root_) Push(StackValue::Wrap(std::move(stored)));
}

void VirtualMachine::ExecuteConvert(const SyntaxTree& node, const ExecuteStatus& status) {
  Execute(*node.L(), {std::nullopt, CallTarget::Unset});
  StackObjectPtr object = TopValue();
  std::optional<std::type_index> target = TryGetTypeByAlias(ToUtf8(node.R()->data));
  // A name that is no known type is not an error: the type the parent wants takes its place, and
  // without one the object goes through unconverted.
  if (!target) target = status.requiredType;
  if (!target) {
    Push(std::move(object));
    return;
  }
  std::any parsed;
  if (IValueGetter* getter = AsGetter(object)) {
    const std::any value = getter->GetValue();
    if (IsNull(value)) {
      // Null converts to a type that can hold it and stays null; for a value type there is nothing
      // to produce.
      if (registry_.IsValueType(*target)) {
        throw CommandExecuteException(Message(messages::kConvertNull, FullName(*target), Printed(node)));
      }
      Push(StackNull::Default());
      return;
    }
    if (Accepts(*target, value.type())) {
      // The original object goes back, not its value, so a variable that already fits is still a
      // variable to the parent.
      Push(std::move(object));
      return;
    }
    const std::string text = registry_.TextOf(value);
    // Text for a string target is used as it stands; other targets need a parser to accept it.
    if (*target == typeid(std::string)) {
      Push(std::make_shared<StackString>(text));
    } else if (TryParseInput(text, *target, parsed)) {
      Push(StackValue::Wrap(std::move(parsed)));
    } else {
      // A failed parse is not reported here. The parent gets the unconverted object and applies
      // its own checks, as ExecuteCall does for a parameter.
      Push(std::move(object));
    }
    return;
  }
  if (StackSourceInput* word = AsWord(object)) {
    if (*target == typeid(std::string)) {
      Push(std::make_shared<StackString>(word->inputStr));
    } else if (TryParseInput(word->inputStr, *target, parsed)) {
      Push(StackValue::Wrap(std::move(parsed)));
    } else {
      // The word stays a word, so a parent that knows another type can still try to parse it.
      Push(std::move(object));
    }
    return;
  }
  // Objects that are neither a value nor a word, such as a callable, pass through unchanged.
  Push(std::move(object));
}

}  // namespace console
