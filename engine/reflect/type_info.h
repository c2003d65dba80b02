#pragma once
#include <any>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <typeindex>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/reflect/member_info.h"

namespace engine {
class Component;
}

namespace engine::reflect {

class Registry;
struct ReadContext;
struct HandleRemap;

/// What kind of value a type describes; decides how it is read from assets and shown.
enum class Kind {
  Bool, Int32, Int64, UInt32, Float, Double, String, Enum, Vec2, Vec3, Color, Record, Component, List, Handle,
  Int8, UInt8, Int16, UInt16, UInt64, Char, Decimal,
  Array,   ///< std::array: fixed length
  Map,     ///< std::map or std::unordered_map: `key` to `element`
  Object,  ///< std::any: holds a value of any type (or none)
  Void,    ///< no value: the result type of a method without result
};

/// A named marker with optional text arguments, attached to a type or member (console attributes
/// and stat markers use them).
struct Mark {
  std::string name;
  std::vector<std::string> args;
};

/// A data member of a record or component: its name, C++ type and how to reach it in an instance.
struct Field {
  std::string name;
  std::type_index type = typeid(void);
  /// The field in an instance; a static field ignores the instance (pass null).
  std::function<void*(void* object)> address;
  std::vector<Mark> marks;
  bool isStatic = false;
  Access access = Access::Public;

  bool HasMark(std::string_view mark) const;
};

struct EnumMember {
  std::string name;
  std::int64_t value;
};

/// Everything the registry knows about one C++ type. Built once by the type's registration.
struct Type {
  std::string name;      ///< short name used in assets and messages ("Single", "SpriteRenderer")
  std::string fullName;  ///< qualified name ("System.Single", "engine.SpriteRenderer")
  std::type_index id = typeid(void);
  Kind kind = Kind::Record;
  bool isValueType = true;
  std::optional<std::type_index> base;     ///< one base type, for records and components
  std::optional<std::type_index> element;  ///< element of a list, array or map, target of a handle
  std::optional<std::type_index> key;      ///< key of a map
  std::vector<Field> fields;               ///< own fields in declaration order (base fields not included)
  std::vector<Property> properties;        ///< own properties in declaration order
  std::vector<Method> methods;             ///< own methods in declaration order
  std::vector<Indexer> indexers;           ///< own indexers, first match wins
  std::vector<MemberRef> members;          ///< own fields, properties and methods in declaration order
  std::vector<EnumMember> enumMembers;
  std::vector<Mark> marks;

  /// dst = src for values of this type.
  std::function<void(void* dst, const void* src)> copy;
  /// Reads a JSON value into dst; throws AssetError with the field path on bad input.
  std::function<void(const Registry&, void* dst, const nlohmann::ordered_json&, ReadContext&)> readJson;
  /// Replaces handles that point into a copied tree by handles to the copy.
  std::function<void(const Registry&, void* value, const HandleRemap&)> remapHandles;
  /// Boxes a value of this type (the value itself for plain types, a handle for components).
  std::function<std::any(const void*)> box;
  /// The storage inside a box that holds exactly this type.
  std::function<void*(std::any& boxed)> unbox;
  /// Stores a box holding exactly this type into dst.
  std::function<void(void* dst, const std::any& value)> assign;
  /// A box with a default value (the null handle for handle types).
  std::function<std::any()> makeDefault;
  /// The text form of a value, for messages and conversions ("1.5", "(1, 2)", a member name).
  std::function<std::string(const void*)> toText;
  /// Lists and arrays: element count, read and write by position (in range).
  std::function<std::size_t(const void*)> size;
  std::function<std::any(const void*, std::size_t)> getAt;
  std::function<void(void*, std::size_t, const std::any& value)> setAt;
  /// Maps: the value under a key (holding exactly `key`), none when absent; insert or replace.
  std::function<std::optional<std::any>(const void*, const std::any& key)> find;
  std::function<void(void*, const std::any& key, const std::any& value)> put;
  /// Handles: the slot and generation of a boxed handle, and a box of this handle type from them.
  std::function<std::pair<std::uint32_t, std::uint32_t>(const std::any&)> handleParts;
  std::function<std::any(std::uint32_t index, std::uint32_t generation)> makeHandle;
  /// Components only: a new default instance.
  std::function<std::unique_ptr<Component>()> createComponent;
  /// Components only: whether a component is of this type or derived from it.
  std::function<bool(const Component&)> isInstance;
  /// Enums only: read and write the value as an integer.
  std::function<std::int64_t(const void*)> enumGet;
  std::function<void(void*, std::int64_t)> enumSet;

  bool HasMark(std::string_view mark) const;
  const EnumMember* FindEnumMember(std::string_view memberName) const;
  const EnumMember* FindEnumValue(std::int64_t value) const;
};

}  // namespace engine::reflect
