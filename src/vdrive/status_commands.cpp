// GET CONFIGURATION, GET EVENT STATUS NOTIFICATION, MECHANISM STATUS and
// READ BUFFER CAPACITY: what an MMC-3 host asks of a recorder before and
// while it writes.
#include <algorithm>

#include "base/byte_order.h"
#include "vdrive/drive_core.h"

namespace vdrive {

namespace {

constexpr std::uint16_t kProfileNone = 0x0000;
constexpr std::uint16_t kProfileCdRom = 0x0008;
constexpr std::uint16_t kProfileCdR = 0x0009;
constexpr std::uint16_t kProfileCdRw = 0x000A;

constexpr std::uint16_t kFeatureProfileList = 0x0000;
constexpr std::uint16_t kFeatureCore = 0x0001;
constexpr std::uint16_t kFeatureMorphing = 0x0002;
constexpr std::uint16_t kFeatureRemovableMedium = 0x0003;
constexpr std::uint16_t kFeatureCdRead = 0x001E;
constexpr std::uint16_t kFeatureCdMastering = 0x002E;
constexpr std::uint16_t kFeatureCdAudioPlay = 0x0103;
constexpr std::uint16_t kFeatureRealTimeStreaming = 0x0107;

// The media class bit is 1 << 4 = 0x10 in the event class fields.
constexpr std::uint8_t kMediaClass = 4;
constexpr std::uint8_t kMediaClassBit = 1u << kMediaClass;
// 99 * 3 * 8 + 64 = 2,440, sent as three big-endian bytes in the CD mastering feature.
constexpr std::uint32_t kMaxCueSheetBytes = 99 * 3 * 8 + 64;

struct Feature {
    std::uint16_t code;
    bool current;
    std::vector<std::uint8_t> data; // after the 4-byte feature header
};

} // namespace

std::uint16_t DriveCore::currentProfile() const
{
    // No medium gives no profile. A pressed disc, or a drive configured without a writer, gives
    // CD-ROM. Otherwise the medium kind picks CD-RW or CD-R.
    if (mediumAbsent())
        return kProfileNone;
    if (medium_.kind == MediumKind::PressedDisc || !config_.writer)
        return kProfileCdRom;
    return isRewritableKind(medium_.kind) ? kProfileCdRw : kProfileCdR;
}

base::ScsiResult DriveCore::getConfiguration(Cdb cdb, Buffer buffer)
{
    // Request type 0 returns every feature from the starting code up, 1 only current ones, and 2
    // only the starting code; 3 is refused.
    int requestType = cdb[1] & 0x03;
    std::uint16_t starting = static_cast<std::uint16_t>(base::getBe16(cdb, 2));
    if (requestType == 3)
        return refuse(sense::kInvalidFieldInCdb);
    std::uint16_t profile = currentProfile();
    bool present = profile != kProfileNone;
    // Mastering is current only on a writer with a blank medium present.
    bool writable = config_.writer && isBlank() && !mediumAbsent();

    std::vector<std::uint8_t> profiles;
    // Each profile descriptor is 4 bytes: the number in big-endian order, a current flag set only
    // on the profile in use, and a reserved zero.
    auto addProfile = [&](std::uint16_t number) {
        profiles.insert(profiles.end(), {static_cast<std::uint8_t>(number >> 8), static_cast<std::uint8_t>(number),
                                         static_cast<std::uint8_t>(number == profile ? 1 : 0), 0});
    };
    if (config_.writer) {
        addProfile(kProfileCdRw);
        addProfile(kProfileCdR);
    }
    addProfile(kProfileCdRom);

    std::uint8_t mastering = 0x40 | 0x04 | 0x02 | 0x01; // BUF, test write, CD-RW, R-W sub-channel
    if (config_.sessionAtOnce)
        mastering |= 0x20;
    if (config_.raw)
        mastering |= 0x08;
    std::vector<Feature> features = {
        {kFeatureProfileList, true, profiles},
        {kFeatureCore, true, {0, 0, 0, 1}},        // physical interface: SCSI
        {kFeatureMorphing, true, {0, 0, 0, 0}},    // media events are polled
        {kFeatureRemovableMedium, true, {0x29, 0, 0, 0}}, // tray, eject, lock
        {kFeatureCdRead, present, {0x01, 0, 0, 0}}, // CD-TEXT
        {kFeatureCdAudioPlay, present, {0, 0, 0, 2}},
    };
    if (config_.writer) {
        features.push_back({kFeatureCdMastering, writable,
                            {mastering, static_cast<std::uint8_t>(kMaxCueSheetBytes >> 16),
                             static_cast<std::uint8_t>(kMaxCueSheetBytes >> 8),
                             static_cast<std::uint8_t>(kMaxCueSheetBytes)}});
        features.push_back({kFeatureRealTimeStreaming, true, {0x18, 0, 0, 0}}); // SET CD SPEED, buffer capacity in blocks
    }
    // Sorting sends the descriptors in ascending code order, so mastering (0x002E) goes after CD
    // read (0x001E) and before audio play (0x0103).
    std::sort(features.begin(), features.end(), [](const Feature& a, const Feature& b) { return a.code < b.code; });

    std::vector<std::uint8_t> data(8, 0);
    base::putBe16(data, 6, profile);
    for (const auto& f : features) {
        if (f.code < starting || (requestType == 2 && f.code != starting) || (requestType == 1 && !f.current))
            continue;
        // The first four features are flagged persistent, and each feature's current bit comes
        // from its own flag.
        bool persistent = f.code == kFeatureProfileList || f.code == kFeatureCore || f.code == kFeatureMorphing
            || f.code == kFeatureRemovableMedium;
        data.insert(data.end(), {static_cast<std::uint8_t>(f.code >> 8), static_cast<std::uint8_t>(f.code),
                                 static_cast<std::uint8_t>((persistent ? 0x02 : 0x00) | (f.current ? 0x01 : 0x00)),
                                 static_cast<std::uint8_t>(f.data.size())});
        data.insert(data.end(), f.data.begin(), f.data.end());
    }
    // The data length counts the bytes after its own field. For example, a writer asked only for
    // the profile list gets 8 + 4 + 12 = 24 bytes with a length of 20.
    base::putBe32(data, 0, static_cast<std::uint32_t>(data.size() - 4));
    return replyData(data, base::getBe16(cdb, 7), buffer);
}

base::ScsiResult DriveCore::getEventStatusNotification(Cdb cdb, Buffer buffer)
{
    if (!(cdb[1] & 0x01))
        return refuse(sense::kInvalidFieldInCdb); // events are only polled
    std::vector<std::uint8_t> data(4, 0);
    data[3] = kMediaClassBit;
    // When the host does not ask for the media class, the reply is just the 4-byte header with the
    // 0x80 no-event flag and a length of 2.
    if (!(cdb[4] & kMediaClassBit)) {
        data[2] = 0x80; // no event of a requested class
        base::putBe16(data, 0, 2);
        return replyData(data, base::getBe16(cdb, 7), buffer);
    }
    data[2] = kMediaClass;
    // Bit 0 is set when the tray is open. Bit 1 (medium present) is set only when a medium is in
    // and the tray is closed.
    std::uint8_t status = (trayOpen_ ? 0x01 : 0x00) | (medium_.kind != MediumKind::None && !trayOpen_ ? 0x02 : 0x00);
    data.insert(data.end(), {static_cast<std::uint8_t>(mediaEvent_), status, 0, 0});
    // The event is cleared once reported, so only one poll sees each event.
    mediaEvent_ = MediaEvent::None;
    // The length excludes its own two bytes, so an 8-byte reply reports 6.
    base::putBe16(data, 0, static_cast<std::uint32_t>(data.size() - 2));
    return replyData(data, base::getBe16(cdb, 7), buffer);
}

base::ScsiResult DriveCore::mechanismStatus(Cdb cdb, Buffer buffer)
{
    std::array<std::uint8_t, 8> data{};
    bool writing = session_ != nullptr;
    data[1] = static_cast<std::uint8_t>((writing ? 0x60 : 0x00) | (trayOpen_ ? 0x10 : 0x00)); // active with host; door
    base::putBe24(data, 2, 0);
    // For MECHANISM STATUS the allocation length is at CDB bytes 8-9, not 7-8.
    return replyData(data, base::getBe16(cdb, 8), buffer);
}

base::ScsiResult DriveCore::readBufferCapacity(Cdb cdb, Buffer buffer)
{
    // With no pacer active, the buffer is reported at its configured size and entirely free.
    std::size_t size = pacer_ ? pacer_->bufferBytes() : config_.bufferBytes;
    std::size_t free = pacer_ ? pacer_->freeBytes() : size;
    std::array<std::uint8_t, 12> data{};
    base::putBe16(data, 0, 10);
    // In block mode only the free space is filled in, as whole audio blocks rounded down. The
    // total size field stays zero.
    if (cdb[1] & 0x01) { // in blocks
        data[3] = 0x01;
        base::putBe32(data, 8, static_cast<std::uint32_t>(free / kAudioBlockBytes));
    } else {
        base::putBe32(data, 4, static_cast<std::uint32_t>(size));
        base::putBe32(data, 8, static_cast<std::uint32_t>(free));
    }
    return replyData(data, base::getBe16(cdb, 7), buffer);
}

} // namespace vdrive
