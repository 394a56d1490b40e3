// SEND OPC INFORMATION, SEND CUE SHEET, WRITE(10), SYNCHRONIZE CACHE, CLOSE
// TRACK/SESSION and BLANK.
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

bool mediumRemoved(Sense sense)
{
    return sense.key == 0x2 && sense.asc == 0x3A;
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
    if (session_)
        return refuseWrite(command, sense::kCommandSequenceError, "a session is already being written");
    if (busyCueLeft_ > 0) {
        --busyCueLeft_;
        ++pendingBusyAnswers_;
        return refuse(busyAnswer(config_.faults, 0x08));
    }
    std::size_t length = base::getBe24(cdb, 6);
    if (direction != base::DataDirection::Out || buffer.size() != length)
        return refuseWrite(command, sense::kInvalidFieldInCdb, "the transfer does not match the cue sheet size");
    if (writeType() != kWriteTypeSessionAtOnce)
        return refuseWrite(command, sense::kCommandSequenceError, "the write type is not session-at-once");
    if (!takeSessionLock())
        return refuse(sense::kLongWriteInProgress); // another host is writing
    openReport();
    auto sheet = std::span<const std::uint8_t>(buffer.data(), length);
    report_->cueSheet.assign(sheet.begin(), sheet.end());
    if (!isBlank())
        return refuseStart(command, sense::kInvalidAddressForWrite, "the medium is not blank");
    CueSheetCheck check = checkCueSheet(sheet, config_.minTrackSeconds * kFramesPerSecond);
    if (!check.layout)
        return refuseStart(command, sense::kInvalidFieldInParameterList, check.problem);
    if (check.layout->layout.leadOut > geometry().lastLeadOutStartLba)
        return refuseStart(command, sense::kInvalidFieldInParameterList,
                           "the layout ends at LBA " + std::to_string(check.layout->layout.leadOut)
                               + ", beyond the disc's last possible lead-out start");
    if (!beginSession(false))
        return refuseStart(command, sense::kWriteError,
                           "the image files cannot be created in " + config_.imageFolder.string());
    startSession(std::make_unique<SaoSession>(*check.layout, geometry(), sink_.get(), config_.cdTextChecks));
    return goodResult(length);
}

base::ScsiResult DriveCore::write10(Cdb cdb, base::DataDirection direction, Buffer buffer)
{
    int lba = static_cast<std::int32_t>(base::getBe32(cdb, 2));
    int blocks = base::getBe16(cdb, 7);
    std::string command = writeCommandText(lba, blocks);
    if (auto absent = mediumAbsent())
        return refuseWrite(command, *absent, "no medium");
    if (busyWriteLeft_ > 0) {
        --busyWriteLeft_;
        ++(report_ ? report_->busyAnswers : pendingBusyAnswers_);
        return refuse(busyAnswer(config_.faults, 0x08));
    }
    if (!session_) {
        if (writeType() != kWriteTypeRaw)
            return refuseWrite(command, sense::kCommandSequenceError, "no cue sheet was sent for this session");
        if (!takeSessionLock())
            return refuse(sense::kLongWriteInProgress); // another host is writing
        openReport();
        if (!isBlank())
            return refuseStart(command, sense::kInvalidAddressForWrite, "the medium is not blank");
        if (!beginSession(true))
            return refuseStart(command, sense::kWriteError,
                               "the image files cannot be created in " + config_.imageFolder.string());
        startSession(std::make_unique<RawSession>(dataBlockType(), geometry(), sink_.get(),
                                                  config_.minTrackSeconds * kFramesPerSecond));
    }
    auto data = direction == base::DataDirection::Out ? std::span<const std::uint8_t>(buffer.data(), buffer.size())
                                                      : std::span<const std::uint8_t>{};
    if (blocks == 0)
        return data.empty() ? goodResult() : refuseWrite(command, sense::kInvalidFieldInCdb, "data for no blocks");
    const auto& fault = config_.faults.writeError;
    if (fault && fault->lba >= lba && fault->lba < lba + blocks && fires(fault->repeat, spent_.writeError))
        return failSession(sense::kWriteError, "a write error at LBA " + std::to_string(fault->lba), command);
    if (pacer_->admit(static_cast<std::size_t>(blocks) * kAudioBlockBytes, underrunProtection())
        == WritePacer::Admit::Underrun)
        return failSession(sense::kLossOfStreaming, "the buffer ran empty before this write", command);
    if (auto problem = session_->write(lba, blocks, data))
        return refuseWrite(command, problem->sense, problem->reason);
    if (session_->complete())
        writesDone();
    return goodResult(data.size());
}

// Every block of the session is in: a fault meant for the first TEST UNIT
// READY after the writes ends the session now and waits for that command.
void DriveCore::writesDone()
{
    const auto& fault = config_.faults.afterWrites;
    if (!fault || !fires(fault->repeat, spent_.afterWrites))
        return;
    nextTestUnitReady_ = fault->sense;
    report_->refusals.push_back(Refusal{"TEST UNIT READY", fault->sense, "an injected fault after the writes"});
    endSession("failed");
}

base::ScsiResult DriveCore::synchronizeCache()
{
    const std::string command = "SYNCHRONIZE CACHE";
    if (auto absent = mediumAbsent())
        return refuse(*absent);
    if (!session_)
        return goodResult(); // nothing waits to be written
    if (!session_->programAreaComplete()) {
        // The host stops before the lead-out: at an emulated speed without
        // underrun protection the buffer runs dry, else the command is out
        // of sequence. Either way what reached the disc spoils it.
        Sense stop = effectiveSpeed() > 0 && !underrunProtection() ? sense::kLossOfStreaming
                                                                   : sense::kCommandSequenceError;
        report_->refusals.push_back(Refusal{command, stop, "the host ended the session before the lead-out"});
        endSession("abandoned");
        return refuse(stop);
    }
    pacer_->drain();
    const auto& fault = config_.faults.syncCache;
    if (fault && fires(fault->repeat, spent_.syncCache))
        return failSession(fault->sense, "an injected fault at the final flush", command);
    if (!completeSession())
        return refuse(sense::kWriteError);
    return goodResult();
}

base::ScsiResult DriveCore::closeTrackSession(Cdb cdb)
{
    if (auto absent = mediumAbsent())
        return refuse(*absent);
    if (!session_)
        return goodResult(); // a disc written at once is closed with its lead-out
    if (!session_->programAreaComplete())
        return refuseWrite("CLOSE TRACK/SESSION", sense::kCommandSequenceError,
                           "function " + std::to_string(cdb[2] & 0x03) + " before the last block was written");
    return synchronizeCache();
}

base::ScsiResult DriveCore::blank(Cdb cdb)
{
    int type = cdb[1] & 0x07;
    bool immediate = (cdb[1] & 0x10) != 0;
    if (auto absent = mediumAbsent())
        return refuse(*absent);
    if (session_)
        return refuseWrite("BLANK", sense::kCommandSequenceError, "a session is being written");
    if (type > 1)
        return refuse(sense::kInvalidFieldInCdb);
    if (!isErasable())
        return refuse(sense::kIncompatibleMedium);
    setMedium(Medium{MediumKind::BlankCdRw, std::nullopt});
    const auto& fault = config_.faults.blankPoll;
    bool failed = fault && fires(fault->repeat, spent_.blankPoll);
    if (failed)
        setMedium(Medium{mediumRemoved(fault->sense) ? MediumKind::None : MediumKind::SpoiledCdRw, std::nullopt});
    persist();
    if (failed && !immediate)
        return refuse(fault->sense);
    if (failed)
        blankPollFault_ = fault;
    if (immediate) {
        busyLeft_ = config_.faults.busyAfterBlank;
        busySense_ = busyAnswer(config_.faults, 0x07);
    }
    return goodResult();
}

} // namespace vdrive
