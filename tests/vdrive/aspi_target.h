#pragma once
#include <filesystem>

#include "base/scsi_exchange.h"

namespace mmctest {

// A virtual drive reached through Sonatrix's ASPI manager library, as the
// program reaches it: SRBs with event notification, the sense taken from the
// request block. The manager presents the drives of the given vdrive.ini;
// this target is the one at host adapter 0, target `target`.
class AspiTarget final : public base::ScsiTarget {
public:
    AspiTarget(const std::filesystem::path& configuration, int target = 0);
    ~AspiTarget() override;
    AspiTarget(const AspiTarget&) = delete;
    AspiTarget& operator=(const AspiTarget&) = delete;

    base::ScsiResult execute(std::span<const std::uint8_t> cdb, base::DataDirection direction,
                             std::span<std::uint8_t> buffer) override;

private:
    int target_;
    int event_;
};

} // namespace mmctest
