// The CDDB answer parsers on arbitrary bytes: never a crash, every field
// within its size and valid UTF-8.
#include <cstdint>
#include <string_view>

#include "common/fuzz_check.h"

#include "import/cddb_response.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view body(reinterpret_cast<const char*>(data), size);
    for (const cdimport::CddbMatch& m : cdimport::parseCddbQuery(body).matches) {
        checkText(m.line, cdimport::kMaxMatchLine);
        checkText(m.category, cdimport::kMaxCategory);
        checkText(m.discId, cdimport::kMaxDiscIdText);
        checkText(m.artist, cdimport::kMaxNameBytes);
        checkText(m.title, cdimport::kMaxNameBytes);
    }
    const cdimport::CddbReadResult read = cdimport::parseCddbRead(body);
    if (read.discTitle)
        checkText(*read.discTitle, cdimport::kMaxDiscTitle);
    for (const cdimport::CddbTrackTitle& t : read.tracks) {
        check(t.track >= 0 && t.track < 100);
        checkText(t.title, cdimport::kMaxNameBytes);
    }
    const cdimport::DiscNames names = cdimport::cddbReadNames(read);
    checkText(names.artist, cdimport::kMaxDiscTitle);
    checkText(names.album, cdimport::kMaxDiscTitle);
    checkText(cdimport::cddbStatusLine(body), cdimport::kMaxMatchLine);
    return 0;
}
