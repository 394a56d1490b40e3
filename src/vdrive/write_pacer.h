#pragma once
#include <cstddef>

#include "vdrive/drive_environment.h"

namespace vdrive {

// The drive's write buffer at an emulated speed: the host fills it, the
// laser empties it at speed x 176,400 bytes a second once it first ran full
// (or when the cache is flushed). A host that lets it run dry causes an
// underrun; with underrun protection the drive pauses until the buffer is
// full again. Speed 0 writes instantly and never underruns.
class WritePacer {
public:
    enum class Admit { Accepted, Underrun };

    WritePacer(int speedFactor, std::size_t bufferBytes, DriveClock& clock);

    // Takes the bytes of one write (as audio: 2,352 per block), waiting while
    // the buffer is full. Underrun when the buffer ran dry before this write
    // and protection is off; with protection the write is accepted and
    // underrunsAvoided() counts the pause.
    Admit admit(std::size_t bytes, bool underrunProtection);
    // Waits until everything taken has been written.
    void drain();

    // Room left in the buffer now.
    std::size_t freeBytes();
    std::size_t bufferBytes() const { return static_cast<std::size_t>(capacity_); }
    int underrunsAvoided() const { return avoided_; }
    int speedFactor() const { return speed_; }

private:
    void update();
    void startLaser();
    double rate() const;

    int speed_;
    double capacity_;
    DriveClock& clock_;
    double level_ = 0;
    bool burning_ = false;
    DriveClock::TimePoint last_;
    int avoided_ = 0;
};

} // namespace vdrive
