#pragma once
#include <cstdint>
#include <filesystem>

#include "base/durable_file.h"
#include "import/disc_names.h"

// The local CD-player database, "Cdplayer.ini" in the writable directory: one
// section per disc, named by its CD-player ID, with "Artist", "Title", one key
// per track ("0", "1", … by 0-based index) and "NumTracks".
namespace cdimport {

inline constexpr const char* kCdPlayerDatabaseFile = "Cdplayer.ini";
// The longest value taken from the file, in bytes.
inline constexpr std::size_t kMaxCdPlayerValue = 254;

class CdPlayerDatabase {
public:
    explicit CdPlayerDatabase(std::filesystem::path file) : file_(std::move(file)) {}

    // The names stored for the disc; track keys are read for indexes
    // 0 … trackCount − 1. Empty values are no names.
    DiscNames lookup(std::uint32_t cdPlayerId, int trackCount) const;

    // Replaces the disc's whole section with the names: "Artist", "Title",
    // one key per track title and "NumTracks" (the number of titles), so that
    // no title of an earlier store is left to win over the disc's CD-TEXT.
    // Line breaks in names become blanks. The system's reason when the file
    // could not be written.
    base::WriteOutcome store(std::uint32_t cdPlayerId, const DiscNames& names) const;

private:
    std::filesystem::path file_;
};

} // namespace cdimport
