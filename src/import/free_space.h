#pragma once
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>

namespace cdimport {

// The bytes a folder's file system has free for this user; nullopt when the
// system cannot tell. Replaceable so that tests can give any amount.
using FreeSpaceQuery = std::function<std::optional<std::uint64_t>(const std::filesystem::path& folder)>;

// statvfs on the folder, or on its nearest existing parent when the folder
// does not exist yet.
std::optional<std::uint64_t> freeSpaceOf(const std::filesystem::path& folder);

} // namespace cdimport
