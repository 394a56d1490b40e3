#pragma once
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "device/scsi_transport.h"

namespace importtest {

using Bytes = std::vector<std::uint8_t>;

// One track of a hand-made disc: its number, control nibble and block address.
struct TrackSpec {
    int number;
    std::uint32_t lba;
    std::uint8_t control = 0;
};

// READ TOC format 0 responses for tracks followed by a lead-out at leadOutLba,
// written the way MMC lays them out (ADR 1).
Bytes tocResponse(const std::vector<TrackSpec>& tracks, std::uint32_t leadOutLba, bool msf);

// Block address of an MSF disc time (with its 150-frame lead-in offset).
constexpr std::uint32_t lbaOf(int m, int s, int f)
{
    return static_cast<std::uint32_t>(m * 4500 + s * 75 + f - 150);
}

// A reader whose answers the test gives: every CDB is kept and answered by the
// handler, which fills the data-in buffer and returns a SendCommand result.
class ScriptedReader final : public device::ScsiTransport {
public:
    using Handler = std::function<int(std::span<const std::uint8_t> cdb, std::span<std::uint8_t> dataIn)>;

    explicit ScriptedReader(Handler handler) : device::ScsiTransport({}, false), handler_(std::move(handler)) {}

    int SendCommand(std::span<const std::uint8_t> cdb, std::span<const std::uint8_t>,
                    std::span<std::uint8_t> dataIn) override
    {
        cdbs.emplace_back(cdb.begin(), cdb.end());
        return handler_(cdb, dataIn);
    }
    int Init(int, int) override { return 1; }
    int SelectDevice(int) override { return 1; }

    std::vector<Bytes> cdbs;

private:
    Handler handler_;
};

// A reader that answers READ TOC format 0 with these responses (LBA, MSF)
// and format 5 with cdText (refused when empty).
std::unique_ptr<ScriptedReader> readerWithDisc(Bytes lba, Bytes msf, Bytes cdText = {});

} // namespace importtest
