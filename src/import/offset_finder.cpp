/*
 * Finds the drive's read offset by comparing what it reads with the AccurateRip database.
 * findDriveOffset fetches the disc's record. It then reads each audio track, with range samples of
 * margin on both sides, through a VerifiedBlockReader. The bytes feed an OffsetScan that gives one
 * checksum per candidate offset, and findOffset picks the best offset. Each stage can end the
 * search early with its own outcome, which offsetSearchText turns into the user's text.
 */
#include "import/offset_finder.h"

#include <algorithm>
#include <vector>

#include "import/import_messages.h"
#include "import/verified_block_reader.h"

namespace cdimport {

namespace {

constexpr std::int64_t kFrameBytes = disc::kFrameBytes;

std::int64_t floorDiv(std::int64_t a, std::int64_t b)
{
    // Rounds toward negative infinity, unlike C++ division: floorDiv(-1, 10) is -1, where -1 / 10
    // is 0.
    return a >= 0 ? a / b : -((-a + b - 1) / b);
}

} // namespace

OffsetSearch findDriveOffset(device::ScsiTransport& transport, const DiscToc& toc, const AccurateRipServer& server,
                             const base::ManualResetEvent* stop, const OffsetProgress& progress, int range)
{
    using Outcome = OffsetSearch::Outcome;
    OffsetSearch search;
    const std::optional<AccurateRipDisc> disc = accurateRipDisc(toc);
    // When accurateRipDisc gives nothing, the search keeps its default outcome, NoAudio.
    if (!disc)
        return search;
    search.lookup = fetchAccurateRipRecord(server, *disc, stop);
    switch (search.lookup.outcome) {
    case AccurateRipLookup::Outcome::Found:
        break;
    case AccurateRipLookup::Outcome::NotInDatabase:
        search.outcome = Outcome::NotInDatabase;
        return search;
    case AccurateRipLookup::Outcome::Cancelled:
        search.outcome = Outcome::Cancelled;
        return search;
    // Every other lookup outcome counts as LookupFailed; offsetSearchText tells the kinds apart
    // through search.lookup.
    default:
        search.outcome = Outcome::LookupFailed;
        return search;
    }

    auto cancelled = [stop] { return stop && stop->isSet(); };
    VerifiedBlockReader reader(transport, {false, 0, toc.leadOut.lba, false, cancelled});
    const std::int64_t discBytes = std::int64_t{toc.leadOut.lba} * kFrameBytes;
    std::vector<std::vector<std::uint32_t>> crcs;
    const std::size_t count = disc->trackStarts.size();
    if (progress)
        progress(0, count);
    for (std::size_t t = 0; t < count; ++t) {
        const std::uint32_t start = disc->trackStarts[t];
        // The last track runs to disc->audioEnd; every other track runs to the next track's start.
        const std::uint32_t end = t + 1 < count ? disc->trackStarts[t + 1] : disc->audioEnd;
        OffsetScan scan(std::uint64_t{end - start} * kSamplesPerFrame, trackPlace(t, count), range);
        // The drive's samples from range before the track to range after it;
        // beyond the disc, silence.
        const std::int64_t from = std::int64_t{start} * kFrameBytes - 4 * std::int64_t{range};
        // A stereo sample is four bytes, so range samples add 4 * range bytes on each side of the
        // track's byte span.
        const std::int64_t to = std::int64_t{end} * kFrameBytes + 4 * std::int64_t{range};
        // Near the disc's start, from is negative; those bytes are fed as zeros, at most the whole
        // window's length.
        if (from < 0)
            scan.add(std::vector<std::uint8_t>(static_cast<std::size_t>(std::min<std::int64_t>(-from, to - from)), 0));
        // The frames covering [from, to), clamped to the disc: first rounds down and last rounds
        // up, so partial end frames are read whole and trimmed below.
        const auto first = static_cast<std::uint32_t>(std::clamp<std::int64_t>(floorDiv(from, kFrameBytes), 0, toc.leadOut.lba));
        const auto last = static_cast<std::uint32_t>(
            std::clamp<std::int64_t>(floorDiv(to + kFrameBytes - 1, kFrameBytes), 0, toc.leadOut.lba));
        for (std::uint32_t lba = first; lba < last;) {
            const std::uint32_t blocks = std::min(reader.batchBlocks(), last - lba);
            switch (reader.read(lba, blocks)) {
            case VerifiedBlockReader::Result::Read:
                break;
            case VerifiedBlockReader::Result::Cancelled:
                search.outcome = Outcome::Cancelled;
                return search;
            default:
                search.outcome = Outcome::ReadFailed;
                search.failedBlock = reader.failedRun().lba;
                return search;
            }
            // Only the part of each batch inside [from, to) is fed; bytes of the first frame that
            // come before from are skipped.
            const std::int64_t lo = std::max(from, std::int64_t{lba} * kFrameBytes);
            const std::int64_t hi = std::min(to, std::int64_t{lba + blocks} * kFrameBytes);
            if (hi > lo)
                scan.add(reader.audio().subspan(static_cast<std::size_t>(lo - std::int64_t{lba} * kFrameBytes),
                                                static_cast<std::size_t>(hi - lo)));
            lba += blocks;
        }
        // Window bytes past the disc's end are fed as zeros. Taking the max with from keeps a
        // window that lies wholly past the end at its own length.
        const std::int64_t tail = to - std::max(from, discBytes);
        if (tail > 0)
            scan.add(std::vector<std::uint8_t>(static_cast<std::size_t>(tail), 0));
        // One checksum per offset from -range to range, at index offset + range, as findOffset
        // reads them.
        crcs.push_back(scan.v1ByOffset());
        if (progress)
            progress(t + 1, count);
    }
    search.finding = findOffset(crcs, search.lookup.entries, *disc, range);
    search.outcome = search.finding ? Outcome::Found : Outcome::NoMatch;
    return search;
}

std::string offsetSearchText(const OffsetSearch& search, const base::TextLookup& texts)
{
    using Outcome = OffsetSearch::Outcome;
    const AccurateRipLookup& lookup = search.lookup;
    switch (search.outcome) {
    case Outcome::Found: {
        const OffsetFinding& f = *search.finding;
        return texts.format(kTextOffsetFound, f.offset, f.tracksMatched, f.tracksCompared, f.confidence);
    }
    case Outcome::NoMatch:
        return texts.format(kTextOffsetNotFound, kMaxReadOffset);
    case Outcome::NotInDatabase:
        return texts.text(kTextOffsetNotInDatabase);
    case Outcome::NoAudio:
        return texts.text(kTextAccurateRipWithout);
    case Outcome::LookupFailed:
        // The text follows the lookup's own outcome: a server error with its detail, an unreadable
        // record, or else a transport failure with its detail and code.
        if (lookup.outcome == AccurateRipLookup::Outcome::ServerError)
            return texts.format(kTextAccurateRipServer, lookup.detail.c_str());
        if (lookup.outcome == AccurateRipLookup::Outcome::Unreadable)
            return texts.text(kTextAccurateRipUnreadable);
        return texts.format(kTextAccurateRipTransport, lookup.detail.c_str(), lookup.code);
    case Outcome::ReadFailed:
        return texts.text(kTextRipError) + " (block " + std::to_string(search.failedBlock) + ")";
    case Outcome::Cancelled:
        break;
    }
    return {};
}

} // namespace cdimport
