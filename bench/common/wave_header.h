#pragma once
#include <array>
#include <cstdint>

#include "audio/wave_writer.h"

// The 44-byte header of a 44,100 Hz, 16-bit stereo WAVE file holding
// dataBytes of samples, for the benchmarks' generated sources.
namespace bench {

inline std::array<std::uint8_t, 44> cdWaveHeader(std::uint32_t dataBytes)
{
    return audio::waveHeader(audio::WaveFormat{}, dataBytes);
}

} // namespace bench
