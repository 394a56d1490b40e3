// The playlist readers (M3U, M3U8, PLS) on arbitrary bytes: never a crash,
// and every entry names an absolute path. Read as UTF-8 or ISO 8859-1, the
// path is valid UTF-8 (no file of the raw bytes exists in the folder used),
// unless a percent-encoded file:// URL spelled other bytes.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/fuzz_check.h"

#include "base/text_encoding.h"
#include "layout/playlist_reader.h"

namespace {

constexpr std::string_view kFolder = "/nonexistent-sonatrix-fuzz/music";

void checkEntries(const std::vector<std::string>& entries, layout::EntryEncoding encoding, bool percentFree)
{
    for (const std::string& path : entries) {
        check(!path.empty() && path.front() == '/');
        if (encoding == layout::EntryEncoding::Utf8OrLatin1 && percentFree)
            check(base::isValidUtf8(path));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const bool percentFree = text.find('%') == std::string_view::npos;
    for (layout::EntryEncoding encoding : {layout::EntryEncoding::Utf8OrLatin1, layout::EntryEncoding::Utf8}) {
        checkEntries(layout::m3uEntries(text, kFolder, encoding), encoding, percentFree);
        checkEntries(layout::plsEntries(text, kFolder, encoding), encoding, percentFree);
    }
    return 0;
}
