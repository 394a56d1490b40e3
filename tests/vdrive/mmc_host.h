#pragma once
// A test host for the virtual drive: command blocks, cue sheets, CD-TEXT packs
// and Q sub-channel built by hand from the MMC standard and the Red Book,
// independently of the program's own encoders.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "vdrive/virtual_drive.h"

namespace mmctest {

using Bytes = std::vector<std::uint8_t>;

// CRC-16, polynomial 1021h, initial 0, MSB first (table form).
std::uint16_t crc16(const std::uint8_t* data, std::size_t n);

struct Answer {
    base::ScsiResult result;
    Bytes data;
    bool good() const { return result.status == base::kStatusGood; }
    std::string sense() const; // "05/21/00", or "GOOD"
};

class Host {
public:
    // Any drive: the virtual drive's own API, or a path to it such as the ASPI manager.
    explicit Host(base::ScsiTarget& drive) : drive_(drive) {}
    Answer none(const Bytes& cdb);
    Answer in(const Bytes& cdb, std::size_t length);
    Answer out(const Bytes& cdb, const Bytes& data);

    // MODE SENSE page 05h, change write type / block type / test write / BUFE, MODE SELECT.
    Answer selectWriteMode(int writeType, int dataBlockType, bool testWrite = false, bool bufe = false);
    // MODE SELECT of a block descriptor alone: the block length of READ(10).
    Answer selectBlockLength(int length);
    Answer sendCueSheet(const Bytes& sheet);
    Answer write(int lba, int blocks, const Bytes& data);
    Answer synchronizeCache();
    Answer testUnitReady();

private:
    base::ScsiTarget& drive_;
};

// Command blocks.
Bytes cdbInquiry(int allocation);
Bytes cdbModeSense(int page, int allocation, int pageControl = 0);
Bytes cdbModeSelect(int length);
Bytes cdbWrite10(int lba, int blocks);
Bytes cdbSendCueSheet(int length);
Bytes cdbReadDiscInformation(int allocation);
Bytes cdbReadTrackInformation(int addressType, std::uint32_t address, int allocation);
Bytes cdbReadToc(bool msf, int startTrack, int allocation);
Bytes cdbReadCd(int lba, int blocks);
Bytes cdbReadCdMsf(int lba, int blocks);
Bytes cdbRead10(int lba, int blocks);
Bytes cdbReadNec(int lba, int blocks);
Bytes cdbReadPlextor(int lba, int blocks);
Bytes cdbPlayAudio12(int lba, int length);
Bytes cdbStartStop(bool loadEject, bool start);
Bytes cdbBlank(int type);
Bytes cdbSetCdSpeed(int writeKbps);

// One 8-byte cue sheet entry; times in absolute MSF (binary).
Bytes cueEntry(int ctlAdr, int tno, int index, int dataForm, int min, int sec, int frame);
// Lead-in, tracks (index 0 at 00:00:00 for track 1, pre-gaps of 150 frames for
// later tracks when wanted), lead-out. Lengths in frames.
Bytes simpleCueSheet(const std::vector<int>& trackFrames, bool cdText, bool pregaps = false);

// CD-TEXT: packs of TITLE (80h) and PERFORMER (81h) for the disc and its
// tracks plus three SIZE_INFO packs, each with its CRC.
std::vector<std::array<std::uint8_t, 18>> cdTextPacks(const std::string& albumTitle, const std::string& albumPerformer,
                                                      const std::vector<std::string>& trackTitles,
                                                      const std::vector<std::string>& trackPerformers);
// 96-byte R-W blocks holding the packs four at a time, round the list, so
// that the blocks make whole cycles.
std::vector<Bytes> rwBlocks(const std::vector<std::array<std::uint8_t, 18>>& packs);

// Audio whose bytes tell their LBA (for checking what lands where).
Bytes audioFor(int lba, int blocks);

// Raw writing: the Q channel (12 bytes with CRC) of every block of a disc.
struct RawDisc {
    int leadInStart;               // LBA
    std::vector<int> trackStarts;  // index 1 LBAs; track n+1's pre-gap = 150 frames before its start (n >= 1)
    int leadOut;                   // LBA
    bool pregaps = true;
};
std::array<std::uint8_t, 12> qFor(const RawDisc& disc, int lba);
// A raw block of audioFor(lba) + the sub-channel of Q in the 16-byte or 96-byte form.
Bytes rawBlock(const RawDisc& disc, int lba, bool pw96);
Bytes rawBlockWithQ(int lba, const std::array<std::uint8_t, 12>& q, bool pw96);

std::uint8_t bcd(int v);

} // namespace mmctest
