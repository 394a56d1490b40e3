#include "vdrive/write_pacer.h"

#include <algorithm>

namespace vdrive {

namespace {

constexpr double kBytesPerSecondAt1x = 176400.0;

// Rounded up, so that every wait lets some time pass.
DriveClock::Duration seconds(double s)
{
    return std::max(std::chrono::ceil<DriveClock::Duration>(std::chrono::duration<double>(s)), DriveClock::Duration(1));
}

} // namespace

WritePacer::WritePacer(int speedFactor, std::size_t bufferBytes, DriveClock& clock)
    : speed_(speedFactor), capacity_(static_cast<double>(bufferBytes)), clock_(clock), last_(clock.now())
{
}

double WritePacer::rate() const
{
    return speed_ * kBytesPerSecondAt1x;
}

void WritePacer::update()
{
    auto now = clock_.now();
    if (burning_)
        level_ -= std::chrono::duration<double>(now - last_).count() * rate();
    last_ = now;
}

void WritePacer::startLaser()
{
    burning_ = true;
    last_ = clock_.now();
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
        if (!burning_)
            startLaser(); // a full buffer starts the laser
        double excess = std::min(level_, level_ + incoming - capacity_);
        clock_.sleepFor(seconds(excess / rate()));
        update();
    }
    level_ = std::max(level_, 0.0) + incoming;
    if (!burning_ && level_ >= capacity_)
        startLaser();
    return Admit::Accepted;
}

void WritePacer::drain()
{
    if (speed_ <= 0)
        return;
    update();
    if (!burning_)
        startLaser();
    if (level_ > 0)
        clock_.sleepFor(seconds(level_ / rate()));
    level_ = 0;
    burning_ = false;
}

std::size_t WritePacer::freeBytes()
{
    if (speed_ <= 0)
        return bufferBytes();
    update();
    return static_cast<std::size_t>(std::clamp(capacity_ - level_, 0.0, capacity_));
}

} // namespace vdrive
