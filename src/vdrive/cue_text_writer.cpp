#include "vdrive/cue_text_writer.h"

#include <cstdio>

#include "vdrive/disc_time.h"

namespace vdrive {

namespace {

// Cue files have no escapes: a double quote becomes a single one and control
// characters become blanks, so that a title can never break the file.
std::string quoted(const std::string& text)
{
    std::string out = "\"";
    for (char c : text) {
        if (c == '"')
            out.push_back('\'');
        else if (static_cast<unsigned char>(c) < 0x20)
            out.push_back(' ');
        else
            out.push_back(c);
    }
    return out + "\"";
}

std::string fileTime(int lba) { return formatMsf(Msf::fromFrames(lba)); }

std::string number2(int n)
{
    char text[16];
    std::snprintf(text, sizeof text, "%02d", n);
    return text;
}

} // namespace

std::string cueText(const DiscLayout& layout, const std::string& binName, const std::string& cdtName)
{
    std::string out = "REM Written by the Sonatrix virtual drive\r\n";
    if (!layout.catalog.empty())
        out += "CATALOG " + layout.catalog + "\r\n";
    if (!layout.performer.empty())
        out += "PERFORMER " + quoted(layout.performer) + "\r\n";
    if (!layout.title.empty())
        out += "TITLE " + quoted(layout.title) + "\r\n";
    if (!cdtName.empty())
        out += "CDTEXTFILE " + quoted(cdtName) + "\r\n";
    out += "FILE " + quoted(binName) + " BINARY\r\n";
    for (const DiscTrack& t : layout.tracks) {
        out += "  TRACK " + number2(t.number) + " AUDIO\r\n";
        std::string flags;
        if (t.control & 0x2)
            flags += " DCP";
        if (t.control & 0x8)
            flags += " 4CH";
        if (t.control & 0x1)
            flags += " PRE";
        if (!flags.empty())
            out += "    FLAGS" + flags + "\r\n";
        if (!t.isrc.empty())
            out += "    ISRC " + t.isrc + "\r\n";
        if (!t.title.empty())
            out += "    TITLE " + quoted(t.title) + "\r\n";
        if (!t.performer.empty())
            out += "    PERFORMER " + quoted(t.performer) + "\r\n";
        int pregap = t.pregapStart < 0 ? 0 : t.pregapStart;
        if (pregap < t.start)
            out += "    INDEX 00 " + fileTime(pregap) + "\r\n";
        out += "    INDEX 01 " + fileTime(t.start) + "\r\n";
        for (std::size_t k = 0; k < t.indexes.size(); ++k)
            out += "    INDEX " + number2(static_cast<int>(k) + 2) + " " + fileTime(t.indexes[k]) + "\r\n";
    }
    return out;
}

} // namespace vdrive
