// The AccurateRip record parser on arbitrary bytes: never a crash; what it
// accepts is whole entries of 1 to 99 tracks that account for every byte.
#include <cstdint>
#include <span>

#include "common/fuzz_check.h"

#include "import/accuraterip_record.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto entries = cdimport::parseAccurateRipRecord(std::span(data, size));
    if (!entries)
        return 0;
    std::size_t bytes = 0;
    for (const cdimport::AccurateRipEntry& e : *entries) {
        check(!e.tracks.empty() && e.tracks.size() <= 99);
        bytes += cdimport::kAccurateRipEntryHeader + e.tracks.size() * cdimport::kAccurateRipTrackBytes;
        for (const cdimport::AccurateRipTrackEntry& t : e.tracks)
            check(t.confidence >= 0 && t.confidence <= 255);
    }
    check(bytes == size);
    return 0;
}
