#pragma once
#include <cstddef>
#include <filesystem>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace engine {

/// The one JSON reader of the game. Every JSON text, whether a file (settings, assets, templates,
/// records, scenes) or a text a peer sent, is parsed here and never by calling the library's
/// parse directly: the library and the readers behind it recurse once per level, so a text
/// nested thousands of levels deep would overflow the stack. New code that reads JSON calls
/// ParseJson (or ReadJsonFile) and, for peer texts, passes kPeerJsonLimits.

/// Deepest nesting accepted: an object or array at the top is level 1.
inline constexpr std::size_t kMaxJsonDepth = 64;
/// Longest text accepted from a peer, in bytes.
inline constexpr std::size_t kMaxPeerJsonBytes = 64 * 1024;

struct JsonLimits {
  std::size_t maxDepth = kMaxJsonDepth;
  std::size_t maxBytes = std::numeric_limits<std::size_t>::max();
};

/// The limits for a text that came from a peer: the nesting cap and kMaxPeerJsonBytes.
inline constexpr JsonLimits kPeerJsonLimits{kMaxJsonDepth, kMaxPeerJsonBytes};

/// The parsed text, or nullopt with the reason in `error`: "not valid JSON", "nested deeper than
/// 64 levels" or "longer than N bytes". The depth is checked by a scan before the library parses,
/// so a refused text costs one pass over its bytes.
std::optional<nlohmann::ordered_json> ParseJson(std::string_view text, std::string& error, JsonLimits limits = {});

/// Reads a whole file and parses it with ParseJson. On failure `error` holds the reason without
/// the path ("cannot be read", "not valid JSON", ...); callers name the file.
std::optional<nlohmann::ordered_json> ReadJsonFile(const std::filesystem::path& path, std::string& error,
                                                   JsonLimits limits = {});

}  // namespace engine
