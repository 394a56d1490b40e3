// The MusicBrainz answer reader on arbitrary bytes: an error text or
// releases whose names are bounded, valid UTF-8 and on tracks 1-99.
#include <cstdint>
#include <string_view>
#include <variant>

#include "common/fuzz_check.h"

#include "import/musicbrainz_response.h"
#include "base/text_encoding.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view document(reinterpret_cast<const char*>(data), size);
    const auto answer = cdimport::readMusicBrainzAnswer(document, {"49HHV7Eb8UKF3aQiNmu1GR8vKTY-", 6});
    if (const auto* error = std::get_if<std::string>(&answer)) {
        check(!error->empty() && base::isValidUtf8(*error));
        return 0;
    }
    for (const cdimport::MusicBrainzRelease& r : std::get<cdimport::MusicBrainzResult>(answer).releases) {
        for (const std::string* text : {&r.artist, &r.album, &r.country, &r.date, &r.releaseId})
            checkText(*text, cdimport::kMaxNameBytes);
        for (const auto& [index, title] : r.names.trackTitles) {
            check(index >= 0 && index < 99);
            checkText(title, cdimport::kMaxNameBytes);
        }
    }
    return 0;
}
