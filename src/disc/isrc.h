#pragma once
#include <array>
#include <cstdint>

namespace disc {

// International Standard Recording Code of a track: country and owner codes
// as characters, year and serial number as digit values 0-9.
struct Isrc {
    std::array<char, 2> country{};
    std::array<char, 3> owner{};
    std::array<std::uint8_t, 2> year{};
    std::array<std::uint8_t, 5> serial{};

    friend bool operator==(const Isrc&, const Isrc&) = default;
};

} // namespace disc
