#include "import/accuraterip_record.h"

namespace cdimport {

namespace {

std::uint32_t le32(std::span<const std::uint8_t> b, std::size_t at)
{
    return std::uint32_t{b[at]} | std::uint32_t{b[at + 1]} << 8 | std::uint32_t{b[at + 2]} << 16
        | std::uint32_t{b[at + 3]} << 24;
}

} // namespace

std::optional<std::vector<AccurateRipEntry>> parseAccurateRipRecord(std::span<const std::uint8_t> bytes)
{
    if (bytes.empty() || bytes.size() > kMaxAccurateRipRecord)
        return std::nullopt;
    std::vector<AccurateRipEntry> entries;
    std::size_t at = 0;
    while (at < bytes.size()) {
        if (bytes.size() - at < kAccurateRipEntryHeader)
            return std::nullopt;
        const std::size_t count = bytes[at];
        if (count == 0 || count > 99 || bytes.size() - at - kAccurateRipEntryHeader < count * kAccurateRipTrackBytes)
            return std::nullopt;
        AccurateRipEntry entry{le32(bytes, at + 1), le32(bytes, at + 5), le32(bytes, at + 9), {}};
        at += kAccurateRipEntryHeader;
        for (std::size_t t = 0; t < count; ++t, at += kAccurateRipTrackBytes)
            entry.tracks.push_back({bytes[at], le32(bytes, at + 1), le32(bytes, at + 5)});
        entries.push_back(std::move(entry));
    }
    return entries;
}

std::vector<const AccurateRipEntry*> entriesFor(const std::vector<AccurateRipEntry>& entries,
                                                const AccurateRipDisc& disc)
{
    std::vector<const AccurateRipEntry*> matching;
    for (const AccurateRipEntry& e : entries)
        if (e.tracks.size() == disc.trackStarts.size() && e.id1 == disc.id1 && e.id2 == disc.id2
            && e.cddbId == disc.cddbId)
            matching.push_back(&e);
    return matching;
}

AccurateRipVerdict judgeTrack(const std::vector<AccurateRipEntry>& entries, const AccurateRipDisc& disc,
                              std::size_t index, const AccurateRipChecksums& sums)
{
    const std::vector<const AccurateRipEntry*> mine = entriesFor(entries, disc);
    if (mine.empty() || index >= disc.trackStarts.size())
        return {};
    int v1 = 0;
    int v2 = 0;
    for (const AccurateRipEntry* e : mine) {
        const AccurateRipTrackEntry& t = e->tracks[index];
        if (t.confidence <= 0)
            continue;
        if (t.checksum == sums.v2)
            v2 += t.confidence;
        else if (t.checksum == sums.v1)
            v1 += t.confidence;
    }
    if (v2 > 0)
        return {AccurateRipStatus::Accurate, v2, true};
    if (v1 > 0)
        return {AccurateRipStatus::Accurate, v1, false};
    return {AccurateRipStatus::Mismatch, 0, false};
}

} // namespace cdimport
