/*
 * Gives a test its own directory on disk: the constructor makes it, Write fills it and the
 * destructor deletes it, so the object must outlive whatever reads from root().
 */
#pragma once
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

namespace testing_support {

/// A throw-away asset folder under the system temp directory, removed with the object.
class TempAssets {
 public:
  TempAssets() {
    std::random_device rd;
    root_ = std::filesystem::temp_directory_path() / ("assets-test-" + std::to_string(rd()) + std::to_string(rd()));
    std::filesystem::create_directories(root_);
  }
  ~TempAssets() {
    // With an error_code a failed removal is ignored instead of throwing out of the destructor.
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
  }
  void Write(const std::string& relative, const std::string& text) const {
    auto path = root_ / relative;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
  }
  const std::filesystem::path& root() const { return root_; }

 private:
  std::filesystem::path root_;
};

}  // namespace testing_support
