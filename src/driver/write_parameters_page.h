#pragma once
#include <array>
#include <cstdint>

// Mode page 05h (write parameters) as each writer sets it. The page is read
// from the recorder, changed in the bytes below and sent back.
namespace driver {

inline constexpr std::uint8_t kWriteParametersPage = 0x05;
// Room for the page as read (the recorders' page is 52 bytes or shorter).
inline constexpr std::size_t kWriteParametersBufferLength = 56;

using WriteParametersPage = std::array<std::uint8_t, kWriteParametersBufferLength>;

struct WriteParameterFlags {
    bool simulate = false;   // test write, laser off
    bool burnProof = false;  // buffer-underrun protection (BUFE)
};

// Session-at-once, data block type 0 (raw 2,352-byte audio), no multi-session.
void setSessionAtOnceParameters(WriteParametersPage& page, WriteParameterFlags flags);
// Raw write type with the data block type being tried (1, 2 or 3).
void setRawParameters(WriteParametersPage& page, WriteParameterFlags flags, std::uint8_t dataBlockType);

} // namespace driver
