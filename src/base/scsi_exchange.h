#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

// What crosses the bus for one SCSI command: the host's side of the exchange
// with a (virtual) device. Shared by the virtual drive, the bundled ASPI
// manager and the transports' test seams.
namespace base {

enum class DataDirection { None, In, Out };

inline constexpr std::uint8_t kStatusGood = 0x00;
inline constexpr std::uint8_t kStatusCheckCondition = 0x02;

struct ScsiResult {
    std::uint8_t status = kStatusGood;
    std::array<std::uint8_t, 18> sense{}; // fixed format (70h), valid when status is CHECK CONDITION
    std::size_t senseLength = 0;
    std::size_t transferred = 0; // bytes moved in the data phase

    std::uint8_t senseKey() const { return sense[2] & 0x0F; }
    std::uint8_t asc() const { return sense[12]; }
    std::uint8_t ascq() const { return sense[13]; }
};

// Anything that executes command blocks: the virtual drive, or a stand-in.
class ScsiTarget {
public:
    virtual ~ScsiTarget() = default;
    // buffer is read (Out) or filled (In) according to direction.
    virtual ScsiResult execute(std::span<const std::uint8_t> cdb, DataDirection direction,
                               std::span<std::uint8_t> buffer) = 0;
};

} // namespace base
