#pragma once

// Texts of the message table that only the command line shows.
namespace cli {

inline constexpr int kTextFilesFound = 3660; // "Files found: %d"

} // namespace cli
