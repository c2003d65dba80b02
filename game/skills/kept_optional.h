#pragma once

namespace game {

/// An optional value that keeps its storage when emptied: a context reused cast after cast
/// copies its records into the same lists instead of allocating them afresh. An empty one
/// still holds its last value, out of reach.
template <class T>
class KeptOptional {
 public:
  bool has_value() const { return engaged_; }
  explicit operator bool() const { return engaged_; }
  T& operator*() { return value_; }
  const T& operator*() const { return value_; }
  T* operator->() { return &value_; }
  const T* operator->() const { return &value_; }

  void reset() { engaged_ = false; }
  KeptOptional& operator=(const T& value) {
    value_ = value;
    engaged_ = true;
    return *this;
  }
  KeptOptional& operator=(const KeptOptional& other) {
    if (this == &other) return *this;
    if (other.engaged_) value_ = other.value_;
    engaged_ = other.engaged_;
    return *this;
  }
  KeptOptional() = default;
  KeptOptional(const KeptOptional&) = default;

 private:
  T value_{};
  bool engaged_ = false;
};

}  // namespace game
