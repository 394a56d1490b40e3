#include "driver/mmc_driver.h"

#include <algorithm>
#include <vector>

#include "base/progress.h"
#include "disc/session_toc.h"
#include "disc/toc.h"
#include "driver/driver_messages.h"
#include "driver/speed_table.h"
#include "driver/write_parameters_page.h"
#include "encode/cd_text_pack_builder.h"
#include "encode/cue_sheet.h"
#include "disc/cd_audio.h"

namespace driver {

namespace {

constexpr std::size_t kSubchannelBlockBytes = 96;

} // namespace

MmcDriver::MmcDriver(const base::TextLookup& texts) : CDRDriver(texts, "MMC") {}

MmcDriver::~MmcDriver() = default;

int MmcDriver::GetSessionInfo(base::Notifier& notify, std::string& errorText, const base::ManualResetEvent&)
{
    post(notify, kMsgPleaseWait);
    if (!SetSpeed(speedFactor(kSessionAtOnceSpeeds, settings.burnSpeed))) {
        storeError(errorText, kTextSpeedError);
        return 0;
    }
    if (!ReadSessionInfo()) {
        storeError(errorText, kTextSessionInfoError);
        return 0;
    }
    return buildToc(errorText) ? 1 : 0;
}

bool MmcDriver::buildToc(std::string& errorText)
{
    const bool withCdText = flags.writeCdText != 0;
    std::vector<disc::SessionTrack> tracks(static_cast<std::size_t>(layout.usedTracks()));
    for (std::size_t i = 0; i < tracks.size(); ++i)
        tracks[i] = {layout.trackLengths[i], layout.trackTitles[i],      layout.trackPerformers[i],
                     layout.trackOwnPregaps[i], layout.trackIsrcs[i], layout.trackSongwriters[i]};
    const disc::SessionDisc disc{layout.albumTitle, layout.albumPerformer, layout.albumSongwriter, layout.catalog};
    // A CD-TEXT encoder left from an earlier burn goes, so that the cue sheet
    // and the lead-in agree.
    cdText_.reset();
    toc_ = std::make_unique<disc::Toc>(
        disc::buildSessionToc(tracks, disc, withCdText));
    if (!withCdText)
        return true;
    auto encoder = std::make_unique<encode::CdTextPackBuilder>(*toc_);
    if (encoder->encode() != 0) {
        errorText = texts().text(encode::kTextCdTextTooLong);
        return false;
    }
    cdText_ = std::move(encoder);
    return true;
}

int MmcDriver::StartDAO(base::Notifier&, std::string& errorText, const base::ManualResetEvent& stop)
{
    if (!setWriteParameters()) {
        storeError(errorText, kTextWriteParametersError);
        return 0;
    }
    if (!flags.simulate)
        PowerCalibration();
    std::int32_t nextWritable = 0;
    ReadNextWritableAddress(nextWritable);
    session_.leadInStart = disc::Msf();
    // A refused cue sheet or lead-in must reach the user as an error, not as
    // an empty error page; a cancel stays silent.
    if (!sendCueSheet(stop)) {
        if (!stop.isSet())
            storeError(errorText, kTextSetCueSheetError);
        return 0;
    }
    if (flags.writeCdText && !writeCdTextLeadIn()) {
        storeError(errorText, kTextLeadInError);
        return 0;
    }
    if (!writePause(stop)) {
        storeError(errorText, kTextWriteDataError);
        return 0;
    }
    return 1;
}

int MmcDriver::setWriteParameters()
{
    WriteParametersPage page{};
    ModeHeader header{};
    if (GetModePage(kWriteParametersPage, page, &header, nullptr) != 0)
        return 0;
    setSessionAtOnceParameters(page, {flags.simulate != 0, flags.burnProof != 0});
    return SetModePage(page, header, nullptr) == 0 ? 1 : 0;
}

int MmcDriver::sendCueSheet(const base::ManualResetEvent& stop)
{
    if (!toc_)
        return 1;
    const std::vector<std::uint8_t> cueSheet = encode::buildCueSheet(*toc_, cdText_ != nullptr);
    if (cueSheet.empty())
        return 1;
    return sendWhileBusy(cdb::sendCueSheet(static_cast<std::uint32_t>(cueSheet.size())), cueSheet, stop);
}

int MmcDriver::writeCdTextLeadIn()
{
    if (!cdText_)
        return 1;
    const std::vector<std::uint8_t> cycle = cdText_->blockBytes();  // one cycle of the packs, 96 bytes a block
    const std::size_t cycleLength = cycle.size() / kSubchannelBlockBytes;
    if (cycleLength == 0)
        return 1;
    std::int32_t lba = -disc::kPregapFrames - session_.leadInLength;
    std::size_t left = static_cast<std::size_t>(std::max(session_.leadInLength, 0));
    std::size_t element = 0;  // next element of the cycle
    std::vector<std::uint8_t> data(kLeadInBlocksPerWrite * kSubchannelBlockBytes);
    while (left > 0) {
        const std::size_t n = std::min(kLeadInBlocksPerWrite, left);
        for (std::size_t i = 0; i < n; ++i) {
            std::copy_n(cycle.begin() + static_cast<std::ptrdiff_t>(element * kSubchannelBlockBytes),
                        kSubchannelBlockBytes, data.begin() + static_cast<std::ptrdiff_t>(i * kSubchannelBlockBytes));
            element = (element + 1) % cycleLength;
        }
        const CommandBlock command = cdb::write10(lba, static_cast<std::uint16_t>(n));
        if (send(command, std::span<const std::uint8_t>(data.data(), n * kSubchannelBlockBytes)) != kCommandGood)
            return 0;
        lba += static_cast<std::int32_t>(n);
        left -= n;
    }
    return 1;
}

int MmcDriver::writePause(const base::ManualResetEvent& stop)
{
    const std::vector<std::uint8_t> zeros(kPauseFramesPerWrite * disc::kFrameBytes, 0);
    for (std::int32_t lba = -disc::kPregapFrames; lba < 0; lba += static_cast<std::int32_t>(kPauseFramesPerWrite))
        if (!WriteData(lba, zeros.data(), zeros.size(), stop))
            return 0;
    return 1;
}

int MmcDriver::WriteData(std::int32_t lba, const std::uint8_t* data, std::size_t byteCount,
                         const base::ManualResetEvent& stop)
{
    const std::size_t blocks = byteCount / disc::kFrameBytes;
    if (blocks > 0xFFFF)
        return 0;
    return writeBlockGroup(lba, data, blocks * disc::kFrameBytes, static_cast<std::uint16_t>(blocks), stop);
}

int MmcDriver::FinishDAO(base::Notifier& notify, std::string& errorText, const base::ManualResetEvent& stop)
{
    post(notify, kMsgPleaseWait);
    // The recorder writes the lead-out now. A cancel ends the wait, so that a
    // recorder that never becomes ready again cannot hold the burn. The disc
    // is done only when the recorder says so.
    const ReadyWait written = waitUntilWritten(stop, [] {});
    if (written == ReadyWait::Stopped)
        return 0;
    if (written == ReadyWait::Failed)
        return finishFailed(errorText);
    post(notify, kMsgFlushingCache);
    if (!synchronizeCacheConfirmed())
        return finishFailed(errorText);
    base::postProgress(notify, kMsgLeadOutProgress, 1, 1);
    if (flags.keepLoaded)
        return 1;
    sendLoadUnload(true);
    if (settings.simulate)
        sendLoadUnload(false);
    return 1;
}

} // namespace driver
