#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <span>
#include <vector>

#include "base/scsi_exchange.h"

namespace testsupport {

// A stand-in between a transport and a drive (the virtual drive) for import
// tests: READ CD of a block it is told to refuse ends in CHECK CONDITION
// 3/11/05 (unrecovered read error); a block it is told to corrupt comes back
// with bytes changed differently on each read, for a number of reads or
// always. Every READ CD is noted; onRead runs before each. Given CD-TEXT
// packs, it answers READ TOC format 5 with them, as a drive does from the
// disc's lead-in. Everything else goes to the drive unchanged.
class FaultyReader final : public base::ScsiTarget {
public:
    static constexpr int kAlways = -1;

    explicit FaultyReader(base::ScsiTarget& drive) : drive_(drive) {}

    void refuse(std::uint32_t lba) { refused_.push_back(lba); }
    // The next `reads` reads of the block come back corrupted (kAlways: every one).
    void corrupt(std::uint32_t lba, int reads) { corrupted_[lba] = reads; }
    // The 18-byte packs READ TOC format 5 returns.
    void serveCdText(std::vector<std::uint8_t> packs) { cdTextPacks_ = std::move(packs); }

    struct Read {
        std::uint32_t lba;
        std::uint32_t blocks;
        friend bool operator==(const Read&, const Read&) = default;
    };
    std::vector<Read> reads;
    std::function<void(const Read&)> onRead;

    base::ScsiResult execute(std::span<const std::uint8_t> cdb, base::DataDirection direction,
                             std::span<std::uint8_t> buffer) override;

private:
    base::ScsiResult readCd(std::span<const std::uint8_t> cdb, base::DataDirection direction,
                            std::span<std::uint8_t> buffer);
    base::ScsiResult cdText(std::span<std::uint8_t> buffer) const;

    base::ScsiTarget& drive_;
    std::vector<std::uint32_t> refused_;
    std::map<std::uint32_t, int> corrupted_;
    int corruptions_ = 0;
    std::vector<std::uint8_t> cdTextPacks_;
};

} // namespace testsupport
