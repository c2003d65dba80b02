#pragma once
#include <filesystem>
#include <string>
#include <string_view>

namespace game {

/// Replaces the file at `path` with `bytes` atomically: writes "<path>.tmp" in the same folder,
/// flushes and closes it, then renames it over `path`, so a crash leaves either the old file or
/// the new one, never a mix. Creates the folder when missing. On failure returns false with a
/// reason in `error`; the old file is untouched and the temporary file removed.
/// Cost: a few system calls, well under a millisecond on a local disk.
bool WriteFileAtomically(const std::filesystem::path& path, std::string_view bytes, std::string& error);

/// Reads the whole file at `path` into `out`. False with a reason in `error` when it cannot.
bool ReadWholeFile(const std::filesystem::path& path, std::string& out, std::string& error);

}  // namespace game
