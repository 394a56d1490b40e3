/*
 * Reads a MusicBrainz disc ID answer in JSON into candidate releases. For each release,
 * readMusicBrainzAnswer picks a medium with matchingMedium. It then fills a MusicBrainzRelease
 * from the release's fields and that medium's track titles. The helpers read members of values of
 * any type and yield empty or null in place of throwing. After the top-level parse, no malformed
 * field stops the reading.
 */
#include "import/musicbrainz_response.h"

#include <nlohmann/json.hpp>

#include "base/text_encoding.h"
#include "base/text_util.h"

namespace cdimport {

namespace {

using nlohmann::json;

constexpr int kMaxTracks = 99;

// A member's text; empty when it is missing or not a string. Texts are cut
// to the name limit (the parser has already checked their UTF-8).
std::string text(const json& object, const char* key, std::size_t maxBytes = kMaxNameBytes)
{
    // A non-object gives an empty text too, so callers can pass member()'s null straight in, as
    // nameTracks does with "recording".
    if (!object.is_object())
        return {};
    auto it = object.find(key);
    if (it == object.end() || !it->is_string())
        return {};
    return base::cutUtf8(it->get_ref<const std::string&>(), maxBytes);
}

const json& member(const json& object, const char* key)
{
    // A static null gives callers a reference that stays valid after return, which a local value
    // could not.
    static const json kNull;
    if (!object.is_object())
        return kNull;
    auto it = object.find(key);
    return it == object.end() ? kNull : *it;
}

const json& list(const json& object, const char* key)
{
    static const json kEmpty = json::array();
    const json& value = member(object, key);
    return value.is_array() ? value : kEmpty;
}

std::optional<long long> number(const json& object, const char* key)
{
    const json& value = member(object, key);
    if (!value.is_number_integer())
        return std::nullopt;
    return value.get<long long>();
}

// "Artist A & Artist B": each credit's name followed by its join phrase.
std::string artistCredit(const json& release)
{
    std::string artist;
    for (const json& credit : list(release, "artist-credit"))
        artist += text(credit, "name") + text(credit, "joinphrase");
    // The credits are joined first and cut once, so the limit applies to the joined name as a
    // whole.
    return base::cutUtf8(artist, kMaxNameBytes);
}

bool listsDisc(const json& medium, const std::string& discId)
{
    for (const json& disc : list(medium, "discs"))
        if (text(disc, "id") == discId)
            return true;
    return false;
}

const json* matchingMedium(const json& release, const MusicBrainzQuery& query, bool& byDiscId)
{
    // Two passes: a medium that lists the disc ID wins over any earlier medium that only matches
    // by track count.
    for (const json& medium : list(release, "media"))
        if (listsDisc(medium, query.discId)) {
            byDiscId = true;
            return &medium;
        }
    for (const json& medium : list(release, "media"))
        if (number(medium, "track-count") == query.audioTracks) {
            byDiscId = false;
            return &medium;
        }
    return nullptr;
}

// Track titles by 0-based index from the tracks' positions (the order in
// the list when a track has none); data tracks follow the audio tracks.
void nameTracks(const json& medium, DiscNames& names)
{
    int next = 0;
    for (const char* key : {"tracks", "data-tracks"})
        for (const json& track : list(medium, key)) {
            // A track without a position takes the one after the previous track, so positions 1,
            // none, none give 1, 2, 3. Data tracks continue that count after the audio tracks.
            const long long position = number(track, "position").value_or(next + 1);
            // Positions outside 1 to 99 are skipped without moving next, so they never reach the
            // title index below.
            if (position < 1 || position > kMaxTracks)
                continue;
            next = static_cast<int>(position);
            std::string title = text(track, "title");
            if (title.empty())
                title = text(member(track, "recording"), "title");
            if (!title.empty())
                names.trackTitles[next - 1] = std::move(title);
        }
}

} // namespace

std::variant<MusicBrainzResult, std::string> readMusicBrainzAnswer(std::string_view document,
                                                                   const MusicBrainzQuery& query)
{
    json root;
    const json::array_t* releases = nullptr;
    try {
        root = json::parse(document);
        // An answer without a list of releases is no disc ID answer.
        releases = &root.at("releases").get_ref<const json::array_t&>();
    } catch (const json::exception& e) {
        return base::utf8OrLatin1(e.what());
    }
    MusicBrainzResult result;
    for (const json& release : *releases) {
        bool byDiscId = false;
        const json* medium = matchingMedium(release, query, byDiscId);
        // Releases with no matching medium are dropped, so an answer made only of such releases
        // gives an empty result, which reads as no match.
        if (!medium)
            continue;
        MusicBrainzRelease candidate;
        candidate.artist = artistCredit(release);
        candidate.album = text(release, "title");
        candidate.country = text(release, "country");
        candidate.date = text(release, "date");
        candidate.releaseId = text(release, "id");
        candidate.discId = byDiscId ? query.discId : std::string();
        candidate.names.artist = candidate.artist;
        candidate.names.album = candidate.album;
        nameTracks(*medium, candidate.names);
        result.releases.push_back(std::move(candidate));
    }
    return result;
}

} // namespace cdimport
