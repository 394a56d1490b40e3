/*
 * Builds raw READ TOC answers for hand-made discs and a scripted reader that serves them.
 * tocResponse writes a four-byte header, one eight-byte descriptor per track and one for the
 * lead-out, with putAddress writing each address in LBA or MSF form. readerWithDisc keeps the
 * prepared byte strings in a handler that picks one by the CDB's opcode, format and MSF bit, and
 * answer copies it into the data-in buffer.
 */
#include "import_fixtures.h"

#include <algorithm>
#include <memory>

namespace importtest {

namespace {

// MSF form is a zero byte, then the minute, second and frame of lba + 150, so block 0 gives
// 0,0,2,0; LBA form is the address as four big-endian bytes.
void putAddress(Bytes& out, std::uint32_t lba, bool msf)
{
    if (msf) {
        const std::uint32_t frames = lba + 150;
        out.insert(out.end(), {0, static_cast<std::uint8_t>(frames / 4500),
                               static_cast<std::uint8_t>(frames / 75 % 60), static_cast<std::uint8_t>(frames % 75)});
    } else {
        out.insert(out.end(), {static_cast<std::uint8_t>(lba >> 24), static_cast<std::uint8_t>(lba >> 16),
                               static_cast<std::uint8_t>(lba >> 8), static_cast<std::uint8_t>(lba)});
    }
}

int answer(std::span<std::uint8_t> dataIn, const Bytes& bytes)
{
    // Answers longer than the buffer are cut to its size; a shorter answer leaves the rest of the
    // buffer as it was.
    std::copy_n(bytes.begin(), std::min(bytes.size(), dataIn.size()), dataIn.begin());
    return device::kSendGood;
}

} // namespace

Bytes tocResponse(const std::vector<TrackSpec>& tracks, std::uint32_t leadOutLba, bool msf)
{
    // The two length bytes are set at the end; first and last track come from the front and back
    // of tracks, so tracks must not be empty.
    Bytes out{0, 0, static_cast<std::uint8_t>(tracks.front().number), static_cast<std::uint8_t>(tracks.back().number)};
    auto descriptor = [&](int number, std::uint8_t control, std::uint32_t lba) {
        // 0x10 puts ADR 1 in the high nibble, beside the control nibble in the low one.
        out.insert(out.end(), {0, static_cast<std::uint8_t>(0x10 | control), static_cast<std::uint8_t>(number), 0});
        putAddress(out, lba, msf);
    };
    for (const TrackSpec& t : tracks)
        descriptor(t.number, t.control, t.lba);
    // Track number 0xAA is the lead-out; it takes the last track's control nibble.
    descriptor(0xAA, tracks.back().control, leadOutLba);
    // The length leaves out its own two bytes: three tracks give 4 + 4 × 8 = 36 bytes, so a length
    // of 34.
    const std::size_t length = out.size() - 2;
    out[0] = static_cast<std::uint8_t>(length >> 8);
    out[1] = static_cast<std::uint8_t>(length);
    return out;
}

std::unique_ptr<ScriptedReader> readerWithDisc(Bytes lba, Bytes msf, Bytes cdText)
{
    return std::make_unique<ScriptedReader>(
        [lba = std::move(lba), msf = std::move(msf), cdText = std::move(cdText)](
            std::span<const std::uint8_t> cdb, std::span<std::uint8_t> dataIn) {
            // 0x43 is READ TOC; any other opcode is refused.
            if (cdb[0] != 0x43)
                return device::kSendCheckCondition;
            // The format is the low nibble of byte 2 and bit 1 of byte 1 asks for MSF addresses;
            // format 5 is CD-Text, refused when no CD-Text was given.
            switch (cdb[2] & 0x0F) {
            case 0:
                return answer(dataIn, (cdb[1] & 0x02) ? msf : lba);
            case 5:
                return cdText.empty() ? device::kSendCheckCondition : answer(dataIn, cdText);
            default:
                return device::kSendCheckCondition;
            }
        });
}

} // namespace importtest
