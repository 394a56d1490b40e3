#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "disc/cd_audio.h"
#include "driver/cdr_driver.h"

namespace encode {
class PQChannelEncoder;
class SubcodeFrame;
}

namespace driver {

// The raw writer: the driver writes every block from the start of the
// lead-in to the end of the lead-out itself, each with sub-channel data that
// the PQ encoder generates. CD-TEXT is never written.
class RawDriver final : public CDRDriver {
public:
    explicit RawDriver(const base::TextLookup& texts);
    ~RawDriver() override;

    int FinishDAO(base::Notifier& notify, std::string& errorText, const base::ManualResetEvent& stop) override;
    // At most 25 frames per call (the size of the encode buffer).
    int WriteData(std::int32_t lba, const std::uint8_t* data, std::size_t byteCount,
                  const base::ManualResetEvent& stop) override;
    int StartDAO(base::Notifier& notify, std::string& errorText, const base::ManualResetEvent& stop) override;
    int GetSessionInfo(base::Notifier& notify, std::string& errorText, const base::ManualResetEvent& stop) override;

    // The data block type the recorder accepted (1, 3 or 2; 0 before), and the block size.
    int dataBlockType() const { return dataBlockType_; }
    std::size_t blockSize() const { return blockSize_; }

    // Data block types in the order they are tried.
    static constexpr std::uint8_t kDataBlockTypes[] = {1, 3, 2};

private:
    bool chooseSubchannelMode();
    // The lead-in and the pause before track 1 end at LBA -1. For a medium that
    // reports a real lead-in start (80:00:00 or later) this is that start; a
    // medium without one (00:00:00) gets its fixed lead-in just before the pause
    // instead of 100 minutes away from the program area.
    std::int32_t leadInFirstBlock() const { return -disc::kPregapFrames - session_.leadInLength; }
    // Writes blocks of silence from lba in groups of 25; afterGroup(n) follows
    // each group written. 0 on failure or stop.
    template <typename AfterGroup>
    int writeSilence(std::int32_t lba, std::int32_t blocks, const base::ManualResetEvent& stop,
                     AfterGroup afterGroup);

    std::unique_ptr<encode::PQChannelEncoder> encoder_;
    std::unique_ptr<encode::SubcodeFrame> prototype_;
    std::vector<std::uint8_t> encodeBuffer_;
    std::size_t blockSize_ = 0;
    int dataBlockType_ = 0;
};

} // namespace driver
