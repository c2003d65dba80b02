#pragma once

namespace game {

/// The kinds of prompt dialog.
enum class PromptType { Prompt = 0, Select = 1, Input = 2 };

}  // namespace game
