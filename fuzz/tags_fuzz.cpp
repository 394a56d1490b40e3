// Tag reading on arbitrary bytes: never a crash, texts always valid lengths.
#include <cstdint>
#include <span>

#include "audio/mp3_tags.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto tags = audio::readMp3Tags(std::span(data, size));
    if (tags.title.size() > audio::kMaxTagTextBytes || tags.artist.size() > audio::kMaxTagTextBytes
        || tags.album.size() > audio::kMaxTagTextBytes)
        __builtin_trap();
    return 0;
}
