#include "vdrive/sao_session.h"

#include "vdrive/disc_time.h"
#include "vdrive/image_sink.h"

namespace vdrive {

namespace {

WriteProblem outOfOrder(std::string reason) { return WriteProblem{sense::kLbaOutOfRange, std::move(reason)}; }

} // namespace

SaoSession::SaoSession(CueSheetLayout cue, SessionGeometry geometry, ImageSink* sink)
    : cue_(std::move(cue)), geometry_(geometry), sink_(sink)
{
}

std::optional<WriteProblem> SaoSession::write(int lba, int blocks, std::span<const std::uint8_t> data)
{
    if (lba < -kMsfOffset)
        return writeLeadIn(lba, blocks, data);
    return writeAudio(lba, blocks, data);
}

std::optional<WriteProblem> SaoSession::writeLeadIn(int lba, int blocks, std::span<const std::uint8_t> data)
{
    if (!cue_.cdTextInLeadIn)
        return outOfOrder("the cue sheet declares no CD-TEXT, so the lead-in is not the host's to write");
    if (data.size() != static_cast<std::size_t>(blocks) * kRwBlockBytes)
        return WriteProblem{sense::kIllegalModeForTrack, "lead-in blocks must be 96 bytes of R-W sub-channel"};
    int expected = nextLeadIn_.value_or(geometry_.leadInStartLba);
    if (lba != expected)
        return outOfOrder("the lead-in write must continue at LBA " + std::to_string(expected));
    if (lba + blocks > -kMsfOffset)
        return outOfOrder("the lead-in write runs past LBA -151");
    std::vector<CdTextPack> packs;
    for (int b = 0; b < blocks; ++b) {
        auto four = unpackRwBlock(data.subspan(static_cast<std::size_t>(b) * kRwBlockBytes, kRwBlockBytes));
        for (const auto& pack : four) {
            if (!packCrcValid(pack))
                return WriteProblem{sense::kInvalidFieldInParameterList,
                                    "a CD-TEXT pack at LBA " + std::to_string(lba + b) + " has a wrong CRC"};
            packs.push_back(pack);
        }
    }
    for (const auto& pack : packs)
        cdText_.add(pack);
    nextLeadIn_ = lba + blocks;
    leadInBlocks_ += blocks;
    return std::nullopt;
}

std::optional<WriteProblem> SaoSession::writeAudio(int lba, int blocks, std::span<const std::uint8_t> data)
{
    if (data.size() != static_cast<std::size_t>(blocks) * kAudioBlockBytes)
        return WriteProblem{sense::kIllegalModeForTrack, "audio blocks must be 2,352 bytes"};
    if (cue_.cdTextInLeadIn && nextLeadIn_.value_or(0) != -kMsfOffset)
        return outOfOrder("the CD-TEXT lead-in must be written up to LBA -151 first");
    if (lba != nextAudio_)
        return outOfOrder("the write must continue at LBA " + std::to_string(nextAudio_));
    if (lba + blocks > cue_.layout.leadOut)
        return outOfOrder("the write runs past the lead-out at LBA " + std::to_string(cue_.layout.leadOut));
    int pause = lba < 0 ? std::min(blocks, -lba) : 0;
    if (sink_ && blocks > pause)
        sink_->appendAudio(data.subspan(static_cast<std::size_t>(pause) * kAudioBlockBytes));
    pauseBlocks_ += pause;
    programBlocks_ += blocks - pause;
    nextAudio_ = lba + blocks;
    return std::nullopt;
}

DiscLayout SaoSession::layout() const
{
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
    report.cdTextPacks = static_cast<int>(cdText_.oneCycle().size());
    report.cdTextBlocks = static_cast<int>(leadInBlocks_);
    report.leadInBlocks = leadInBlocks_;
    report.pauseBlocks = pauseBlocks_;
    report.programBlocks = programBlocks_;
}

} // namespace vdrive
