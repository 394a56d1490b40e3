// INQUIRY, TEST UNIT READY, REQUEST SENSE, START STOP UNIT, PREVENT ALLOW
// MEDIUM REMOVAL, MODE SENSE(10), MODE SELECT(10) and SET CD SPEED.
#include <algorithm>
#include <cmath>
#include <utility>

#include "base/byte_order.h"
#include "vdrive/drive_core.h"

namespace vdrive {

namespace {

// Page control values sit in the top two bits of MODE SENSE byte 2: current, changeable, default
// and saved. Saved is refused, and the others choose how each page builder fills the copy it
// returns.
constexpr std::uint8_t kErrorRecoveryPage = 0x01;
constexpr std::uint8_t kWriteParametersPage = 0x05;
constexpr std::uint8_t kCapabilitiesPage = 0x2A;
constexpr std::uint8_t kAllPages = 0x3F;
// MODE SENSE(10) and MODE SELECT(10) lists start with an 8-byte header. A block descriptor after
// it is either absent or 8 bytes long.
constexpr std::size_t kModeHeaderBytes = 8;
constexpr std::size_t kBlockDescriptorBytes = 8;
constexpr int kPageControlCurrent = 0;
constexpr int kPageControlChangeable = 1;
constexpr int kPageControlDefault = 2;
constexpr int kPageControlSaved = 3;

// Writes exactly width bytes starting at at. Longer text is cut and shorter text is padded with
// spaces, so revision "1.0" with width 4 becomes "1.0 ". The caller must make sure at + width fits
// in out.
void putPadded(std::span<std::uint8_t> out, std::size_t at, const std::string& text, std::size_t width)
{
    for (std::size_t i = 0; i < width; ++i)
        out[at + i] = i < text.size() ? static_cast<std::uint8_t>(text[i]) : ' ';
}

// Which bits of a page MODE SELECT may change: bytes 2 onward of the mask.
std::vector<std::uint8_t> changeableMask(std::uint8_t code, std::size_t size)
{
    // The mask starts at zero, so any byte not set below cannot change. Bytes 0-1 carry the code
    // and length, which makes the mask a well-formed page that MODE SENSE can return as the
    // changeable values. The capabilities page gets no bits at all.
    std::vector<std::uint8_t> mask(size, 0);
    mask[0] = code;
    mask[1] = static_cast<std::uint8_t>(size - 2);
    if (code == kWriteParametersPage) {
        // 0x5F is bits 0-4 and bit 6, which covers the write type nibble, Test Write and BUFE. Bit
        // 5 stays fixed. Bytes 14-15 together hold the audio pause length.
        mask[2] = 0x5F; // BUFE, Test Write, write type (LS_V is the drive's)
        mask[4] = 0x0F; // data block type
        mask[8] = 0xFF; // session format
        mask[14] = 0xFF; // audio pause length
        mask[15] = 0xFF;
    } else if (code == kErrorRecoveryPage) {
        mask[3] = 0xFF; // read retry count
    }
    return mask;
}

} // namespace

// For another LUN, only the 0x7F byte goes out, and the allocation length is taken from byte 4
// alone. Otherwise EVPD or a page code is refused, the additional length is 31, and the 16-bit
// allocation length comes from bytes 3-4.
base::ScsiResult DriveCore::inquiry(Cdb cdb, Buffer buffer)
{
    std::array<std::uint8_t, 36> data{};
    if (namesOtherLun(cdb)) {
        data[0] = 0x7F; // no logical unit here
        return replyData(data, cdb[4], buffer);
    }
    if ((cdb[1] & 0x01) || cdb[2] != 0)
        return refuse(sense::kInvalidFieldInCdb);
    data[0] = 0x05; // CD/DVD device
    data[1] = 0x80; // removable medium
    data[2] = 0x05; // SPC-3
    data[3] = 0x02; // response data format
    data[4] = static_cast<std::uint8_t>(data.size() - 5);
    putPadded(data, 8, config_.vendor, 8);
    putPadded(data, 16, config_.product, 16);
    putPadded(data, 32, config_.revision, 4);
    return replyData(data, base::getBe16(cdb, 3), buffer);
}

// Checks run in a fixed order. A one-shot pending fault comes first; it is taken out by exchange,
// so it is reported only once. Then the medium must be present. The blank-poll fault is kept after
// use only when it is set to Always.
base::ScsiResult DriveCore::testUnitReady()
{
    if (auto fault = std::exchange(nextTestUnitReady_, std::nullopt))
        return refuse(*fault);
    if (auto absent = mediumAbsent())
        return refuse(*absent);
    if (blankPollFault_) {
        Sense fault = blankPollFault_->sense;
        if (blankPollFault_->repeat == Repeat::Once)
            blankPollFault_.reset();
        return refuse(fault);
    }
    return goodResult();
}

// Reading the pending attention also clears it, so a second REQUEST SENSE answers NO SENSE. The
// sense bytes come from checkCondition and go out as data, with the allocation length taken from
// byte 4.
base::ScsiResult DriveCore::requestSense(Cdb cdb, Buffer buffer)
{
    // Every refusal went to the host with its status (autosense), so only a
    // pending UNIT ATTENTION is left to tell.
    Sense pending = attention_.value_or(sense::kNoSense);
    attention_.reset();
    base::ScsiResult reported = checkCondition(pending);
    return replyData(std::span(reported.sense.data(), reported.senseLength), cdb[4], buffer);
}

// Byte 4 bit 1 is LoEj and bit 0 is Start. Without LoEj, a start only checks that a medium is
// there and a stop changes nothing. Any power condition bit makes the command succeed with no
// change at all.
base::ScsiResult DriveCore::startStopUnit(Cdb cdb)
{
    bool loadEject = (cdb[4] & 0x02) != 0;
    bool start = (cdb[4] & 0x01) != 0;
    if ((cdb[4] & 0xF0) != 0)
        return goodResult(); // a power condition: nothing to change for a drive without a motor
    if (!loadEject) {
        if (start)
            if (auto absent = mediumAbsent())
                return refuse(*absent);
        return goodResult();
    }
    // An eject is refused while this process writes a session or while removal is prevented. An
    // image recorder swaps in a blank and keeps the tray closed.
    if (!start) {
        if (session_)
            return refuseWrite("START STOP UNIT", sense::kCommandSequenceError, "a session is being written");
        if (preventRemoval_)
            return refuse(sense::kMediumRemovalPrevented);
        if (config_.imageRecorder)
            swapInFreshBlank(); // no tray to leave open: the next blank is in at once
        else
            trayOpen_ = true;
        persist();
        return goodResult();
    }
    // A load acts only when the tray was open. A UNIT ATTENTION is raised only when there is a
    // disc in the tray, and the spin-up delay starts.
    if (trayOpen_) {
        trayOpen_ = false;
        if (medium_.kind != MediumKind::None)
            noteMediumChange(true);
        spinUp();
        persist();
    }
    return goodResult();
}

// Any nonzero value in bits 0-1 locks the tray, and zero unlocks it. The lock blocks the eject in
// startStopUnit and shows in capabilities byte 6.
base::ScsiResult DriveCore::preventAllowMediumRemoval(Cdb cdb)
{
    preventRemoval_ = (cdb[4] & 0x03) != 0;
    return goodResult();
}

// The default values rebuild what the constructor sets. Raw writing is the default only when raw
// is accepted, session-at-once is not, and some block type is allowed; the smallest type in the
// ordered set is used. For example, raw with {1, 2, 3} gives write type 3 and block type 1. Bytes
// 14-15 read as 150.
std::vector<std::uint8_t> DriveCore::writeParametersPage(int pageControl) const
{
    if (pageControl == kPageControlChangeable)
        return changeableMask(kWriteParametersPage, kWritePageBytes);
    std::vector<std::uint8_t> page(writePage_.begin(), writePage_.end());
    if (pageControl == kPageControlDefault) {
        bool rawOnly = config_.raw && !config_.sessionAtOnce && !config_.rawBlockTypes.empty();
        page[2] = rawOnly ? 0x03 : 0x02;
        page[3] = 0;
        page[4] = rawOnly ? static_cast<std::uint8_t>(*config_.rawBlockTypes.begin()) : 0x00;
        page[8] = 0;
        page[14] = 0;
        page[15] = 150;
    }
    return page;
}

// The current value holds whatever MODE SELECT last stored in byte 3. The default value always
// reports 4 retries.
std::vector<std::uint8_t> DriveCore::errorRecoveryPage(int pageControl) const
{
    if (pageControl == kPageControlChangeable)
        return changeableMask(kErrorRecoveryPage, kErrorRecoveryPageBytes);
    std::vector<std::uint8_t> page(errorRecoveryPage_.begin(), errorRecoveryPage_.end());
    if (pageControl == kPageControlDefault)
        page[3] = 4;
    return page;
}

// This page is built fresh on every call and has 22 bytes, because its length byte is 0x14. Speeds
// are factor × 176 kB/s, and an instant drive (speed 0) reports 1x; for example, speed 8 gives
// 1408. The buffer is given in KB and capped at 0xFFFF, so the 2 MiB default gives 2048.
std::vector<std::uint8_t> DriveCore::capabilitiesPage(int pageControl) const
{
    std::vector<std::uint8_t> page(0x14 + 2, 0);
    if (pageControl == kPageControlChangeable)
        return changeableMask(kCapabilitiesPage, page.size());
    page[0] = kCapabilitiesPage;
    page[1] = 0x14;
    page[2] = 0x03;                                  // reads CD-R and CD-RW
    page[3] = config_.writer ? 0x07 : 0x00;          // writes CD-R, CD-RW; test write
    page[4] = 0x01 | (config_.writer ? 0x80 : 0x00); // audio play; underrun-free recording; no multi-session
    page[5] = 0x03;                                  // CD-DA commands, stream accurate
    page[6] = 0x29 | (preventRemoval_ ? 0x02 : 0x00); // tray, eject, lock (and its state)
    int maxSpeed = std::max(config_.speed, 1);
    base::putBe16(page, 8, static_cast<std::uint32_t>(maxSpeed * 176));  // maximum read speed
    base::putBe16(page, 10, 2);                                          // volume levels
    base::putBe16(page, 12, static_cast<std::uint32_t>(std::min<std::size_t>(config_.bufferBytes / 1024, 0xFFFF)));
    base::putBe16(page, 14, static_cast<std::uint32_t>(maxSpeed * 176)); // current read speed
    if (config_.writer) {
        base::putBe16(page, 18, static_cast<std::uint32_t>(maxSpeed * 176));
        // The current write speed follows SET CD SPEED through effectiveSpeed, again with a floor
        // of 1x.
        base::putBe16(page, 20, static_cast<std::uint32_t>(std::max(effectiveSpeed(), 1) * 176));
    }
    return page;
}

// Code 0x3F gathers error recovery, then write parameters (writers only), then capabilities. An
// unknown code, or the write page asked of a non-writer, adds nothing and is refused.
base::ScsiResult DriveCore::modeSense(Cdb cdb, Buffer buffer)
{
    int pageControl = cdb[2] >> 6;
    std::uint8_t code = cdb[2] & 0x3F;
    if (pageControl == kPageControlSaved)
        return refuse(sense::kSavingNotSupported);
    if (cdb[3] != 0)
        return refuse(sense::kInvalidFieldInCdb); // no subpages
    std::vector<std::uint8_t> pages;
    bool known = false;
    auto add = [&](std::vector<std::uint8_t> page) {
        pages.insert(pages.end(), page.begin(), page.end());
        known = true;
    };
    if (code == kErrorRecoveryPage || code == kAllPages)
        add(errorRecoveryPage(pageControl));
    if ((code == kWriteParametersPage || code == kAllPages) && config_.writer)
        add(writeParametersPage(pageControl));
    if (code == kCapabilitiesPage || code == kAllPages)
        add(capabilitiesPage(pageControl));
    if (!known)
        return refuse(sense::kInvalidFieldInCdb);
    // The header's block descriptor length stays 0. The mode data length excludes its own two
    // bytes; for example, header plus the 52-byte write page and 12-byte error page gives 70.
    std::vector<std::uint8_t> data(kModeHeaderBytes, 0);
    data.insert(data.end(), pages.begin(), pages.end());
    base::putBe16(data, 0, static_cast<std::uint32_t>(data.size() - 2));
    return replyData(data, base::getBe16(cdb, 7), buffer);
}

base::ScsiResult DriveCore::modeSelect(Cdb cdb, base::DataDirection direction, Buffer buffer)
{
    // The parameter list length comes from bytes 7-8. Byte 1 holds PF (bit 4) and SP (bit 0).
    std::size_t length = base::getBe16(cdb, 7);
    auto refuseSelect = [this](Sense s, std::string reason) { return refuseWrite("MODE SELECT(10)", s, std::move(reason)); };
    if (!(cdb[1] & 0x10))
        return refuseSelect(sense::kInvalidFieldInCdb, "the PF bit must be set");
    if (cdb[1] & 0x01)
        return refuseSelect(sense::kInvalidFieldInCdb, "saving pages is not supported");
    if (session_)
        return refuseSelect(sense::kCommandSequenceError, "the parameters cannot change while a session is written");
    // A zero-length list carries no data, so it is accepted before the direction and size checks.
    if (length == 0)
        return goodResult();
    if (direction != base::DataDirection::Out || buffer.size() != length)
        return refuseSelect(sense::kInvalidFieldInCdb, "the transfer does not match the parameter list length");
    if (length < kModeHeaderBytes)
        return refuseSelect(sense::kParameterListLengthError, "the parameter list is shorter than its header");
    auto list = std::span<const std::uint8_t>(buffer.data(), length);
    // Bytes 6-7 of the header give the block descriptor length. Pages begin right after the
    // descriptor.
    std::size_t descriptors = base::getBe16(list, 6);
    if (descriptors != 0 && descriptors != kBlockDescriptorBytes)
        return refuseSelect(sense::kInvalidFieldInParameterList, "the block descriptor length must be 0 or 8");
    std::size_t at = kModeHeaderBytes + descriptors;
    if (at > length)
        return refuseSelect(sense::kParameterListLengthError, "the block descriptor is cut short");
    // Everything is checked before anything is changed.
    std::vector<std::span<const std::uint8_t>> pages;
    while (at < length) {
        // This guards both the page's own two-byte header and its declared length. For example, 3
        // bytes left with a length byte of 10 would need 12, so the list is refused.
        if (length - at < 2 || length - at < std::size_t(list[at + 1]) + 2)
            return refuseSelect(sense::kParameterListLengthError, "a mode page is cut short");
        pages.push_back(list.subspan(at, list[at + 1] + 2u));
        at += pages.back().size();
    }
    std::string reason;
    // A list without a descriptor keeps the current block length. A descriptor's length is read
    // from its bytes 5-7.
    int blockLength = blockLength_;
    if (descriptors != 0) {
        auto descriptor = list.subspan(kModeHeaderBytes, kBlockDescriptorBytes);
        blockLength = static_cast<int>(base::getBe24(descriptor, 5));
        if (blockLength != 2048 && blockLength != static_cast<int>(kAudioBlockBytes))
            return refuseSelect(sense::kInvalidFieldInParameterList,
                                "block length " + std::to_string(blockLength) + " is not 2048 or 2352");
    }
    // Every page is validated before any state changes, so a refused list leaves the block length
    // and all pages as they were.
    for (auto page : pages)
        if (auto problem = selectPage(page, reason))
            return refuseSelect(*problem, reason);
    blockLength_ = blockLength;
    for (auto page : pages) {
        std::uint8_t code = page[0] & 0x3F;
        if (code == kWriteParametersPage) {
            // selectPage has already proved that the sizes match and that the fixed bits are
            // equal, so copying whole bytes changes only the bits the mask allows. Capabilities
            // pages pass but store nothing.
            std::copy(page.begin() + 2, page.end(), writePage_.begin() + 2);
        } else if (code == kErrorRecoveryPage) {
            errorRecoveryPage_[3] = page[3];
        }
    }
    return goodResult();
}

// Checks one page of a MODE SELECT against the current page and the bits
// that may change.
std::optional<Sense> DriveCore::selectPage(std::span<const std::uint8_t> page, std::string& reason)
{
    // A page the drive does not offer leaves current empty. This includes the write page on a
    // drive that is not a writer.
    std::uint8_t code = page[0] & 0x3F;
    if (page[0] & 0xC0) {
        reason = "the PS and SPF bits of a page sent must be 0 (no subpages)";
        return sense::kInvalidFieldInParameterList;
    }
    std::vector<std::uint8_t> current;
    if (code == kWriteParametersPage && config_.writer)
        current = writeParametersPage(kPageControlCurrent);
    else if (code == kErrorRecoveryPage)
        current = errorRecoveryPage(kPageControlCurrent);
    else if (code == kCapabilitiesPage)
        current = capabilitiesPage(kPageControlCurrent);
    if (current.empty()) {
        reason = "mode page " + std::to_string(code) + " is not known";
        return sense::kInvalidFieldInParameterList;
    }
    // The reason gives the value expected in the page length byte. For the write page that is 50.
    if (page.size() != current.size()) {
        reason = "the length of mode page " + std::to_string(code) + " must be " + std::to_string(current.size() - 2);
        return sense::kInvalidFieldInParameterList;
    }
    auto mask = changeableMask(code, current.size());
    // XOR finds the bits that differ, and ~mask keeps only those that may not change. For example,
    // any value in byte 3 of the error recovery page passes, but a change in its byte 2 is
    // refused.
    for (std::size_t i = 2; i < page.size(); ++i)
        if (((page[i] ^ current[i]) & ~mask[i]) != 0) {
            reason = "byte " + std::to_string(i) + " of mode page " + std::to_string(code) + " cannot be changed";
            return sense::kInvalidFieldInParameterList;
        }
    if (code == kWriteParametersPage)
        return selectWriteParameters(page, reason);
    return std::nullopt;
}

// Only write type 2 (when session-at-once is configured, with block type 0) and type 3 (when raw
// is configured, with a block type from rawBlockTypes) pass. Every other type is refused,
// including any type whose option is off. The Test Write and BUFE bits are not checked.
std::optional<Sense> DriveCore::selectWriteParameters(std::span<const std::uint8_t> page, std::string& reason)
{
    int type = page[2] & 0x0F;
    int block = page[4] & 0x0F;
    if (type == 2 && config_.sessionAtOnce) {
        if (block != 0) {
            reason = "session-at-once audio needs data block type 0";
            return sense::kInvalidFieldInParameterList;
        }
    } else if (type == 3 && config_.raw) {
        if (!config_.rawBlockTypes.count(block)) {
            reason = "data block type " + std::to_string(block) + " is not accepted for raw writing";
            return sense::kInvalidFieldInParameterList;
        }
    } else {
        reason = "write type " + std::to_string(type) + " is not accepted";
        return sense::kInvalidFieldInParameterList;
    }
    if (page[8] != 0x00 && page[8] != 0x10 && page[8] != 0x20) {
        reason = "session format " + std::to_string(page[8]) + " is not valid";
        return sense::kInvalidFieldInParameterList;
    }
    return std::nullopt;
}

base::ScsiResult DriveCore::setCdSpeed(Cdb cdb)
{
    // Bytes 4-5 give the write speed in kB/s, where 0xFFFF means maximum and maps to factor 0.
    // Other values are rounded to the nearest multiple of 176.4, with at least 1; for example,
    // 1411 gives 8 and 100 gives 1. The read speed is ignored.
    std::uint32_t write = base::getBe16(cdb, 4);
    int factor = write == 0xFFFF ? 0 : std::max(1, static_cast<int>(std::lround(write / 176.4)));
    if (config_.faults.refusedSpeeds.count(factor))
        return refuseWrite("SET CD SPEED", sense::kInvalidFieldInCdb,
                           "write speed " + std::to_string(write) + " kB/s is refused");
    requestedSpeed_ = factor;
    return goodResult();
}

// When the drive is configured as instant, the speed stays instant whatever is asked. With no
// request, or a request for maximum, the configured speed is used; otherwise the lower of the two
// wins. For example, configured 16 with request 8 gives 8, and with request 24 gives 16.
int DriveCore::effectiveSpeed() const
{
    if (config_.speed <= 0)
        return 0;
    if (requestedSpeed_ <= 0)
        return config_.speed;
    return std::min(requestedSpeed_, config_.speed);
}

} // namespace vdrive
