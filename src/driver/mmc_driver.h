#pragma once
#include <memory>

#include "driver/cdr_driver.h"

namespace disc {
class Toc;
}
namespace encode {
class CdTextPackBuilder;
}

namespace driver {

// The session-at-once writer: the recorder gets the whole layout in a cue
// sheet and generates lead-in, sub-channel and lead-out itself; the driver
// writes the CD-TEXT of the lead-in (when asked), the pause before track 1 and
// the audio.
class MmcDriver final : public CDRDriver {
public:
    explicit MmcDriver(const base::TextLookup& texts);
    ~MmcDriver() override;

    int FinishDAO(base::Notifier& notify, std::string& errorText, const base::ManualResetEvent& stop) override;
    // Sends the caller's buffer as it is: byteCount / 2,352 blocks at lba.
    int WriteData(std::int32_t lba, const std::uint8_t* data, std::size_t byteCount,
                  const base::ManualResetEvent& stop) override;
    int StartDAO(base::Notifier& notify, std::string& errorText, const base::ManualResetEvent& stop) override;
    int GetSessionInfo(base::Notifier& notify, std::string& errorText, const base::ManualResetEvent& stop) override;

    // The disc model and CD-TEXT encoder the last GetSessionInfo built (null before).
    const disc::Toc* toc() const { return toc_.get(); }
    const encode::CdTextPackBuilder* cdTextEncoder() const { return cdText_.get(); }

    // CD-TEXT lead-in commands: at most this many 96-byte blocks each.
    static constexpr std::size_t kLeadInBlocksPerWrite = 266;
    static constexpr std::size_t kPauseFramesPerWrite = 10;

private:
    int setWriteParameters();
    int sendCueSheet(const base::ManualResetEvent& stop);
    int writeCdTextLeadIn();
    int writePause(const base::ManualResetEvent& stop);
    bool buildToc(std::string& errorText);

    std::unique_ptr<disc::Toc> toc_;
    std::unique_ptr<encode::CdTextPackBuilder> cdText_;
};

} // namespace driver
