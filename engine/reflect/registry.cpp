#include "engine/reflect/registry.h"

#include <cmath>
#include <limits>

#include "engine/core/game_object.h"
#include "engine/core/hex_color.h"
#include "engine/reflect/decimal.h"

namespace engine::reflect {

using json = nlohmann::ordered_json;

bool Field::HasMark(std::string_view mark) const {
  for (const auto& m : marks)
    if (m.name == mark) return true;
  return false;
}

bool Type::HasMark(std::string_view mark) const {
  for (const auto& m : marks)
    if (m.name == mark) return true;
  return false;
}

const EnumMember* Type::FindEnumMember(std::string_view memberName) const {
  for (const auto& m : enumMembers)
    if (m.name == memberName) return &m;
  return nullptr;
}

const EnumMember* Type::FindEnumValue(std::int64_t value) const {
  for (const auto& m : enumMembers)
    if (m.value == value) return &m;
  return nullptr;
}

void ReadContext::Fail(const std::string& message) const { throw AssetError(file, path, message); }

namespace {

template <class I>
void ReadInteger(void* dst, const json& j, ReadContext& ctx, const char* typeName) {
  std::int64_t v = 0;
  if (j.is_number_unsigned()) {
    if (j.get<std::uint64_t>() > std::uint64_t(std::numeric_limits<std::int64_t>::max()))
      ctx.Fail(std::string("number out of range for ") + typeName);
    v = std::int64_t(j.get<std::uint64_t>());
  } else if (j.is_number_integer()) {
    v = j.get<std::int64_t>();
  } else if (j.is_number_float() && std::isfinite(j.get<double>()) && std::floor(j.get<double>()) == j.get<double>() &&
             std::fabs(j.get<double>()) < 9.0e18) {
    v = static_cast<std::int64_t>(j.get<double>());
  } else {
    ctx.Fail(std::string("expected an integer (") + typeName + ")");
  }
  if (v < std::int64_t(std::numeric_limits<I>::min()) || v > std::int64_t(std::numeric_limits<I>::max()))
    ctx.Fail(std::string("number out of range for ") + typeName);
  *static_cast<I*>(dst) = static_cast<I>(v);
}

float ReadFloat(const json& j, ReadContext& ctx) {
  if (!j.is_number()) ctx.Fail("expected a number");
  const double d = j.get<double>();
  if (!std::isfinite(d) || std::fabs(d) > double(std::numeric_limits<float>::max()))
    ctx.Fail("number out of range for Single");
  return float(d);
}


}  // namespace

Registry::Registry() {
  AddBuiltin<bool>("Boolean", "System.Boolean", Kind::Bool);
  AddBuiltin<std::int32_t>("Int32", "System.Int32", Kind::Int32);
  AddBuiltin<std::int64_t>("Int64", "System.Int64", Kind::Int64);
  AddBuiltin<std::uint32_t>("UInt32", "System.UInt32", Kind::UInt32);
  AddBuiltin<float>("Single", "System.Single", Kind::Float);
  AddBuiltin<double>("Double", "System.Double", Kind::Double);
  AddBuiltin<std::string>("String", "System.String", Kind::String);
  // Text is a reference type: it takes null, which a std::string holds as the empty text.
  byId_.at(typeid(std::string))->isValueType = false;
  AddBuiltin<Vec2>("Vector2", "engine.Vector2", Kind::Vec2);
  AddBuiltin<Vec3>("Vector3", "engine.Vector3", Kind::Vec3);
  AddBuiltin<Color>("Color", "engine.Color", Kind::Color);
  AddBuiltin<std::int8_t>("SByte", "System.SByte", Kind::Int8);
  AddBuiltin<std::uint8_t>("Byte", "System.Byte", Kind::UInt8);
  AddBuiltin<std::int16_t>("Int16", "System.Int16", Kind::Int16);
  AddBuiltin<std::uint16_t>("UInt16", "System.UInt16", Kind::UInt16);
  AddBuiltin<std::uint64_t>("UInt64", "System.UInt64", Kind::UInt64);
  AddBuiltin<char16_t>("Char", "System.Char", Kind::Char);
  AddBuiltin<Decimal>("Decimal", "System.Decimal", Kind::Decimal);
  AddBuiltin<MethodRef>("MethodInfo", "System.Reflection.MethodInfo", Kind::Record);
  {
    // std::any is the "any value" type; it is never a value inside another box.
    Type& object = Add(typeid(std::any), "Object", "System.Object", Kind::Object);
    object.isValueType = false;
    object.makeDefault = [] { return std::any(std::in_place_type<std::any>); };
    Type& none = Add(typeid(void), "Void", "System.Void", Kind::Void);
    none.isValueType = false;
  }
  TypeBuilder<Vec2>(*this, *byId_.at(typeid(Vec2))).Field("x", &Vec2::x).Field("y", &Vec2::y);
  TypeBuilder<Vec3>(*this, *byId_.at(typeid(Vec3))).Field("x", &Vec3::x).Field("y", &Vec3::y).Field("z", &Vec3::z);
  TypeBuilder<Color>(*this, *byId_.at(typeid(Color)))
      .Field("r", &Color::r).Field("g", &Color::g).Field("b", &Color::b).Field("a", &Color::a);
  // Text length counts UTF-16 units, as the console counts positions in its lines.
  TypeBuilder<std::string>(*this, *byId_.at(typeid(std::string)))
      .Property<std::int32_t>("Length", [](const std::string& text) {
        std::int32_t units = 0;
        for (unsigned char c : text) {
          if ((c & 0xC0) != 0x80) ++units;      // one per code point ...
          if ((c & 0xF8) == 0xF0) ++units;      // ... and two for one outside the 16-bit plane
        }
        return units;
      });
  TypeBuilder<MethodRef>(*this, *byId_.at(typeid(MethodRef)))
      .Property<std::string>("Name", [](const MethodRef& m) { return m.method ? m.method->name : std::string(); });
  EnsureType<Handle<GameObject>>();

  byId_.at(typeid(bool))->toText = [](const void* v) { return std::string(*static_cast<const bool*>(v) ? "true" : "false"); };
  byId_.at(typeid(std::string))->toText = [](const void* v) { return *static_cast<const std::string*>(v); };
  byId_.at(typeid(char16_t))->toText = [](const void* v) {
    const char16_t c = *static_cast<const char16_t*>(v);
    std::string out;
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (c >> 6)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xE0 | (c >> 12)));
      out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
    return out;
  };
  byId_.at(typeid(Decimal))->toText = [](const void* v) { return static_cast<const Decimal*>(v)->ToString(); };
  byId_.at(typeid(Vec2))->toText = [](const void* v) {
    const auto& p = *static_cast<const Vec2*>(v);
    return fmt::format("({}, {})", p.x, p.y);
  };
  byId_.at(typeid(Vec3))->toText = [](const void* v) {
    const auto& p = *static_cast<const Vec3*>(v);
    return fmt::format("({}, {}, {})", p.x, p.y, p.z);
  };
  byId_.at(typeid(Color))->toText = [](const void* v) {
    const auto& c = *static_cast<const Color*>(v);
    return fmt::format("RGBA({}, {}, {}, {})", c.r, c.g, c.b, c.a);
  };
  byId_.at(typeid(MethodRef))->toText = [this](const void* v) {
    const reflect::Method* m = static_cast<const MethodRef*>(v)->method;
    if (!m) return std::string("null");
    std::string out = ShortName(m->returnType) + " " + m->name + "(";
    for (std::size_t i = 0; i < m->parameters.size(); ++i) {
      if (i > 0) out += ", ";
      out += ShortName(m->parameters[i].type) + " " + m->parameters[i].name;
    }
    return out + ")";
  };

  auto& t = *byId_.at(typeid(bool));
  t.readJson = [](const Registry&, void* d, const json& j, ReadContext& ctx) {
    if (!j.is_boolean()) ctx.Fail("expected true or false");
    *static_cast<bool*>(d) = j.get<bool>();
  };
  byId_.at(typeid(std::int32_t))->readJson = [](const Registry&, void* d, const json& j, ReadContext& ctx) {
    ReadInteger<std::int32_t>(d, j, ctx, "Int32");
  };
  byId_.at(typeid(std::int64_t))->readJson = [](const Registry&, void* d, const json& j, ReadContext& ctx) {
    ReadInteger<std::int64_t>(d, j, ctx, "Int64");
  };
  byId_.at(typeid(std::uint32_t))->readJson = [](const Registry&, void* d, const json& j, ReadContext& ctx) {
    ReadInteger<std::uint32_t>(d, j, ctx, "UInt32");
  };
  byId_.at(typeid(float))->readJson = [](const Registry&, void* d, const json& j, ReadContext& ctx) {
    *static_cast<float*>(d) = ReadFloat(j, ctx);
  };
  byId_.at(typeid(double))->readJson = [](const Registry&, void* d, const json& j, ReadContext& ctx) {
    if (!j.is_number()) ctx.Fail("expected a number");
    *static_cast<double*>(d) = j.get<double>();
  };
  byId_.at(typeid(std::string))->readJson = [](const Registry&, void* d, const json& j, ReadContext& ctx) {
    if (!j.is_string()) ctx.Fail("expected a text");
    const auto& text = j.get_ref<const std::string&>();
    if (text.size() > kMaxTextFieldBytes) ctx.Fail("a text longer than 64 KiB");
    *static_cast<std::string*>(d) = text;
  };
  byId_.at(typeid(Vec2))->readJson = [](const Registry&, void* d, const json& j, ReadContext& ctx) {
    if (!j.is_array() || j.size() != 2) ctx.Fail("expected [x, y]");
    *static_cast<Vec2*>(d) = {ReadFloat(j[0], ctx), ReadFloat(j[1], ctx)};
  };
  byId_.at(typeid(Vec3))->readJson = [](const Registry&, void* d, const json& j, ReadContext& ctx) {
    if (!j.is_array() || (j.size() != 2 && j.size() != 3)) ctx.Fail("expected [x, y] or [x, y, z]");
    *static_cast<Vec3*>(d) = {ReadFloat(j[0], ctx), ReadFloat(j[1], ctx), j.size() == 3 ? ReadFloat(j[2], ctx) : 0.0f};
  };
  byId_.at(typeid(Color))->readJson = [](const Registry&, void* d, const json& j, ReadContext& ctx) {
    auto& c = *static_cast<Color*>(d);
    if (j.is_array() && (j.size() == 3 || j.size() == 4)) {
      c = {ReadFloat(j[0], ctx), ReadFloat(j[1], ctx), ReadFloat(j[2], ctx), j.size() == 4 ? ReadFloat(j[3], ctx) : 1.0f};
      return;
    }
    if (!ParseHexColor(j.is_string() ? j.get<std::string>() : std::string(), c))
      ctx.Fail("expected a colour \"#RRGGBB\", \"#RRGGBBAA\" or [r, g, b, a]");
  };
}

Type& Registry::Add(std::type_index id, std::string name, std::string fullName, Kind kind) {
  auto& slot = byId_[id];
  if (!slot) {
    slot = std::make_unique<Type>();
    order_.push_back(slot.get());
  }
  Type& t = *slot;
  t.id = id;
  if (fullName.empty()) fullName = name;
  t.fullName = std::move(fullName);
  t.name = std::move(name);
  t.kind = kind;
  // Generic list and handle types share a display name; only named types are found by name.
  if (kind != Kind::List && kind != Kind::Handle && kind != Kind::Array && kind != Kind::Map) byName_.emplace(t.name, &t);
  return t;
}

template <class T>
void Registry::AddBuiltin(std::string name, std::string fullName, Kind kind) {
  Type& t = Add(typeid(T), std::move(name), std::move(fullName), kind);
  SetValueOps<T>(t);
}

const Type* Registry::Find(std::type_index id) const {
  auto it = byId_.find(id);
  return it == byId_.end() ? nullptr : it->second.get();
}

const Type* Registry::FindByName(std::string_view name) const {
  auto it = byName_.find(std::string(name));
  return it == byName_.end() ? nullptr : it->second;
}

std::vector<const Field*> Registry::AllFields(const Type& type) const {
  std::vector<const Type*> chain;
  for (const Type* t = &type; t; t = t->base ? Find(*t->base) : nullptr) chain.push_back(t);
  std::vector<const Field*> out;
  for (auto it = chain.rbegin(); it != chain.rend(); ++it)
    for (const auto& f : (*it)->fields)
      if (!f.isStatic) out.push_back(&f);
  return out;
}

bool Registry::IsA(const Type& type, const Type& ancestor) const {
  for (const Type* t = &type; t; t = t->base ? Find(*t->base) : nullptr)
    if (t == &ancestor) return true;
  return false;
}

void Registry::Read(std::type_index type, void* dst, const json& j, ReadContext& ctx) const {
  const Type* t = Find(type);
  if (!t || !t->readJson) ctx.Fail(std::string("no reader for the field's type ") + (t ? t->name : type.name()));
  t->readJson(*this, dst, j, ctx);
}

void Registry::ReadFields(const Type& type, void* object, const json& j, ReadContext& ctx) const {
  if (!j.is_object()) ctx.Fail("expected an object of " + type.name);
  auto fields = AllFields(type);
  for (auto it = j.begin(); it != j.end(); ++it) {
    ReadContext::Scope scope(ctx, it.key());
    const Field* field = nullptr;
    for (const Field* f : fields)
      if (f->name == it.key()) field = f;
    if (!field) ctx.Fail("unknown field of " + type.name);
    Read(field->type, field->address(object), it.value(), ctx);
  }
}

void Registry::CopyFields(const Type& type, void* dst, const void* src) const {
  for (const Field* f : AllFields(type)) {
    const Type* ft = Find(f->type);
    if (ft && ft->copy) ft->copy(f->address(dst), f->address(const_cast<void*>(src)));
  }
}

void Registry::RemapFields(const Type& type, void* object, const HandleRemap& remap) const {
  for (const Field* f : AllFields(type)) {
    const Type* ft = Find(f->type);
    if (ft && ft->remapHandles) ft->remapHandles(*this, f->address(object), remap);
  }
}

// ---- boxed values ----

const Type* Registry::TypeOf(const std::any& value) const {
  if (!value.has_value()) return nullptr;
  const Type* type = Find(value.type());
  if (type == nullptr || type->kind != Kind::Handle) return type;
  const auto [index, generation] = type->handleParts(value);
  if (*type->element == typeid(GameObject)) {
    const Type* object = Find(typeid(GameObject));
    return object ? object : type;
  }
  if (engine::Component* c = engine::detail::ResolveComponent(index, generation)) {
    if (const Type* own = Find(typeid(*c))) return own;
  }
  const Type* declared = Find(*type->element);
  return declared ? declared : type;
}

void* Registry::AddressOf(std::any& value) const {
  if (!value.has_value()) return nullptr;
  const Type* type = Find(value.type());
  if (type == nullptr) return nullptr;
  if (type->kind == Kind::Handle) {
    const auto [index, generation] = type->handleParts(value);
    if (*type->element == typeid(GameObject)) return engine::detail::ResolveObject(index, generation);
    return engine::detail::ResolveComponent(index, generation);
  }
  return type->unbox ? type->unbox(value) : nullptr;
}

bool Registry::IsReference(const std::any& value) const {
  const Type* type = value.has_value() ? Find(value.type()) : nullptr;
  return type != nullptr && type->kind == Kind::Handle;
}

bool Registry::Accepts(std::type_index to, std::type_index from) const {
  if (to == from || to == typeid(std::any)) return true;
  const Type* target = Find(to);
  const Type* source = Find(from);
  if (target == nullptr || source == nullptr) return false;
  if (target->kind == Kind::Handle && source->kind == Kind::Handle) {
    const Type* want = Find(*target->element);
    const Type* have = Find(*source->element);
    return want != nullptr && have != nullptr && IsA(*have, *want);
  }
  // A derived record cannot stand in for its base: a box holds exactly one type, and slicing it
  // would lose the derived fields silently.
  return false;
}

std::any Registry::CoerceOrThrow(const std::any& value, std::type_index to) const {
  if (to == typeid(std::any)) {
    if (value.type() == typeid(std::any)) return value;
    return std::any(std::in_place_type<std::any>, value);
  }
  const Type* target = Find(to);
  if (!value.has_value()) {
    // Only a handle has a null of its own; an empty list is not null, so it is refused too.
    if (target != nullptr && target->kind == Kind::Handle) return target->makeDefault();
    if (to == typeid(std::string)) return std::any(std::string());
    throw ReflectError("cannot store null as " + FullName(to));
  }
  if (value.type() == to) return value;
  const Type* source = Find(value.type());
  if (target != nullptr && source != nullptr && target->kind == Kind::Handle && source->kind == Kind::Handle &&
      Accepts(to, value.type())) {
    const auto [index, generation] = source->handleParts(value);
    return target->makeHandle(index, generation);
  }
  throw ReflectError("cannot store a value of " + FullName(value.type()) + " as " + FullName(to));
}

bool Registry::IsValueType(std::type_index type) const {
  const Type* t = Find(type);
  return t == nullptr || t->isValueType;
}

// A handle is named after the type it points at, so messages say which type was wanted.
const Type* Registry::NamedType(std::type_index type) const {
  const Type* t = Find(type);
  if (t != nullptr && t->kind == Kind::Handle && t->element) {
    if (const Type* target = Find(*t->element)) return target;
  }
  return t;
}

std::string Registry::ShortName(std::type_index type) const {
  const Type* t = NamedType(type);
  return t ? t->name : std::string(type.name());
}

std::string Registry::FullName(std::type_index type) const {
  const Type* t = NamedType(type);
  return t ? t->fullName : std::string(type.name());
}

std::string Registry::TextOf(const std::any& value) const {
  if (!value.has_value()) return "null";
  const Type* type = Find(value.type());
  if (type == nullptr) return value.type().name();
  if (type->kind == Kind::Object) return TextOf(std::any_cast<const std::any&>(value));
  if (type->kind == Kind::Handle) {
    std::any copy = value;
    if (AddressOf(copy) == nullptr) return "null";
    const Type* own = TypeOf(value);
    return own ? own->name : type->name;
  }
  std::any copy = value;
  if (type->toText) return type->toText(AddressOf(copy));
  return type->fullName;
}

std::any Registry::Box(std::type_index type, const void* address) const {
  const Type* t = Find(type);
  if (t == nullptr || !t->box) throw ReflectError("cannot read a value of the unregistered type " + FullName(type));
  return t->box(address);
}

void Registry::Assign(std::type_index type, void* address, const std::any& value) const {
  const Type* t = Find(type);
  if (t == nullptr || !t->assign) throw ReflectError("cannot write a value of the unregistered type " + FullName(type));
  t->assign(address, CoerceOrThrow(value, type));
}

std::any Registry::MakeEnum(const Type& type, std::int64_t value) const {
  std::any boxed = type.makeDefault();
  type.enumSet(type.unbox(boxed), value);
  return boxed;
}

}  // namespace engine::reflect
