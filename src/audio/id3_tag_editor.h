#pragma once
#include <filesystem>
#include <optional>
#include <string>

#include "base/text_lookup.h"

// The "ID3 Tag" page of a track's property sheet: reading and saving the
// tag fields of an MP3 file through TagLib.
namespace audio {

// UTF-8 texts; 0 for a year or track number the tag does not hold.
struct Id3Fields {
    std::string title;
    std::string artist;
    std::string album;
    unsigned year = 0;
    unsigned track = 0;
    std::string genre;
    std::string comment;

    friend bool operator==(const Id3Fields&, const Id3Fields&) = default;
};

// The file's tag (ID3v2 before ID3v1, field by field); empty fields when it
// has none. Nothing when the file cannot be read as MP3.
std::optional<Id3Fields> readId3Fields(const std::filesystem::path& path);

// Saves the fields without risking the file: the tag is written into a copy
// in the same folder, the copy is flushed to disk and renamed over the
// original. On any failure the original is untouched, the copy is removed,
// and the error text is returned (empty when saved).
std::string saveId3Fields(const std::filesystem::path& path, const Id3Fields& fields, const base::TextLookup& texts);

} // namespace audio
