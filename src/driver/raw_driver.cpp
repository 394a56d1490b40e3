#include "driver/raw_driver.h"

#include <vector>

#include "base/progress.h"
#include "driver/driver_messages.h"
#include "driver/speed_table.h"
#include "driver/write_parameters_page.h"
#include "encode/cue_sheet.h"
#include "encode/pq_channel_encoder.h"
#include "encode/pq_subcode16.h"
#include "encode/pw_subcode96.h"
#include "disc/cd_audio.h"

namespace driver {

namespace {

constexpr std::int32_t kLeadInBase = 450150;  // 100 minutes plus the 150 frames before LBA 0
constexpr std::uint8_t kDiscTypeCdDa = 0x00;

} // namespace

RawDriver::RawDriver(const base::TextLookup& texts)
    : CDRDriver(texts, "RAW"), encoder_(std::make_unique<encode::PQChannelEncoder>())
{
}

RawDriver::~RawDriver() = default;

int RawDriver::GetSessionInfo(base::Notifier& notify, std::string& errorText, const base::ManualResetEvent& stop)
{
    base::postProgress(notify, kMsgLeadInProgress, 6, 1000);
    if (!SetSpeed(speedFactor(kRawSpeeds, settings.burnSpeed))) {
        storeError(errorText, kTextSpeedError);
        return 0;
    }
    if (stop.isSet())
        return 0;
    if (!ReadSessionInfo()) {
        storeError(errorText, kTextSessionInfoError);
        return 0;
    }
    if (stop.isSet())
        return 0;
    if (!chooseSubchannelMode()) {
        storeError(errorText, kTextWriteParametersError);
        return 0;
    }
    if (!flags.simulate)
        PowerCalibration();

    std::vector<encode::RawCueTrack> tracks(static_cast<std::size_t>(layout.usedTracks()));
    for (std::size_t i = 0; i < tracks.size(); ++i)
        tracks[i] = {layout.trackLengths[i], layout.trackPregaps[i], layout.trackOwnPregaps[i], layout.trackIsrcs[i]};
    const encode::RawCueSheet cueSheet = encode::buildRawCueSheet(tracks, layout.catalog);
    if (cueSheet.length == 0) {
        storeError(errorText, kTextCreateCueSheetError);
        return 0;
    }
    const disc::Msf leadInStart(leadInFirstBlock() + kLeadInBase);
    if (encoder_->setCueSheet(*prototype_, kDiscTypeCdDa, cueSheet.entries(), leadInStart) != 0) {
        storeError(errorText, kTextSetCueSheetError);
        return 0;
    }
    blockSize_ = disc::kFrameBytes + prototype_->dataLength();
    encodeBuffer_.assign(kBlocksPerWrite * blockSize_, 0);
    base::postProgress(notify, kMsgLeadInProgress, 8, 1000);
    return 1;
}

bool RawDriver::chooseSubchannelMode()
{
    dataBlockType_ = 0;
    for (const std::uint8_t type : kDataBlockTypes) {
        WriteParametersPage page{};
        ModeHeader header{};
        if (GetModePage(kWriteParametersPage, page, &header, nullptr) != 0)
            continue;
        setRawParameters(page, {flags.simulate != 0, flags.burnProof != 0}, type);
        if (SetModePage(page, header, nullptr) != 0)
            continue;
        dataBlockType_ = type;
        if (type == 1)
            prototype_ = std::make_unique<encode::PqSubcode16>();
        else
            prototype_ = std::make_unique<encode::PwSubcode96>();
        return true;
    }
    return false;
}

template <typename AfterGroup>
int RawDriver::writeSilence(std::int32_t lba, std::int32_t blocks, const base::ManualResetEvent& stop,
                            AfterGroup afterGroup)
{
    static constexpr std::uint8_t kSilence[kBlocksPerWrite * disc::kFrameBytes] = {};
    const std::int32_t group = static_cast<std::int32_t>(kBlocksPerWrite);
    while (blocks > 0) {
        const std::int32_t n = blocks < group ? blocks : group;
        if (stop.isSet())
            return 0;
        if (!WriteData(lba, kSilence, static_cast<std::size_t>(n) * disc::kFrameBytes, stop))
            return 0;
        lba += n;
        blocks -= n;
        afterGroup(n);
    }
    return 1;
}

int RawDriver::StartDAO(base::Notifier& notify, std::string& errorText, const base::ManualResetEvent& stop)
{
    const std::int32_t lba = leadInFirstBlock();
    const std::int32_t blocks = session_.leadInLength + disc::kPregapFrames;  // lead-in and the pause before track 1
    const std::int32_t base = blocks / 80;
    std::int32_t p = base;
    base::postProgress(notify, kMsgLeadInProgress, p, blocks + p);
    const std::int32_t fullGroups = blocks / static_cast<std::int32_t>(kBlocksPerWrite);
    std::int32_t groupsDone = 0;
    const int ok = writeSilence(lba, blocks, stop, [&](std::int32_t n) {
        if (groupsDone++ >= fullGroups)
            return;  // the last, partial group reports nothing
        p += n;
        base::postProgress(notify, kMsgLeadInProgress, p, blocks + base);
    });
    if (!ok) {
        if (!stop.isSet())
            storeError(errorText, kTextLeadInError);
        return 0;
    }
    base::postProgress(notify, kMsgLeadInProgress, 1, 1);
    return 1;
}

int RawDriver::WriteData(std::int32_t lba, const std::uint8_t* data, std::size_t byteCount,
                         const base::ManualResetEvent& stop)
{
    const std::size_t blocks = byteCount / disc::kFrameBytes;
    if (blocks > kBlocksPerWrite || encodeBuffer_.empty())
        return 0;
    if (encoder_->encode(lba, std::span(data, blocks * disc::kFrameBytes), blocks, encodeBuffer_) != blocks)
        return 0;
    return writeBlockGroup(lba, encodeBuffer_.data(), blocks * blockSize_, static_cast<std::uint16_t>(blocks), stop);
}

int RawDriver::FinishDAO(base::Notifier& notify, std::string& errorText, const base::ManualResetEvent& stop)
{
    const std::int32_t total = session_.leadOutLength + disc::kPregapFrames;
    std::int32_t done = 0;
    base::postProgress(notify, kMsgLeadOutProgress, 0, total);
    const int ok = writeSilence(endAddress, session_.leadOutLength, stop, [&](std::int32_t n) {
        done += n;
        base::postProgress(notify, kMsgLeadOutProgress, done, total);
    });
    if (!ok) {
        if (!stop.isSet())
            storeError(errorText, kTextLeadOutError);
        return 0;
    }
    if (stop.isSet())
        return 0;
    post(notify, kMsgFlushingCache);
    if (!synchronizeCacheConfirmed())
        return finishFailed(errorText);
    done += 100;
    base::postProgress(notify, kMsgLeadOutProgress, done, total);
    const ReadyWait written = waitUntilWritten(stop, [&] {
        done += 2;
        base::postProgress(notify, kMsgLeadOutProgress, done, total);
    });
    if (written == ReadyWait::Stopped)
        return 0;
    if (written == ReadyWait::Failed)
        return finishFailed(errorText);
    encodeBuffer_.clear();
    encodeBuffer_.shrink_to_fit();
    base::postProgress(notify, kMsgLeadOutProgress, 1, 1);
    if (flags.keepLoaded)
        return 1;
    LoadUnload(true);
    if (settings.simulate)
        LoadUnload(false);
    return 1;
}

} // namespace driver
