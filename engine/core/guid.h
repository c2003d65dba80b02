#pragma once
#include <string>
#include <string_view>

namespace engine {

class Random;

/// A version-4 GUID as 36 lower-case characters, 8-4-4-4-12.
std::string NewGuid(Random& random);
/// Whether a text has that form.
bool IsGuid(std::string_view text);

}  // namespace engine
