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

namespace engine {
class Component;
}

namespace engine::reflect {

class Registry;
struct ReadContext;
struct HandleRemap;

/// What kind of value a type describes; decides how it is read from assets and shown.
enum class Kind { Bool, Int32, Int64, UInt32, Float, Double, String, Enum, Vec2, Vec3, Color, Record, Component, List, Handle };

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
  std::function<void*(void* object)> address;
  std::vector<Mark> marks;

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
  std::optional<std::type_index> element;  ///< element of a list, target of a handle
  std::vector<Field> fields;               ///< own fields in declaration order (base fields not included)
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
