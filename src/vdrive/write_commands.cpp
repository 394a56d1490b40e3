// SEND OPC INFORMATION, SEND CUE SHEET, WRITE(10), SYNCHRONIZE CACHE, BLANK.
#include "base/byte_order.h"
#include "vdrive/cue_sheet_check.h"
#include "vdrive/drive_core.h"
#include "vdrive/image_sink.h"
#include "vdrive/raw_session.h"
#include "vdrive/sao_session.h"

namespace vdrive {

namespace {

constexpr int kWriteTypeSessionAtOnce = 2;
constexpr int kWriteTypeRaw = 3;

std::string writeCommandText(int lba, int blocks)
{
    return "WRITE(10) LBA " + std::to_string(lba) + " x " + std::to_string(blocks);
}

Sense busyAnswer(const FaultSpec& faults, std::uint8_t fallback)
{
    return Sense{0x2, 0x04, static_cast<std::uint8_t>(faults.busyAscq.value_or(fallback))};
}

} // namespace

base::ScsiResult DriveCore::sendOpcInformation()
{
    if (auto absent = mediumAbsent())
        return refuse(*absent);
    return goodResult();
}

base::ScsiResult DriveCore::sendCueSheet(Cdb cdb, base::DataDirection direction, Buffer buffer)
{
    const std::string command = "SEND CUE SHEET";
    if (auto absent = mediumAbsent())
        return refuseWrite(command, *absent, "no medium");
    openReport();
    if (busyCueLeft_ > 0) {
        --busyCueLeft_;
        ++report_->busyAnswers;
        return refuse(busyAnswer(config_.faults, 0x08));
    }
    if (!isBlank())
        return refuseWrite(command, sense::kInvalidAddressForWrite, "the medium is not blank");
    if (writeType() != kWriteTypeSessionAtOnce)
        return refuseWrite(command, sense::kCommandSequenceError, "the write type is not session-at-once");
    if (session_ && sessionHasData())
        return refuseWrite(command, sense::kCommandSequenceError, "a session is already being written");
    std::size_t length = base::getBe24(cdb, 6);
    if (direction != base::DataDirection::Out || buffer.size() < length)
        return refuseWrite(command, sense::kParameterListLengthError, "the cue sheet is shorter than its stated length");
    auto sheet = std::span<const std::uint8_t>(buffer.data(), length);
    report_->cueSheet.assign(sheet.begin(), sheet.end());
    CueSheetCheck check = checkCueSheet(sheet);
    if (!check.layout)
        return refuseWrite(command, sense::kInvalidFieldInParameterList, check.problem);
    if (check.layout->layout.leadOut > geometry().lastLeadOutStartLba)
        return refuseWrite(command, sense::kInvalidFieldInParameterList,
                           "the layout ends at LBA " + std::to_string(check.layout->layout.leadOut)
                               + ", beyond the disc's last possible lead-out start");
    if (!prepareSession(false))
        return failSession(sense::kWriteError, "the image files cannot be created in " + config_.imageFolder.string(),
                           command);
    session_ = std::make_unique<SaoSession>(*check.layout, geometry(), sink_.get());
    return goodResult(length);
}

base::ScsiResult DriveCore::write10(Cdb cdb, base::DataDirection direction, Buffer buffer)
{
    int lba = static_cast<std::int32_t>(base::getBe32(cdb, 2));
    int blocks = base::getBe16(cdb, 7);
    std::string command = writeCommandText(lba, blocks);
    if (auto absent = mediumAbsent())
        return refuseWrite(command, *absent, "no medium");
    openReport();
    if (busyWriteLeft_ > 0) {
        --busyWriteLeft_;
        ++report_->busyAnswers;
        return refuse(busyAnswer(config_.faults, 0x08));
    }
    if (!session_) {
        if (!isBlank())
            return refuseWrite(command, sense::kInvalidAddressForWrite, "the medium is not blank");
        if (writeType() != kWriteTypeRaw)
            return refuseWrite(command, sense::kCommandSequenceError, "no cue sheet was sent for this session");
        if (!prepareSession(true))
            return failSession(sense::kWriteError,
                               "the image files cannot be created in " + config_.imageFolder.string(), command);
        session_ = std::make_unique<RawSession>(dataBlockType(), geometry(), sink_.get());
    }
    if (blocks == 0)
        return goodResult();
    auto data = direction == base::DataDirection::Out ? std::span<const std::uint8_t>(buffer.data(), buffer.size())
                                                : std::span<const std::uint8_t>{};
    if (auto errorLba = config_.faults.writeErrorLba; errorLba && *errorLba >= lba && *errorLba < lba + blocks)
        return failSession(sense::kWriteError, "a write error at LBA " + std::to_string(*errorLba), command);
    if (auto problem = session_->write(lba, blocks, data))
        return refuseWrite(command, problem->sense, problem->reason);
    if (pacer_->admit(static_cast<std::size_t>(blocks) * kAudioBlockBytes, underrunProtection())
        == WritePacer::Admit::Underrun)
        return failSession(sense::kLossOfStreaming, "the buffer ran empty before this write", command);
    return goodResult(data.size());
}

base::ScsiResult DriveCore::synchronizeCache()
{
    if (auto absent = mediumAbsent())
        return refuse(*absent);
    if (pacer_)
        pacer_->drain();
    if (session_ && session_->complete() && !completeSession())
        return refuse(sense::kWriteError);
    return goodResult();
}

base::ScsiResult DriveCore::blank(Cdb cdb)
{
    int type = cdb[1] & 0x07;
    if (auto absent = mediumAbsent())
        return refuse(*absent);
    if (type > 1)
        return refuse(sense::kInvalidFieldInCdb);
    if (!isErasable())
        return refuse(sense::kIncompatibleMedium);
    if (report_)
        abandonSession("the medium was blanked");
    setMedium(Medium{MediumKind::BlankCdRw, std::nullopt});
    busyLeft_ = config_.faults.busyAfterBlank;
    busySense_ = busyAnswer(config_.faults, 0x07);
    persist();
    return goodResult();
}

} // namespace vdrive
