// INQUIRY, TEST UNIT READY, REQUEST SENSE, START STOP UNIT, MODE SENSE(10),
// MODE SELECT(10) and SET CD SPEED.
#include <algorithm>
#include <cmath>

#include "base/byte_order.h"
#include "vdrive/drive_core.h"

namespace vdrive {

namespace {

constexpr std::uint8_t kWriteParametersPage = 0x05;
constexpr std::uint8_t kCapabilitiesPage = 0x2A;
constexpr std::uint8_t kAllPages = 0x3F;
constexpr std::size_t kModeHeaderBytes = 8;

void putPadded(std::span<std::uint8_t> out, std::size_t at, const std::string& text, std::size_t width)
{
    for (std::size_t i = 0; i < width; ++i)
        out[at + i] = i < text.size() ? static_cast<std::uint8_t>(text[i]) : ' ';
}

base::ScsiResult copyOut(std::span<const std::uint8_t> data, std::size_t allocation, std::span<std::uint8_t> buffer)
{
    std::size_t n = std::min({data.size(), allocation, buffer.size()});
    std::copy_n(data.begin(), n, buffer.begin());
    return goodResult(n);
}

} // namespace

base::ScsiResult DriveCore::inquiry(Cdb cdb, Buffer buffer)
{
    if ((cdb[1] & 0x01) || cdb[2] != 0)
        return refuse(sense::kInvalidFieldInCdb);
    std::array<std::uint8_t, 36> data{};
    data[0] = 0x05; // CD/DVD device
    data[1] = 0x80; // removable medium
    data[2] = 0x00;
    data[3] = 0x02; // response data format
    data[4] = static_cast<std::uint8_t>(data.size() - 5);
    putPadded(data, 8, config_.vendor, 8);
    putPadded(data, 16, config_.product, 16);
    putPadded(data, 32, config_.revision, 4);
    return copyOut(data, base::getBe16(cdb, 3), buffer);
}

base::ScsiResult DriveCore::testUnitReady()
{
    if (auto absent = mediumAbsent())
        return refuse(*absent);
    return goodResult();
}

base::ScsiResult DriveCore::requestSense(Cdb cdb, Buffer buffer)
{
    base::ScsiResult reported = checkCondition(lastSense_);
    lastSense_ = sense::kNoSense;
    return copyOut(std::span(reported.sense.data(), reported.senseLength), cdb[4], buffer);
}

base::ScsiResult DriveCore::startStopUnit(Cdb cdb)
{
    bool loadEject = (cdb[4] & 0x02) != 0;
    bool start = (cdb[4] & 0x01) != 0;
    if (!loadEject) {
        if (start)
            if (auto absent = mediumAbsent())
                return refuse(*absent);
        return goodResult();
    }
    if (!start) {
        if (report_)
            abandonSession("the tray was opened");
        if (!config_.imageRecorder)
            trayOpen_ = true; // an image recorder hands out the next blank at once
        persist();
        return goodResult();
    }
    if (trayOpen_) {
        trayOpen_ = false;
        unitAttention_ = medium_.kind != MediumKind::None;
        persist();
    }
    return goodResult();
}

std::vector<std::uint8_t> DriveCore::writeParametersPage(int pageControl) const
{
    std::vector<std::uint8_t> page(writePage_.begin(), writePage_.end());
    if (pageControl == 1) { // changeable bits
        std::fill(page.begin() + 2, page.end(), 0);
        page[2] = 0x5F;
        page[3] = 0xFF;
        page[4] = 0x0F;
        page[8] = 0xFF;
        page[14] = 0xFF;
        page[15] = 0xFF;
    } else if (pageControl == 2) { // defaults
        bool rawOnly = config_.raw && !config_.sessionAtOnce && !config_.rawBlockTypes.empty();
        page[2] = rawOnly ? 0x03 : 0x02;
        page[3] = 0;
        page[4] = rawOnly ? static_cast<std::uint8_t>(*config_.rawBlockTypes.begin()) : 0x00;
        page[8] = 0;
    }
    return page;
}

std::vector<std::uint8_t> DriveCore::capabilitiesPage() const
{
    std::vector<std::uint8_t> page(0x14 + 2, 0);
    page[0] = kCapabilitiesPage;
    page[1] = 0x14;
    page[2] = 0x03;                            // reads CD-R and CD-RW
    page[3] = config_.writer ? 0x03 : 0x00;    // writes CD-R, CD-RW
    page[4] = 0x01 | (config_.writer ? 0x80 : 0x00); // audio play; underrun-free recording
    page[5] = 0x03;                            // CD-DA commands, stream accurate
    page[6] = 0x29;                            // tray loading, eject, lock not supported
    int maxSpeed = std::max(config_.speed, 1);
    base::putBe16(page, 8, static_cast<std::uint32_t>(maxSpeed * 176));  // maximum read speed
    base::putBe16(page, 10, 2);                // volume levels
    base::putBe16(page, 12, 256);              // buffer size in KB
    base::putBe16(page, 14, static_cast<std::uint32_t>(maxSpeed * 176)); // current read speed
    if (config_.writer) {
        base::putBe16(page, 18, static_cast<std::uint32_t>(maxSpeed * 176));
        base::putBe16(page, 20, static_cast<std::uint32_t>(std::max(effectiveSpeed(), 1) * 176));
    }
    return page;
}

base::ScsiResult DriveCore::modeSense(Cdb cdb, Buffer buffer)
{
    int pageControl = cdb[2] >> 6;
    std::uint8_t code = cdb[2] & 0x3F;
    if (pageControl == 3)
        return refuse(sense::kSavingNotSupported);
    std::vector<std::uint8_t> pages;
    bool known = false;
    if ((code == kWriteParametersPage || code == kAllPages) && config_.writer) {
        auto page = writeParametersPage(pageControl);
        pages.insert(pages.end(), page.begin(), page.end());
        known = true;
    }
    if (code == kCapabilitiesPage || code == kAllPages) {
        auto page = capabilitiesPage();
        if (pageControl == 1)
            std::fill(page.begin() + 2, page.end(), 0);
        pages.insert(pages.end(), page.begin(), page.end());
        known = true;
    }
    if (!known)
        return refuse(sense::kInvalidFieldInCdb);
    std::vector<std::uint8_t> data(kModeHeaderBytes, 0);
    data.insert(data.end(), pages.begin(), pages.end());
    base::putBe16(data, 0, static_cast<std::uint32_t>(data.size() - 2));
    return copyOut(data, base::getBe16(cdb, 7), buffer);
}

base::ScsiResult DriveCore::modeSelect(Cdb cdb, base::DataDirection direction, Buffer buffer)
{
    std::size_t length = base::getBe16(cdb, 7);
    auto refuseSelect = [this](Sense s, std::string reason) { return refuseWrite("MODE SELECT(10)", s, std::move(reason)); };
    if (!(cdb[1] & 0x10))
        return refuseSelect(sense::kInvalidFieldInCdb, "the PF bit must be set");
    if (cdb[1] & 0x01)
        return refuseSelect(sense::kInvalidFieldInCdb, "saving pages is not supported");
    if (length == 0)
        return goodResult();
    if (direction != base::DataDirection::Out || buffer.size() < length || length < kModeHeaderBytes)
        return refuseSelect(sense::kParameterListLengthError, "the parameter list is shorter than its header");
    auto list = std::span<const std::uint8_t>(buffer.data(), length);
    std::size_t descriptors = base::getBe16(list, 6);
    if (descriptors != 0 && descriptors != 8)
        return refuseSelect(sense::kInvalidFieldInParameterList, "the block descriptor length must be 0 or 8");
    std::size_t at = kModeHeaderBytes + descriptors;
    if (at > length)
        return refuseSelect(sense::kParameterListLengthError, "the block descriptor is cut short");
    while (at < length) {
        if (length - at < 2 || length - at < std::size_t(list[at + 1]) + 2)
            return refuseSelect(sense::kParameterListLengthError, "a mode page is cut short");
        auto page = list.subspan(at, list[at + 1] + 2);
        std::uint8_t code = page[0] & 0x3F;
        if (code != kWriteParametersPage || !config_.writer)
            return refuseSelect(sense::kInvalidFieldInParameterList,
                                "mode page " + std::to_string(code) + " cannot be changed");
        std::string reason;
        if (auto problem = selectWriteParameters(page, reason))
            return refuseSelect(*problem, reason);
        at += page.size();
    }
    return goodResult();
}

std::optional<Sense> DriveCore::selectWriteParameters(std::span<const std::uint8_t> page, std::string& reason)
{
    if (page[1] != writePage_[1]) {
        reason = "the write parameters page length must be 32h";
        return sense::kInvalidFieldInParameterList;
    }
    if (session_ && sessionHasData()) {
        reason = "the write parameters cannot change during a session";
        return sense::kCommandSequenceError;
    }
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
    std::copy(page.begin(), page.end(), writePage_.begin());
    writePage_[0] = kWriteParametersPage;
    writePage_[2] &= 0x5F; // LS_V is the drive's to report
    if (session_)
        abandonSession("the write parameters were changed");
    return std::nullopt;
}

base::ScsiResult DriveCore::setCdSpeed(Cdb cdb)
{
    std::uint32_t write = base::getBe16(cdb, 4);
    int factor = write == 0xFFFF ? 0 : std::max(1, static_cast<int>(std::lround(write / 176.4)));
    if (config_.faults.refusedSpeeds.count(factor))
        return refuseWrite("SET CD SPEED", sense::kInvalidFieldInCdb,
                           "write speed " + std::to_string(write) + " kB/s is refused");
    requestedSpeed_ = factor;
    return goodResult();
}

int DriveCore::effectiveSpeed() const
{
    if (config_.speed <= 0)
        return 0;
    if (requestedSpeed_ <= 0)
        return config_.speed;
    return std::min(requestedSpeed_, config_.speed);
}

} // namespace vdrive
