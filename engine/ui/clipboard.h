#pragma once
#include <string>

namespace engine::ui {

/// Where copy, cut and paste keep their text.
class Clipboard {
 public:
  virtual ~Clipboard() = default;
  virtual std::string GetText() = 0;
  virtual void SetText(const std::string& text) = 0;
};

/// The system clipboard through SDL (needs SDL's video started).
class SdlClipboard final : public Clipboard {
 public:
  std::string GetText() override;
  void SetText(const std::string& text) override;
};

/// A clipboard of the World's own, for headless runs and tests.
class MemoryClipboard final : public Clipboard {
 public:
  std::string GetText() override { return text_; }
  void SetText(const std::string& text) override { text_ = text; }

 private:
  std::string text_;
};

}  // namespace engine::ui
