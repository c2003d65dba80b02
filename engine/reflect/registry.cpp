#include "engine/reflect/registry.h"

#include <cmath>
#include <limits>

#include "engine/core/game_object.h"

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
  if (j.is_number_integer()) {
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
  return j.get<float>();
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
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
  AddBuiltin<Vec2>("Vector2", "engine.Vector2", Kind::Vec2);
  AddBuiltin<Vec3>("Vector3", "engine.Vector3", Kind::Vec3);
  AddBuiltin<Color>("Color", "engine.Color", Kind::Color);
  EnsureType<Handle<GameObject>>();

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
    *static_cast<std::string*>(d) = j.get<std::string>();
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

bool ParseHexColor(std::string_view text, Color& out) {
  if (text.size() != 7 && text.size() != 9) return false;
  if (text[0] != '#') return false;
  float v[4] = {1, 1, 1, 1};
  for (std::size_t i = 0; i * 2 + 1 < text.size(); ++i) {
    int hi = HexDigit(text[1 + i * 2]), lo = HexDigit(text[2 + i * 2]);
    if (hi < 0 || lo < 0) return false;
    v[i] = float(hi * 16 + lo) / 255.0f;
  }
  out = {v[0], v[1], v[2], v[3]};
  return true;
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
  if (kind != Kind::List && kind != Kind::Handle) byName_.emplace(t.name, &t);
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
    for (const auto& f : (*it)->fields) out.push_back(&f);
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

}  // namespace engine::reflect
