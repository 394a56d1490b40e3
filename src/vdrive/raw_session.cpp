/*
 * Accepts the blocks of a raw session in order. It checks each block's Q CRC and contents with a
 * RawQTracker, and hands program-area audio and de-interleaved sub-channel to the sink. Each write
 * is checked on a copy of the tracker, and the copy replaces tracker_ only when every block
 * passes, so a refused write changes nothing. Accepted blocks are then counted by region (lead-in,
 * pause, program, lead-out) for fillReport.
 */
#include "vdrive/raw_session.h"

#include "vdrive/disc_time.h"
#include "vdrive/image_sink.h"

namespace vdrive {

// Data block type 1 means 16 bytes of PQ sub-channel per block, and any other type means 96 bytes
// of P-W. Writing starts at the lead-in start.
RawSession::RawSession(int dataBlockType, SessionGeometry geometry, ImageSink* sink, int minTrackFrames)
    : form_(dataBlockType == 1 ? SubchannelForm::Pq16 : SubchannelForm::Pw96),
      subBytes_(dataBlockType == 1 ? 16 : 96),
      geometry_(geometry),
      sink_(sink),
      tracker_(geometry.leadInStartLba, geometry.lastLeadOutStartLba, minTrackFrames),
      next_(geometry.leadInStartLba)
{
}

bool RawSession::complete() const
{
    // The session is complete only once the lead-out has begun and kLeadOutBlocks of it have been
    // counted.
    return tracker_.inLeadOut() && leadOutBlocks_ >= kLeadOutBlocks;
}

std::optional<WriteProblem> RawSession::write(int lba, int blocks, std::span<const std::uint8_t> data)
{
    std::size_t size = blockBytes();
    if (data.size() != static_cast<std::size_t>(blocks) * size)
        return WriteProblem{sense::kInvalidFieldInCdb, "the transfer is not " + std::to_string(blocks)
                                                           + " raw blocks of " + std::to_string(size) + " bytes"};
    // Each write must begin exactly where the previous one ended.
    if (lba != next_)
        return badAddress("the write must continue at LBA " + std::to_string(next_));
    if (tracker_.inLeadOut() && lba + blocks > tracker_.leadOutStart() + kLeadOutBlocks)
        return badAddress("the write runs past the end of the lead-out");

    RawQTracker trial = tracker_;
    int leadOutAt = -1;
    for (int b = 0; b < blocks; ++b) {
        auto block = data.subspan(static_cast<std::size_t>(b) * size, size);
        // Q is taken from the sub-channel bytes that follow the 2,352 audio bytes of each block.
        QChannel q = extractQ(block.subspan(kAudioBlockBytes), form_);
        if (!qCrcValid(q, form_))
            return WriteProblem{sense::kInvalidFieldInParameterList,
                                "the Q CRC of the block at LBA " + std::to_string(lba + b) + " is wrong"};
        bool wasLeadOut = trial.inLeadOut();
        if (auto problem = trial.accept(lba + b, q); !problem.empty())
            return WriteProblem{sense::kInvalidFieldInParameterList, problem};
        // leadOutAt is the position within this transfer of the first lead-out block, or -1.
        if (!wasLeadOut && trial.inLeadOut())
            leadOutAt = b;
        if (trial.inLeadOut() && lba + b >= trial.leadOutStart() + kLeadOutBlocks)
            return badAddress("the write runs past the end of the lead-out");
    }
    tracker_ = trial;

    // Blocks before programEnd count as program. That is all blocks when no lead-out has been
    // seen, none when the lead-out began in an earlier write, and the blocks before leadOutAt
    // otherwise.
    int programEnd = leadOutAt >= 0 ? leadOutAt : (tracker_.inLeadOut() ? 0 : blocks);
    for (int b = 0; b < blocks; ++b) {
        int at = lba + b;
        auto block = data.subspan(static_cast<std::size_t>(b) * size, size);
        // LBAs below -kMsfOffset are lead-in, and those from there up to 0 are the pause. The
        // pause also counts how many of its blocks hold audio.
        if (at < -kMsfOffset) {
            ++leadInBlocks_;
        } else if (at < 0) {
            ++pauseBlocks_;
            pauseAudioBlocks_ += holdsAudio(block.first(kAudioBlockBytes));
        } else if (b < programEnd) {
            ++programBlocks_;
        } else {
            ++leadOutBlocks_;
        }
        // Only program blocks at LBA 0 or later reach the sink, so the image holds neither the
        // pause nor the lead-out.
        if (sink_ && at >= 0 && b < programEnd) {
            sink_->appendAudio(block.first(kAudioBlockBytes));
            auto sub = deinterleave(block.subspan(kAudioBlockBytes), form_);
            sink_->appendSubchannel(sub);
        }
    }
    next_ = lba + blocks;
    return std::nullopt;
}

void RawSession::fillReport(SessionReport& report) const
{
    report.leadInBlocks = leadInBlocks_;
    report.pauseBlocks = pauseBlocks_;
    report.pauseAudioBlocks = pauseAudioBlocks_;
    report.programBlocks = programBlocks_;
    report.leadOutBlocks = leadOutBlocks_;
}

} // namespace vdrive
