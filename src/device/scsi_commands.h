#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

// The command blocks of the transports' ready-made commands and of device
// identification, byte for byte.
namespace device {

using Cdb = std::vector<std::uint8_t>;

inline constexpr std::size_t kSenseLength = 14;
// READ TOC reply: 4-byte header and 100 descriptors of 8 bytes.
inline constexpr std::size_t kTocBufferLength = 804;
// Block length of CD audio in a MODE SELECT block descriptor.
inline constexpr std::size_t kCdAudioBlockLength = 2352;

// Reader types (the "CDRomType" setting).
inline constexpr int kReaderTypeCount = 12;

Cdb ejectCdb();                                    // START STOP UNIT, LoEj
Cdb stopUnitCdb();                                 // START STOP UNIT, all clear
Cdb playAudioCdb(std::uint32_t startLba, std::uint32_t endLba); // PLAY AUDIO(12)
Cdb readTocCdb(int msf);                           // READ TOC format 0, 804 bytes
Cdb inquiryCdb();                                  // INQUIRY, 100 bytes
Cdb modeSense10Cdb(std::uint8_t page, std::uint16_t allocationLength);

// The audio read command of a reader type: READ CD (Generic), READ(10)
// (Toshiba, IBM, DEC, Kodak, Ricoh, HP, Philips, YAMAHA), D4h (NEC) or D8h
// (Plextor, SONY). Byte 1 carries the LUN in bits 5-7; only the low 24 bits
// of the LBA are sent. A type outside 0-11 reads like Generic.
Cdb readCddaCdb(int cdRomType, int lun, std::uint32_t lba, std::uint32_t blockCount);

// READ(10) reads audio sectors only after a MODE SELECT block descriptor
// chose 2,352-byte blocks: whether a reader type reads with READ(10), and
// the MODE SELECT(10) parameter list (header and block descriptor) that
// chooses them.
bool readsWithRead10(int cdRomType);
Cdb modeSelect10Cdb(std::uint16_t parameterListLength);
std::vector<std::uint8_t> audioBlockLengthParameters();

} // namespace device
