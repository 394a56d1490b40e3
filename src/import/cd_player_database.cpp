/*
 * Stores and fetches a disc's names in an INI file, under a section named from the disc's
 * CD-player ID. The file is opened anew on each call: lookup reads the artist, the album and
 * numbered track keys, and store replaces the whole section before saving.
 */
#include "import/cd_player_database.h"

#include <string>

#include "base/ini_profile.h"
#include "base/text_util.h"
#include "import/disc_ids.h"

namespace cdimport {

DiscNames CdPlayerDatabase::lookup(std::uint32_t cdPlayerId, int trackCount) const
{
    const base::IniProfile file(file_);
    const std::string section = cdPlayerSection(cdPlayerId);
    auto value = [&](const std::string& key) {
        // Each value is cut to at most kMaxCdPlayerValue bytes.
        return base::cutUtf8(file.readString(section, key), kMaxCdPlayerValue);
    };
    DiscNames names;
    names.artist = value("Artist");
    names.album = value("Title");
    // Keys at or past trackCount are never read, and empty values give no entry, so a missing key
    // leaves the index unnamed.
    for (int i = 0; i < trackCount; ++i)
        if (std::string title = value(std::to_string(i)); !title.empty())
            names.trackTitles.emplace(i, std::move(title));
    return names;
}

base::WriteOutcome CdPlayerDatabase::store(std::uint32_t cdPlayerId, const DiscNames& names) const
{
    base::IniProfile file(file_);
    const std::string section = cdPlayerSection(cdPlayerId);
    // Removing the section first drops track keys from an earlier store whose index is not in
    // names now.
    file.removeSection(section);
    file.set(section, "Artist", names.artist);
    file.set(section, "Title", names.album);
    for (const auto& [index, title] : names.trackTitles)
        file.set(section, std::to_string(index), title);
    // NumTracks is the number of stored titles, not the disc's track count.
    file.setInt(section, "NumTracks", static_cast<long long>(names.trackTitles.size()));
    return file.save();
}

} // namespace cdimport
