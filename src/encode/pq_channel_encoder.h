#pragma once
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "disc/cd_audio.h"
#include "disc/msf.h"
#include "encode/subcode_frame.h"

namespace encode {

// Generates the P and Q sub-channel of a raw write, block by block from the
// lead-in start through the lead-out, from a cue sheet and the medium's
// lead-in start. Sub-channel objects are made from the writer's prototype, so
// the output carries whichever form (16 or 96 bytes) the prototype has.
class PQChannelEncoder {
public:
    static constexpr int kSetUpFailed = 1;

    PQChannelEncoder();
    ~PQChannelEncoder();
    PQChannelEncoder(const PQChannelEncoder&) = delete;
    PQChannelEncoder& operator=(const PQChannelEncoder&) = delete;

    // Checks and takes a cue sheet (8-byte entries). discType is 0x00, 0x10 or
    // 0x20; leadInStart is the medium's lead-in start in absolute disc time.
    // Returns 0, or kSetUpFailed with the reason in diagnostic().
    int setCueSheet(const SubcodeFrame& prototype, std::uint8_t discType, std::span<const std::uint8_t> cueSheet,
                    disc::Msf leadInStart);

    // Encodes blockCount consecutive blocks from firstBlock (0 = track 1,
    // index 1): each output block is the 2,352 audio bytes followed by the
    // sub-channel. Returns the number of blocks encoded, which is smaller only
    // when audio or output is too short; 0 before a successful set-up and when
    // firstBlock is not the block after the last one encoded (the first call
    // starts at the lead-in start).
    std::size_t encode(std::int32_t firstBlock, std::span<const std::uint8_t> audio, std::size_t blockCount,
                       std::span<std::uint8_t> output);

    // 16 or 96 after a successful set-up, else 0.
    std::size_t subcodeLength() const;
    std::size_t blockSize() const { return disc::kFrameBytes + subcodeLength(); }
    // Why the last set-up failed (a trace text, not shown to the user).
    const std::string& diagnostic() const { return diagnostic_; }

private:
    struct CueEntry {
        std::uint8_t ctlAdr = 0, tno = 0, index = 0, dataForm = 0, scms = 0, min = 0, sec = 0, frame = 0;
        int adr() const { return ctlAdr & 0x0F; }
        int ctl() const { return ctlAdr >> 4; }
        std::int32_t time() const { return disc::Msf(min, sec, frame).lba(); }
    };
    static constexpr std::size_t kNone = static_cast<std::size_t>(-1);

    bool fail(const char* format, int entry = 0);
    bool checkCueSheet();
    void makeTocObjects();
    std::size_t nextPositionEntry(std::size_t after) const;
    std::size_t findIndex1(int track, std::size_t from) const;
    void loadIsrc(std::size_t first);
    void transition();
    bool pFlag() const;
    SubcodeFrame* chooseProgramObject(bool transitionBlock);
    const SubcodeFrame& encodeSubcode(std::int32_t address);

    bool ready_ = false;
    std::string diagnostic_;
    std::vector<CueEntry> entries_; // plus one zero entry
    std::size_t entryCount_ = 0;
    int discType_ = 0;
    int firstTrack_ = 0, lastTrack_ = 0;
    int firstTrackCtl_ = 0, lastTrackCtl_ = 0, leadOutCtl_ = 0;
    std::int32_t leadOutStart_ = 0; // absolute disc frames
    std::size_t current_ = 0;
    std::int32_t relative_ = 0;
    std::int32_t absolute_ = 0;
    std::int32_t nextTransition_ = 0;
    std::int32_t nextTrackStart_ = 0;
    std::vector<std::unique_ptr<SubcodeFrame>> tocObjects_;
    std::size_t tocCursor_ = 0;
    int tocRepeat_ = 0;
    std::unique_ptr<SubcodeFrame> catalog_;
    bool catalogActive_ = false, catalogPending_ = false;
    std::unique_ptr<SubcodeFrame> isrc_;
    bool isrcActive_ = false, isrcPending_ = false;
    std::unique_ptr<SubcodeFrame> position_;
};

} // namespace encode
