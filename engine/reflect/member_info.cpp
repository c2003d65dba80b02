#include "engine/reflect/member_info.h"

#include "engine/reflect/type_info.h"

namespace engine::reflect {

bool Property::HasMark(std::string_view mark) const {
  for (const auto& m : marks)
    if (m.name == mark) return true;
  return false;
}

bool Method::HasMark(std::string_view mark) const {
  for (const auto& m : marks)
    if (m.name == mark) return true;
  return false;
}

}  // namespace engine::reflect
