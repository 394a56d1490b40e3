#include "burn/burn_fakes.h"


#include "base/byte_order.h"

namespace burntest {

MediumTransport::MediumTransport(Medium m) : device::ScsiTransport(device::TransportSettings{}, false), medium(std::move(m))
{
}

int MediumTransport::SendCommand(std::span<const std::uint8_t> cdb, std::span<const std::uint8_t>,
                                 std::span<std::uint8_t> dataIn)
{
    switch (cdb[0]) {
    case 0x00: {
        const bool ready = readyAsked_ < medium.readyAnswers.size() ? medium.readyAnswers[readyAsked_] : true;
        ++readyAsked_;
        if (ready)
            return device::kSendGood;
        std::array<std::uint8_t, 14> sense{0x70, 0, 0x02, 0, 0, 0, 0, 6, 0, 0, 0, 0, 0x3A, 0};
        storeSense(sense);
        return device::kSendCheckCondition;
    }
    case 0x51: {
        if (medium.discInfoFails)
            return device::kSendFailed;
        const bool blank = blankAsked_ < medium.blankAnswers.size() ? medium.blankAnswers[blankAsked_] : true;
        ++blankAsked_;
        std::fill(dataIn.begin(), dataIn.end(), std::uint8_t{0});
        dataIn[2] = blank ? 0x00 : 0x02;
        const std::int32_t end = medium.capacityFrames + 150;
        dataIn[21] = static_cast<std::uint8_t>(end / 4500);
        dataIn[22] = static_cast<std::uint8_t>(end / 75 % 60);
        dataIn[23] = static_cast<std::uint8_t>(end % 75);
        return device::kSendGood;
    }
    case 0x1B:
        if ((cdb[4] & 0x02) != 0) {
            ++ejects;
            if (failEjects > 0) {
                --failEjects;
                return device::kSendFailed;
            }
        }
        return device::kSendGood;
    default:
        return device::kSendGood;
    }
}

RecordingDriver::RecordingDriver(const base::TextLookup& texts, std::string name)
    : driver::CDRDriver(texts, std::move(name))
{
}

int RecordingDriver::GetSessionInfo(base::Notifier&, std::string& errorText, const base::ManualResetEvent& stop)
{
    std::lock_guard guard(mutex_);
    ++record_.sessionInfoCalls;
    if (stop.isSet())
        return 0;
    if (!sessionInfoError.empty()) {
        errorText = sessionInfoError;
        return 0;
    }
    return 1;
}

int RecordingDriver::StartDAO(base::Notifier&, std::string&, const base::ManualResetEvent& stop)
{
    std::lock_guard guard(mutex_);
    ++record_.startCalls;
    return stop.isSet() ? 0 : 1;
}

int RecordingDriver::WriteData(std::int32_t lba, const std::uint8_t* data, std::size_t byteCount,
                               const base::ManualResetEvent& stop)
{
    std::size_t index = 0;
    {
        std::lock_guard guard(mutex_);
        index = record_.writeFrames.size();
    }
    if (onWrite)
        onWrite(index);
    if (holdWritesFrom && index >= *holdWritesFrom)
        while (!stop.wait(std::chrono::milliseconds(100))) {
        }
    if (stop.isSet())
        return 0;
    std::lock_guard guard(mutex_);
    if (failWrite && *failWrite == index)
        return 0;
    if (lba != nextLba_)
        record_.addressesInOrder = false;
    nextLba_ = lba + static_cast<std::int32_t>(byteCount / 2352);
    record_.audio.insert(record_.audio.end(), data, data + byteCount);
    record_.writeFrames.push_back(byteCount / 2352);
    return 1;
}

int RecordingDriver::FinishDAO(base::Notifier&, std::string&, const base::ManualResetEvent& stop)
{
    std::lock_guard guard(mutex_);
    ++record_.finishCalls;
    return stop.isSet() ? 0 : 1;
}

WriteRecord RecordingDriver::record() const
{
    std::lock_guard guard(mutex_);
    return record_;
}

} // namespace burntest
