// The CD-TEXT reader on arbitrary READ TOC format 5 answers, as a disc's
// lead-in may hold them: never a crash, never a read beyond the answer, and
// every name valid UTF-8 within the CD-TEXT's size.
#include <cstdint>
#include <span>

#include "common/fuzz_check.h"

#include "base/text_encoding.h"
#include "import/cd_text_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::span<const std::uint8_t> response(data, size);
    const cdimport::CdText text = cdimport::parseCdText(response);
    check(text.badPacks <= size / cdimport::kCdTextPackLength);
    check(base::isValidUtf8(text.albumTitle) && base::isValidUtf8(text.performer));
    for (const auto& [track, title] : text.trackTitles) {
        check(track > 0 && track < 128);
        check(base::isValidUtf8(title));
    }
    for (int firstTrack : {1, 5}) {
        const cdimport::DiscNames names = cdimport::cdTextNames(text, firstTrack);
        check(base::isValidUtf8(names.artist) && base::isValidUtf8(names.album));
    }
    return 0;
}
