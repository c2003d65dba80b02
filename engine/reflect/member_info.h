#pragma once
#include <any>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

namespace engine::reflect {

struct Mark;

/// Whether code outside the type may use a member. The console reaches both kinds.
enum class Access { Public, Private };

/// The kinds of member a type lists in its ordered member list.
enum class MemberKind { Field, Property, Method };

/// One entry of a type's ordered member list: the kind and the index in that kind's vector.
struct MemberRef {
  MemberKind kind = MemberKind::Field;
  std::size_t index = 0;
};

/// A parameter of a reflected method. `defaultValue` is set when callers may leave it out.
struct Parameter {
  std::string name;
  std::type_index type = typeid(void);
  std::optional<std::any> defaultValue;
};

/// A property: a value read and written through functions. Either accessor may be missing (a
/// read-only or write-only property). `object` is the instance's storage, null for a static one.
struct Property {
  std::string name;
  std::type_index type = typeid(void);
  std::function<std::any(void* object)> get;
  std::function<void(void* object, const std::any& value)> set;
  bool isStatic = false;
  Access access = Access::Public;
  std::vector<Mark> marks;

  bool HasMark(std::string_view mark) const;
};

/// A method. `invoke` takes the instance's storage (null for a static method) and one argument per
/// parameter, each holding exactly the parameter's type, and returns the result (empty for void).
/// A failure inside the method propagates as the method's own exception.
struct Method {
  std::string name;
  std::type_index returnType = typeid(void);
  std::vector<Parameter> parameters;
  bool isStatic = false;
  Access access = Access::Public;
  std::vector<Mark> marks;
  std::function<std::any(void* object, std::vector<std::any>& args)> invoke;

  bool HasMark(std::string_view mark) const;
};

/// An indexer (`object[key]`): reads and writes one element by a key of one type.
struct Indexer {
  std::type_index key = typeid(void);
  std::type_index element = typeid(void);
  std::function<std::any(void* object, const std::any& key)> get;
  std::function<void(void* object, const std::any& key, const std::any& value)> set;
};

/// The value a method description yields when a script uses it as a value.
struct MethodRef {
  const Method* method = nullptr;
};

}  // namespace engine::reflect
