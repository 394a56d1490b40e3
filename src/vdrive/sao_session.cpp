/*
 * Writes a session at once from a cue sheet. The host may first write the CD-TEXT lead-in as
 * 96-byte R-W blocks, then audio from the pause up to the cue's lead-out. When the cue declares
 * CD-TEXT, the lead-in must be written in order right up to LBA -kMsfOffset before any audio is
 * accepted. Its packs are checked on a copy of the CdTextLeadIn, and the copy is kept only when
 * the whole transfer passes. Audio reaches the sink only from LBA 0 on. layout merges the cue's
 * layout with the decoded CD-TEXT.
 */
#include "vdrive/sao_session.h"

#include <algorithm>

#include "vdrive/image_sink.h"

namespace vdrive {

SaoSession::SaoSession(CueSheetLayout cue, SessionGeometry geometry, ImageSink* sink, bool cdTextChecks)
    : cue_(std::move(cue)), geometry_(geometry), sink_(sink), cdText_(cdTextChecks)
{
}

std::optional<WriteProblem> SaoSession::write(int lba, int blocks, std::span<const std::uint8_t> data)
{
    // LBAs below -kMsfOffset are the lead-in, and everything from there on is pause or program
    // audio.
    if (lba < -kMsfOffset)
        return writeLeadIn(lba, blocks, data);
    return writeAudio(lba, blocks, data);
}

std::optional<WriteProblem> SaoSession::writeLeadIn(int lba, int blocks, std::span<const std::uint8_t> data)
{
    if (!cue_.cdTextInLeadIn)
        return badAddress("the cue sheet declares no CD-TEXT, so the lead-in is not the host's to write");
    if (data.size() != static_cast<std::size_t>(blocks) * kRwBlockBytes)
        return WriteProblem{sense::kInvalidFieldInCdb, "the transfer is not " + std::to_string(blocks)
                                                           + " lead-in blocks of 96 bytes of R-W sub-channel"};
    // The first lead-in write must begin at the lead-in start, and every later one where the
    // previous write ended.
    int expected = nextLeadIn_.value_or(geometry_.leadInStartLba);
    if (lba != expected)
        return badAddress("the lead-in write must continue at LBA " + std::to_string(expected));
    // The lead-in ends just before LBA -kMsfOffset; a write may reach that LBA but not cross it.
    if (lba + blocks > -kMsfOffset)
        return badAddress("the lead-in write runs past LBA -151");
    CdTextLeadIn trial = cdText_;
    for (int b = 0; b < blocks; ++b) {
        // Each 96-byte block is unpacked into CD-TEXT packs. Every pack's CRC is checked before
        // the pack is added to the trial.
        auto four = unpackRwBlock(data.subspan(static_cast<std::size_t>(b) * kRwBlockBytes, kRwBlockBytes));
        for (const auto& pack : four) {
            std::string at = " (LBA " + std::to_string(lba + b) + ")";
            if (!packCrcValid(pack))
                return WriteProblem{sense::kInvalidFieldInParameterList,
                                    "a CD-TEXT pack at LBA " + std::to_string(lba + b) + " has a wrong CRC"};
            if (auto problem = trial.add(pack))
                return WriteProblem{sense::kInvalidFieldInParameterList, *problem + at};
        }
    }
    // finish runs only on the write that reaches the end of the lead-in, so checks on the whole
    // text wait for the last pack.
    if (lba + blocks == -kMsfOffset)
        if (auto problem = trial.finish())
            return WriteProblem{sense::kInvalidFieldInParameterList, *problem};
    // The lead-in state and counters change only after every pack has passed.
    cdText_ = std::move(trial);
    nextLeadIn_ = lba + blocks;
    leadInBlocks_ += blocks;
    return std::nullopt;
}

std::optional<WriteProblem> SaoSession::writeAudio(int lba, int blocks, std::span<const std::uint8_t> data)
{
    if (data.size() != static_cast<std::size_t>(blocks) * kAudioBlockBytes)
        return WriteProblem{sense::kInvalidFieldInCdb,
                            "the transfer is not " + std::to_string(blocks) + " audio blocks of 2,352 bytes"};
    // With CD-TEXT declared, audio is refused until nextLeadIn_ equals -kMsfOffset. value_or(0)
    // makes an unwritten lead-in fail this test.
    if (cue_.cdTextInLeadIn && nextLeadIn_.value_or(0) != -kMsfOffset)
        return badAddress("the CD-TEXT lead-in must be written up to LBA -151 first");
    if (lba != nextAudio_)
        return badAddress("the write must continue at LBA " + std::to_string(nextAudio_));
    // The last block may end right before the cue's lead-out.
    if (lba + blocks > cue_.layout.leadOut)
        return badAddress("the write runs past the lead-out at LBA " + std::to_string(cue_.layout.leadOut));
    // pause counts this write's blocks below LBA 0. For example, LBA -150 with 200 blocks gives
    // 150 pause blocks, and the sink receives 50 blocks starting at byte 150 × 2,352.
    int pause = lba < 0 ? std::min(blocks, -lba) : 0;
    if (sink_ && blocks > pause)
        sink_->appendAudio(data.subspan(static_cast<std::size_t>(pause) * kAudioBlockBytes));
    // Only pause blocks are tested for audio content, for the report.
    for (int b = 0; b < pause; ++b)
        pauseAudioBlocks_ += holdsAudio(data.subspan(static_cast<std::size_t>(b) * kAudioBlockBytes, kAudioBlockBytes));
    pauseBlocks_ += pause;
    programBlocks_ += blocks - pause;
    nextAudio_ = lba + blocks;
    return std::nullopt;
}

DiscLayout SaoSession::layout() const
{
    // Starts from the cue's layout and fills in titles and performers from one decoded cycle of
    // the lead-in packs. A track with no CD-TEXT entry keeps its cue values.
    DiscLayout layout = cue_.layout;
    CdTextContent text = decodeCdText(cdText_.oneCycle());
    layout.title = text.title;
    layout.performer = text.performer;
    for (auto& t : layout.tracks) {
        if (auto it = text.trackTitles.find(t.number); it != text.trackTitles.end())
            t.title = it->second;
        if (auto it = text.trackPerformers.find(t.number); it != text.trackPerformers.end())
            t.performer = it->second;
    }
    return layout;
}

void SaoSession::fillReport(SessionReport& report) const
{
    // cdTextPacks counts one cycle of packs, while cdTextBlocks and leadInBlocks both count every
    // lead-in block written.
    report.cdTextPacks = static_cast<int>(cdText_.oneCycle().size());
    report.cdTextBlocks = static_cast<int>(leadInBlocks_);
    report.leadInBlocks = leadInBlocks_;
    report.pauseBlocks = pauseBlocks_;
    report.pauseAudioBlocks = pauseAudioBlocks_;
    report.programBlocks = programBlocks_;
}

} // namespace vdrive
