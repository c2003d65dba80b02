/*
 * Parses JSON behind two gates: a byte limit, then a scan of the nesting, so that only text
 * passing both reaches the recursive library parser. File reading ends in the same ParseJson, and
 * both report failure as nullopt plus a reason.
 */
#include "engine/core/json_reader.h"

#include <fstream>
#include <iterator>

namespace engine {

namespace {

// The deepest nesting of objects and arrays outside strings, stopping once it passes `cap`.
std::size_t NestingDepth(std::string_view text, std::size_t cap) {
  std::size_t depth = 0;
  std::size_t deepest = 0;
  bool inString = false;
  bool escaped = false;
  for (char ch : text) {
    if (inString) {
      // The character after a backslash is passed over, so an escaped quote does not end the
      // string and brackets inside strings are not counted.
      if (escaped) escaped = false;
      else if (ch == '\\') escaped = true;
      else if (ch == '"') inString = false;
      continue;
    }
    switch (ch) {
      case '"': inString = true; break;
      case '[':
      case '{':
        if (++depth > deepest) deepest = depth;
        // With a cap of 64, the 65th open bracket returns 65, which is enough for ParseJson to
        // refuse.
        if (deepest > cap) return deepest;
        break;
      case ']':
      case '}':
        // A stray closing bracket must not wrap the unsigned depth; the parser rejects such text
        // afterwards.
        if (depth > 0) --depth;
        break;
      default: break;
    }
  }
  return deepest;
}

}  // namespace

std::optional<nlohmann::ordered_json> ParseJson(std::string_view text, std::string& error, JsonLimits limits) {
  if (text.size() > limits.maxBytes) {
    error = "longer than " + std::to_string(limits.maxBytes) + " bytes";
    return std::nullopt;
  }
  if (NestingDepth(text, limits.maxDepth) > limits.maxDepth) {
    error = "nested deeper than " + std::to_string(limits.maxDepth) + " levels";
    return std::nullopt;
  }
  auto json = nlohmann::ordered_json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (json.is_discarded()) {
    error = "not valid JSON";
    return std::nullopt;
  }
  return json;
}

std::optional<nlohmann::ordered_json> ReadJsonFile(const std::filesystem::path& path, std::string& error,
                                                   JsonLimits limits) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "cannot be read";
    return std::nullopt;
  }
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) {
    error = "cannot be read";
    return std::nullopt;
  }
  return ParseJson(text, error, limits);
}

}  // namespace engine
