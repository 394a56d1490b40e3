// The track file namer on arbitrary titles and replacement texts: every name
// fits the file system, holds no character a file name cannot hold, is no
// "." or "..", and lies in the folder once joined.
#include <cstdint>
#include <string>
#include <string_view>

#include "common/fuzz_check.h"

#include "base/text_lookup.h"
#include "import/track_file_names.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // The first byte splits the input: the replacement text, then the titles
    // separated by NUL bytes.
    if (size == 0)
        return 0;
    const std::string_view input(reinterpret_cast<const char*>(data) + 1, size - 1);
    const std::size_t split = std::min<std::size_t>(data[0], input.size());
    static const base::TextLookup texts;
    cdimport::TrackFileNamer namer(std::string(input.substr(0, split)), texts);
    std::string_view titles = input.substr(split);
    const std::filesystem::path folder("/music/DISC#1A/");
    for (int number = 1; number <= 99; ++number) {
        const std::size_t end = std::min(titles.find('\0'), titles.size());
        const std::string name = namer.fileName(titles.substr(0, end), number);
        check(name.size() > 4 && name.size() <= cdimport::kMaxFileNameBytes);
        const std::string stem = name.substr(0, name.size() - 4);
        check(!stem.empty() && stem != "." && stem != ".." && stem.back() != '.' && stem.back() != ' '
              && stem.front() != ' ');
        for (char c : name)
            check(!cdimport::isNotAllowedInFileName(c));
        const auto path = cdimport::pathInFolder(folder, name);
        check(path && path->parent_path() == folder.parent_path());
        if (end >= titles.size())
            break;
        titles.remove_prefix(end + 1);
    }
    return 0;
}
