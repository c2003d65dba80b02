#pragma once
#include <any>
#include <functional>
#include <string>

namespace console {

/// Turns a text (UTF-8) into a value of one type. On success `out` holds the value and the result
/// is true; on failure `out` is empty (null) and the result is false. Built-in parsers never throw;
/// one registered by the game may, and the evaluator treats that as a failed parse.
using ValueParser = std::function<bool(const std::string& text, std::any& out)>;

}  // namespace console
