#include "cli/layout_arguments.h"

#include <cstdio>
#include <optional>

#include "audio/audio_messages.h"
#include "layout/playlist_format.h"
#include "layout/playlist_reader.h"

namespace cli {

bool expandPlaylists(const std::vector<std::string>& arguments, const base::TextLookup& texts,
                     std::vector<std::string>& files)
{
    for (const std::string& argument : arguments) {
        if (!layout::isPlaylist(argument)) {
            files.push_back(argument);
            continue;
        }
        std::optional<std::vector<std::string>> entries = layout::readPlaylist(argument);
        if (!entries) {
            std::fprintf(stderr, "%s", texts.format(audio::kTextCantOpenFileLine, argument.c_str()).c_str());
            return false;
        }
        files.insert(files.end(), entries->begin(), entries->end());
    }
    return true;
}

} // namespace cli
