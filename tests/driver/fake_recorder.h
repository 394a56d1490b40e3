#pragma once
#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "device/scsi_transport.h"
#include "support/virtual_pacer.h"

namespace drivertest {

// One command as the recorder received it.
struct SentCommand {
    std::vector<std::uint8_t> cdb;
    std::vector<std::uint8_t> dataOut;
    std::size_t dataInLength = 0;

    std::uint8_t opcode() const { return cdb.empty() ? 0 : cdb[0]; }
    std::int32_t lba() const;          // bytes 2-5, signed
    std::uint16_t blocks() const;      // bytes 7-8
};

// What the stand-in answers to one command.
struct Answer {
    int result = device::kSendGood;
    std::uint8_t key = 0, asc = 0, ascq = 0;

    static Answer good() { return {}; }
    static Answer failed() { return {device::kSendFailed}; }
    static Answer check(std::uint8_t key, std::uint8_t asc, std::uint8_t ascq)
    {
        return {device::kSendCheckCondition, key, asc, ascq};
    }
};

// A transport whose recorder is a function of the test: every command is
// recorded and answered by the handler (default: GOOD with zeroed data).
class FakeRecorder final : public device::ScsiTransport {
public:
    using Handler = std::function<Answer(const SentCommand&, std::span<std::uint8_t> dataIn)>;

    FakeRecorder() : device::ScsiTransport(device::TransportSettings{}, false) {}
    explicit FakeRecorder(Handler handler) : FakeRecorder() { handler_ = std::move(handler); }

    void setHandler(Handler handler) { handler_ = std::move(handler); }
    const std::vector<SentCommand>& sent() const { return sent_; }
    std::vector<SentCommand> sentWithOpcode(std::uint8_t opcode) const;
    void clear() { sent_.clear(); }
    // When false, data-out bytes are not kept (large writes).
    void keepData(bool keep) { keepData_ = keep; }

    int SendCommand(std::span<const std::uint8_t> cdb, std::span<const std::uint8_t> dataOut,
                    std::span<std::uint8_t> dataIn) override;
    int Init(int, int) override { return 1; }
    int SelectDevice(int) override { return 1; }

private:
    Handler handler_;
    std::vector<SentCommand> sent_;
    bool keepData_ = true;
};

// A READ DISC INFORMATION reply: disc status, lead-in start, last lead-out start.
std::array<std::uint8_t, 34> discInformation(int discStatus, std::array<std::uint8_t, 3> leadInStart,
                                             std::array<std::uint8_t, 3> lastLeadOut);
// A MODE SENSE(10) reply holding a write parameters page of 52 bytes.
void writeParametersReply(std::span<std::uint8_t> dataIn, std::uint8_t byte2 = 0);

} // namespace drivertest
