#pragma once
#include <stdexcept>
#include <string>

namespace engine {

/// A load error in an authored file: names the file and the field path that failed.
class AssetError : public std::runtime_error {
 public:
  AssetError(const std::string& file, const std::string& fieldPath, const std::string& message)
      : std::runtime_error(Format(file, fieldPath, message)), file_(file), fieldPath_(fieldPath) {}

  const std::string& file() const { return file_; }
  const std::string& fieldPath() const { return fieldPath_; }

 private:
  static std::string Format(const std::string& file, const std::string& path, const std::string& msg) {
    std::string s = file;
    if (!path.empty()) s += ": " + path;
    return s + ": " + msg;
  }
  std::string file_, fieldPath_;
};

}  // namespace engine
