#pragma once
#include "vdrive/disc_time.h"
#include "vdrive/raw_q_tracker.h"
#include "vdrive/write_session.h"

namespace vdrive {

// Raw writing: every block from the lead-in start to the end of the lead-out,
// in order, as 2,352 bytes of audio plus 16 (data block type 1) or 96 (types
// 2 and 3) bytes of sub-channel whose Q the drive checks block by block.
class RawSession final : public WriteSession {
public:
    // The lead-out a raw write must supply: 90 seconds.
    static constexpr int kLeadOutBlocks = 6750;

    RawSession(int dataBlockType, SessionGeometry geometry, ImageSink* sink, int minTrackFrames);

    std::optional<WriteProblem> write(int lba, int blocks, std::span<const std::uint8_t> data) override;
    bool complete() const override;
    bool programAreaComplete() const override { return tracker_.inLeadOut() && leadOutBlocks_ > 0; }
    bool started() const override { return next_ != geometry_.leadInStartLba; }
    DiscLayout layout() const override { return tracker_.layout(); }
    void fillReport(SessionReport& report) const override;

    std::size_t blockBytes() const { return kAudioBlockBytes + subBytes_; }

private:
    SubchannelForm form_;
    std::size_t subBytes_;
    SessionGeometry geometry_;
    ImageSink* sink_;
    RawQTracker tracker_;
    int next_;
    long long leadInBlocks_ = 0;
    long long pauseBlocks_ = 0;
    long long pauseAudioBlocks_ = 0;
    long long programBlocks_ = 0;
    long long leadOutBlocks_ = 0;
};

} // namespace vdrive
