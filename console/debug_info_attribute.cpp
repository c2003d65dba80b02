/*
 * Finds the first mark with the DebugInfo name and turns its positional arguments back into key
 * and colour, keeping the defaults for absent ones.
 */
#include "console/debug_info_attribute.h"

namespace console {

std::optional<DebugInfoAttribute> DebugInfoAttribute::Find(const std::vector<engine::reflect::Mark>& marks) {
  for (const auto& mark : marks) {
    if (mark.name != kMarkName) continue;
    DebugInfoAttribute attribute;
    if (!mark.args.empty()) attribute.Key = mark.args[0];
    if (mark.args.size() > 1) attribute.Color = mark.args[1];
    return attribute;
  }
  return std::nullopt;
}

}  // namespace console
