#include "fake_recorder.h"

#include <algorithm>

#include "base/byte_order.h"

namespace drivertest {

std::int32_t SentCommand::lba() const { return static_cast<std::int32_t>(base::getBe32(cdb, 2)); }
std::uint16_t SentCommand::blocks() const { return base::getBe16(cdb, 7); }

std::vector<SentCommand> FakeRecorder::sentWithOpcode(std::uint8_t opcode) const
{
    std::vector<SentCommand> out;
    for (const auto& c : sent_)
        if (c.opcode() == opcode)
            out.push_back(c);
    return out;
}

int FakeRecorder::SendCommand(std::span<const std::uint8_t> cdb, std::span<const std::uint8_t> dataOut,
                              std::span<std::uint8_t> dataIn)
{
    SentCommand c;
    c.cdb.assign(cdb.begin(), cdb.end());
    if (keepData_)
        c.dataOut.assign(dataOut.begin(), dataOut.end());
    else
        c.dataOut.resize(dataOut.size());
    c.dataInLength = dataOut.empty() ? dataIn.size() : 0;
    sent_.push_back(c);
    Answer a = handler_ ? handler_(c, dataOut.empty() ? dataIn : std::span<std::uint8_t>()) : Answer::good();
    if (a.result == device::kSendCheckCondition) {
        std::array<std::uint8_t, 14> sense{};
        sense[0] = 0x70;
        sense[2] = a.key;
        sense[7] = 10;
        sense[12] = a.asc;
        sense[13] = a.ascq;
        storeSense(sense);
    }
    return a.result;
}

std::array<std::uint8_t, 34> discInformation(int discStatus, std::array<std::uint8_t, 3> leadInStart,
                                             std::array<std::uint8_t, 3> lastLeadOut)
{
    std::array<std::uint8_t, 34> info{};
    info[1] = 32;
    info[2] = static_cast<std::uint8_t>(discStatus);
    std::copy(leadInStart.begin(), leadInStart.end(), info.begin() + 17);
    std::copy(lastLeadOut.begin(), lastLeadOut.end(), info.begin() + 21);
    return info;
}

void writeParametersReply(std::span<std::uint8_t> dataIn, std::uint8_t byte2)
{
    std::fill(dataIn.begin(), dataIn.end(), std::uint8_t{0});
    const std::size_t pageLength = 52;
    base::putBe16(dataIn, 0, static_cast<std::uint32_t>(6 + pageLength));
    dataIn[8] = 0x85;  // PS + page 05h
    dataIn[9] = pageLength - 2;
    dataIn[10] = byte2;
    dataIn[11] = 0x04;
    dataIn[12] = 0x08;
    dataIn[16] = 0x20;
}

} // namespace drivertest
