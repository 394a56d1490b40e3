#pragma once
#include "vdrive/cue_sheet_check.h"
#include "vdrive/disc_time.h"
#include "vdrive/write_session.h"

namespace vdrive {

// Session-at-once: the accepted cue sheet fixes the layout. With CD-TEXT
// declared, 96-byte R-W blocks run from the lead-in start to LBA -151; then
// 2,352-byte blocks from LBA -150 (the pause) to the lead-out, in order.
class SaoSession final : public WriteSession {
public:
    SaoSession(CueSheetLayout cue, SessionGeometry geometry, ImageSink* sink, bool cdTextChecks);

    std::optional<WriteProblem> write(int lba, int blocks, std::span<const std::uint8_t> data) override;
    bool complete() const override { return nextAudio_ == cue_.layout.leadOut; }
    bool started() const override { return nextLeadIn_.has_value() || nextAudio_ > -kMsfOffset; }
    DiscLayout layout() const override;
    std::vector<CdTextPack> cdTextPacks() const override { return cdText_.oneCycle(); }
    void fillReport(SessionReport& report) const override;

private:
    std::optional<WriteProblem> writeLeadIn(int lba, int blocks, std::span<const std::uint8_t> data);
    std::optional<WriteProblem> writeAudio(int lba, int blocks, std::span<const std::uint8_t> data);

    CueSheetLayout cue_;
    SessionGeometry geometry_;
    ImageSink* sink_;
    std::optional<int> nextLeadIn_;
    int nextAudio_ = -kMsfOffset;
    CdTextLeadIn cdText_;
    long long leadInBlocks_ = 0;
    long long pauseBlocks_ = 0;
    long long pauseAudioBlocks_ = 0;
    long long programBlocks_ = 0;
};

} // namespace vdrive
