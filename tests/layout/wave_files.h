#pragma once
#include <cstdint>
#include <filesystem>
#include <string>

#include "base/byte_order.h"
#include "support/temp_dir.h"

namespace layout::testing {

// A minimal 16-bit PCM WAVE file with dataBytes of silence.
inline void writeWave(const std::filesystem::path& path, std::uint32_t dataBytes, std::uint16_t channels = 2,
                      std::uint32_t rate = 44100, std::uint16_t bits = 16)
{
    std::string bytes(44, '\0');
    auto span = std::span<std::uint8_t>(reinterpret_cast<std::uint8_t*>(bytes.data()), bytes.size());
    bytes.replace(0, 4, "RIFF");
    base::putLe32(span, 4, 36 + dataBytes);
    bytes.replace(8, 4, "WAVE");
    bytes.replace(12, 4, "fmt ");
    base::putLe32(span, 16, 16);
    base::putLe16(span, 20, 1);
    base::putLe16(span, 22, channels);
    base::putLe32(span, 24, rate);
    base::putLe32(span, 28, rate * channels * bits / 8);
    base::putLe16(span, 32, channels * bits / 8);
    base::putLe16(span, 34, bits);
    bytes.replace(36, 4, "data");
    base::putLe32(span, 40, dataBytes);
    bytes.append(dataBytes, '\0');
    testsupport::writeFile(path, bytes);
}

} // namespace layout::testing
