#include "vdrive/subchannel_read.h"

#include <span>

#include "vdrive/bcd.h"
#include "vdrive/crc16.h"
#include "vdrive/disc_time.h"

namespace vdrive {

namespace {

constexpr int kModeFrameCycle = 100; // a mode-2 or mode-3 frame at least once in this many
constexpr int kCatalogSlot = 10;
constexpr int kIsrcSlot = 60;

void putMsf(std::array<std::uint8_t, 12>& q, std::size_t at, int frames)
{
    Msf m = Msf::fromFrames(frames);
    q[at] = toBcd(m.minute);
    q[at + 1] = toBcd(m.second);
    q[at + 2] = toBcd(m.frame);
}

void putDigits(std::array<std::uint8_t, 12>& q, std::size_t at, std::string_view digits)
{
    for (std::size_t k = 0; k < digits.size(); ++k) {
        auto nibble = static_cast<std::uint8_t>(digits[k] - '0');
        q[at + k / 2] = static_cast<std::uint8_t>(q[at + k / 2] | (k % 2 == 0 ? nibble << 4 : nibble));
    }
}

// Six-bit character codes of an ISRC: digits 0-9, letters 11h-2Ah.
std::uint32_t isrcCode(char c)
{
    return c >= '0' && c <= '9' ? static_cast<std::uint32_t>(c - '0') : static_cast<std::uint32_t>(c - 'A' + 0x11);
}

void putCrc(std::array<std::uint8_t, 12>& q)
{
    std::uint16_t crc = crc16(std::span(q.data(), 10));
    q[10] = static_cast<std::uint8_t>(crc >> 8);
    q[11] = static_cast<std::uint8_t>(crc & 0xFF);
}

const DiscTrack* trackAt(const DiscLayout& layout, int lba)
{
    const DiscTrack* found = layout.tracks.empty() ? nullptr : &layout.tracks.front();
    for (const auto& t : layout.tracks)
        if (t.pregapStart <= lba)
            found = &t;
    return found;
}

} // namespace

QPosition positionOf(const DiscLayout& layout, int lba)
{
    QPosition p;
    const DiscTrack* t = trackAt(layout, lba);
    if (!t)
        return p;
    p.track = t->number;
    p.control = t->control;
    if (lba < t->start) {
        p.index = 0;
        p.relative = t->start - lba;
        return p;
    }
    p.relative = lba - t->start;
    for (std::size_t k = 0; k < t->indexes.size(); ++k)
        if (t->indexes[k] <= lba)
            p.index = static_cast<int>(k) + 2;
    return p;
}

std::array<std::uint8_t, 12> qOfBlock(const DiscLayout& layout, int lba)
{
    std::array<std::uint8_t, 12> q{};
    QPosition p = positionOf(layout, lba);
    const DiscTrack* t = trackAt(layout, lba);
    int absolute = lba + kMsfOffset;
    int slot = ((absolute % kModeFrameCycle) + kModeFrameCycle) % kModeFrameCycle;
    Msf at = msfFromLba(lba);
    if (slot == kCatalogSlot && !layout.catalog.empty()) {
        q[0] = static_cast<std::uint8_t>(p.control << 4 | 0x2);
        putDigits(q, 1, layout.catalog);
        q[9] = toBcd(at.frame);
    } else if (slot == kIsrcSlot && t && !t->isrc.empty() && p.index > 0) {
        q[0] = static_cast<std::uint8_t>(p.control << 4 | 0x3);
        std::uint32_t bits = 0;
        for (int k = 0; k < 5; ++k)
            bits |= isrcCode(t->isrc[static_cast<std::size_t>(k)]) << (26 - 6 * k);
        q[1] = static_cast<std::uint8_t>(bits >> 24);
        q[2] = static_cast<std::uint8_t>(bits >> 16);
        q[3] = static_cast<std::uint8_t>(bits >> 8);
        q[4] = static_cast<std::uint8_t>(bits);
        putDigits(q, 5, std::string_view(t->isrc).substr(5));
        q[9] = toBcd(at.frame);
    } else {
        q[0] = static_cast<std::uint8_t>(p.control << 4 | 0x1);
        q[1] = toBcd(p.track);
        q[2] = toBcd(p.index);
        putMsf(q, 3, p.relative);
        q[7] = toBcd(at.minute);
        q[8] = toBcd(at.second);
        q[9] = toBcd(at.frame);
    }
    putCrc(q);
    return q;
}

std::array<std::uint8_t, 16> formattedQ(const std::array<std::uint8_t, 12>& q)
{
    std::array<std::uint8_t, 16> out{};
    for (std::size_t i = 0; i < q.size(); ++i)
        out[i] = q[i];
    return out;
}

std::array<std::uint8_t, 96> rawPw(const std::array<std::uint8_t, 12>& q)
{
    std::array<std::uint8_t, 96> out{};
    for (int i = 0; i < 96; ++i) {
        std::uint8_t byte = q[static_cast<std::size_t>(i / 8)];
        if (i >= 80)
            byte = static_cast<std::uint8_t>(~byte); // the CRC is inverted on the disc
        if ((byte >> (7 - i % 8)) & 1)
            out[static_cast<std::size_t>(i)] = 0x40;
    }
    return out;
}

} // namespace vdrive
