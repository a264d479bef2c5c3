// Whole-file reads and crash-safe whole-file writes.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace util {

// Replaces the file p with bytes: writes a temporary file in the same
// directory, flushes it to disk and renames it over p, so p is always either
// the old or the new content. An existing file's permission bits are kept.
// On failure p is left as it was, the temporary file is removed, and a
// description goes to *error when error is given.
bool writeFileAtomic(const std::filesystem::path& p, std::string_view bytes,
                     std::string* error = nullptr);

// The whole content of a regular file, bytes unchanged; nullopt when it
// cannot be opened or read (also for directories).
std::optional<std::string> readFile(const std::filesystem::path& p);

}  // namespace util
