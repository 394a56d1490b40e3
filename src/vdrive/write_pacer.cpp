#include "vdrive/write_pacer.h"

#include <algorithm>
#include <thread>

namespace vdrive {

namespace {
constexpr double kBytesPerSecondAt1x = 176400.0;
}

WritePacer::WritePacer(int speedFactor, std::size_t bufferBytes)
    : speed_(speedFactor), capacity_(static_cast<double>(bufferBytes)), last_(Clock::now())
{
}

double WritePacer::rate() const
{
    return speed_ * kBytesPerSecondAt1x;
}

void WritePacer::update()
{
    auto now = Clock::now();
    if (burning_)
        level_ -= std::chrono::duration<double>(now - last_).count() * rate();
    last_ = now;
}

WritePacer::Admit WritePacer::admit(std::size_t bytes, bool underrunProtection)
{
    if (speed_ <= 0)
        return Admit::Accepted;
    update();
    if (burning_ && level_ < 0) {
        if (!underrunProtection)
            return Admit::Underrun;
        ++avoided_;
        burning_ = false; // the laser stops and resumes once the buffer is full again
        level_ = 0;
    }
    double incoming = static_cast<double>(bytes);
    while (level_ > 0 && level_ + incoming > capacity_) {
        if (!burning_) {
            burning_ = true; // a full buffer starts the laser
            last_ = Clock::now();
        }
        double excess = std::min(level_, level_ + incoming - capacity_);
        std::this_thread::sleep_for(std::chrono::duration<double>(excess / rate()));
        update();
    }
    if (level_ < 0)
        level_ = 0;
    level_ += incoming;
    if (!burning_ && level_ >= capacity_) {
        burning_ = true;
        last_ = Clock::now();
    }
    return Admit::Accepted;
}

void WritePacer::drain()
{
    if (speed_ <= 0)
        return;
    update();
    if (!burning_) {
        burning_ = true;
        last_ = Clock::now();
    }
    if (level_ > 0)
        std::this_thread::sleep_for(std::chrono::duration<double>(level_ / rate()));
    level_ = 0;
    burning_ = false;
}

} // namespace vdrive
