/*
 * Computes a track's AccurateRip v1 checksum at every offset in [-range, range] in one pass over
 * the samples. add() splits bytes into little-endian words and carries a partial word across
 * calls. addWord() sums the checksum at offset -range and keeps the words that leave and enter the
 * counted window. v1ByOffset() then slides that window.
 */
#include "import/offset_scan.h"

#include <cstdlib>

#include "base/byte_order.h"

namespace cdimport {

OffsetScan::OffsetScan(std::uint64_t trackSamples, TrackPlace place, int range)
    : trackSamples_(trackSamples), range_(range), counted_(countedMultipliers(trackSamples, place)),
      head_(2 * static_cast<std::size_t>(range), 0), tail_(2 * static_cast<std::size_t>(range), 0)
{
}

// Sample j (0 = range samples before the track) is the word of multiplier
// j + 1 at offset −range; it leaves the window at offset j − (first − 1) −
// range and enters at offset j − last − range.
void OffsetScan::addWord(std::uint32_t word)
{
    const std::uint64_t j = next_++;
    if (counted_.first > counted_.last)
        return;
    const std::uint64_t first = counted_.first - 1;
    const std::uint64_t last = counted_.last;
    const std::uint64_t width = 2 * static_cast<std::uint64_t>(range_);
    if (j >= first && j < last) {
        // Multiplier j + 1 belongs to offset -range; uint32 arithmetic wraps modulo 2^32.
        crc_ += static_cast<std::uint32_t>(j + 1) * word;
        sum_ += word;
    }
    // head_[k] is the word that leaves and tail_[k] the word that enters when moving from offset
    // -range + k to the next offset.
    if (j >= first && j - first < width)
        head_[j - first] = word;
    if (j >= last && j - last < width)
        tail_[j - last] = word;
}

void OffsetScan::add(std::span<const std::uint8_t> audio)
{
    // complete() first finishes a word left over from the previous call; keep() saves the 0 to 3
    // trailing bytes for the next call.
    std::size_t at = split_.complete(audio, [this](std::uint32_t word) { addWord(word); });
    for (; audio.size() - at >= 4; at += 4)
        addWord(base::getLe32(audio, at));
    split_.keep(audio, at);
}

std::vector<std::uint32_t> OffsetScan::v1ByOffset() const
{
    const std::size_t width = 2 * static_cast<std::size_t>(range_);
    std::vector<std::uint32_t> crcs(width + 1, 0);
    if (counted_.first > counted_.last)
        return crcs;
    const auto first = static_cast<std::uint32_t>(counted_.first);
    const auto after = static_cast<std::uint32_t>(counted_.last + 1);
    std::uint32_t crc = crc_;
    std::uint32_t sum = sum_;
    crcs[0] = crc;
    for (std::size_t k = 0; k < width; ++k) {
        // From offset o to o + 1: the head word leaves, the tail word enters,
        // and every multiplier drops by one (the new sum once).
        const std::uint32_t leaving = head_[k];
        const std::uint32_t entering = tail_[k];
        sum = sum - leaving + entering;
        // Multipliers 1 to 3 over words a, b, c give a+2b+3c. Shifting by one subtracts 1*a, adds
        // 4*d, then subtracts the new sum b+c+d, which gives b+2c+3d.
        crc = crc - first * leaving + after * entering - sum;
        crcs[k + 1] = crc;
    }
    return crcs;
}

std::optional<OffsetFinding> findOffset(const std::vector<std::vector<std::uint32_t>>& v1ByOffset,
                                        const std::vector<AccurateRipEntry>& entries, const AccurateRipDisc& disc,
                                        int range)
{
    const std::vector<const AccurateRipEntry*> mine = entriesFor(entries, disc);
    std::optional<OffsetFinding> best;
    for (int offset = -range; offset <= range; ++offset) {
        OffsetFinding finding{offset, 0, 0, 0};
        for (std::size_t t = 0; t < v1ByOffset.size() && t < disc.trackStarts.size(); ++t) {
            const std::uint32_t crc = v1ByOffset[t][static_cast<std::size_t>(offset + range)];
            ++finding.tracksCompared;
            int confidence = 0;
            for (const AccurateRipEntry* e : mine)
                if (e->tracks[t].confidence > 0 && e->tracks[t].checksum == crc)
                    confidence += e->tracks[t].confidence;
            if (confidence > 0) {
                ++finding.tracksMatched;
                finding.confidence += confidence;
            }
        }
        if (finding.tracksMatched == 0)
            continue;
        // Most matched tracks wins; on a tie, the offset nearest zero wins, so 0 beats +6. Between
        // -6 and +6, the first one found, -6, stays.
        if (!best || finding.tracksMatched > best->tracksMatched
            || (finding.tracksMatched == best->tracksMatched && std::abs(offset) < std::abs(best->offset)))
            best = finding;
    }
    return best;
}

} // namespace cdimport
