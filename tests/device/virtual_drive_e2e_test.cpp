// Both transports driving the virtual drive: the pass-through transport
// through its port seam, the ASPI transport through Sonatrix's own ASPI
// manager library configured with a vdrive.ini.
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <chrono>
#include <thread>
#include <memory>
#include <string>
#include <vector>

#include "base/prompter.h"
#include "base/text_lookup.h"
#include "device/aspi_transport.h"
#include "device/dynamic_library.h"
#include "device/pass_through_transport.h"
#include "support/scsi_target_port.h"
#include "support/temp_dir.h"
#include "vdrive/virtual_drive.h"
#include "disc/cd_audio.h"

namespace {

constexpr std::size_t kBlock = disc::kFrameBytes;
constexpr int kTrack1Blocks = 900;  // 12 s
constexpr int kTrack2Blocks = 1125; // 15 s

std::uint8_t patternByte(std::size_t offset)
{
    return static_cast<std::uint8_t>((offset * 7 + offset / kBlock * 13) & 0xFF);
}

// A two-track pressed disc: track 2 starts at 00:12:00 of the file, with a
// 2-second pause before it.
struct DiscImage {
    explicit DiscImage(const testsupport::TempDir& dir) : cue(dir / "album.cue"), bin(dir / "album.bin")
    {
        bytes.resize((kTrack1Blocks + kTrack2Blocks) * kBlock);
        for (std::size_t i = 0; i < bytes.size(); ++i)
            bytes[i] = patternByte(i);
        testsupport::writeFile(bin, std::string(bytes.begin(), bytes.end()));
        testsupport::writeFile(cue, "FILE \"album.bin\" BINARY\n"
                                    "  TRACK 01 AUDIO\n"
                                    "    INDEX 01 00:00:00\n"
                                    "  TRACK 02 AUDIO\n"
                                    "    INDEX 00 00:10:00\n"
                                    "    INDEX 01 00:12:00\n");
    }
    std::filesystem::path cue;
    std::filesystem::path bin;
    std::vector<std::uint8_t> bytes;
};

std::uint32_t be32(const std::uint8_t* p)
{
    return static_cast<std::uint32_t>(p[0]) << 24 | static_cast<std::uint32_t>(p[1]) << 16
        | static_cast<std::uint32_t>(p[2]) << 8 | p[3];
}

// The checks every transport must pass on the loaded disc.
void expectReadsTheDisc(device::ScsiTransport& transport, const DiscImage& disc)
{
    std::array<std::uint8_t, device::kTocBufferLength> lba{};
    std::array<std::uint8_t, device::kTocBufferLength> msf{};
    ASSERT_EQ(transport.ReadToc(0, lba), 1);
    ASSERT_EQ(transport.ReadToc(1, msf), 1);
    EXPECT_EQ(lba[2], 1);
    EXPECT_EQ(lba[3], 2);
    EXPECT_EQ(lba[4 + 2], 1);
    EXPECT_EQ(be32(&lba[4 + 4]), 0u);
    EXPECT_EQ(lba[12 + 2], 2);
    EXPECT_EQ(be32(&lba[12 + 4]), 900u);
    EXPECT_EQ(lba[20 + 2], 0xAA);
    EXPECT_EQ(be32(&lba[20 + 4]), 2025u);
    // 900 + 150 frames = 00:14:00.
    EXPECT_EQ(msf[12 + 5], 0);
    EXPECT_EQ(msf[12 + 6], 14);
    EXPECT_EQ(msf[12 + 7], 0);

    for (int type : {0, 1, 3, 9}) {
        transport.setCdRomType(type);
        std::vector<std::uint8_t> audio(4 * kBlock, 0);
        ASSERT_EQ(transport.ReadCdda({900, 4, audio}), 1) << "reader type " << type;
        EXPECT_TRUE(std::equal(audio.begin(), audio.end(), disc.bytes.begin() + 900 * kBlock))
            << "reader type " << type;
    }
    transport.setCdRomType(0);
}

class VirtualDriveTransports : public testing::Test {
protected:
    VirtualDriveTransports() : disc(dir) {}

    vdrive::VirtualDriveConfig config()
    {
        vdrive::VirtualDriveConfig c;
        c.name = "E2E Recorder";
        c.imageFolder = dir.path() / "images";
        c.persistState = false;
        c.medium.kind = vdrive::MediumKind::PressedDisc;
        c.medium.image = disc.cue;
        return c;
    }

    testsupport::TempDir dir;
    DiscImage disc;
    base::ScriptedPrompter prompter{{}, base::Answer::Ok};
    base::TextLookup texts;
};

TEST_F(VirtualDriveTransports, PassThroughIdentifiesReadsEjectsAndLoads)
{
    vdrive::VirtualDrive drive(config());
    auto port = std::make_unique<testsupport::ScsiTargetPort>();
    port->addDrive("/dev/sr0", drive, {0, 0, 1, 0});
    device::PassThroughTransport transport({}, std::move(port));
    ASSERT_EQ(transport.Init(0, 0), 1);
    ASSERT_EQ(transport.devices().size(), 1u);
    const auto& entry = transport.devices()[0];
    EXPECT_EQ(entry.vendor, "SONATRIX");
    EXPECT_EQ(entry.product, "VIRTUAL CD-RW   ");
    EXPECT_EQ(entry.revision, "1.0 ");
    EXPECT_EQ(entry.writer, 1);
    EXPECT_EQ(transport.writers().size(), 1u);

    expectReadsTheDisc(transport, disc);

    EXPECT_EQ(transport.Eject(), 1);
    EXPECT_TRUE(drive.status().trayOpen);
    std::array<std::uint8_t, device::kTocBufferLength> toc{};
    EXPECT_EQ(transport.ReadToc(0, toc), 0); // nothing to read with the tray open
    const std::array<std::uint8_t, 6> load{0x1B, 0, 0, 0, 0x03, 0};
    EXPECT_EQ(transport.SendCommand(load, {}, {}), device::kSendGood);
    EXPECT_FALSE(drive.status().trayOpen);
    EXPECT_EQ(transport.ReadToc(0, toc), 1);
}

TEST_F(VirtualDriveTransports, AspiManagerPresentsTheConfiguredDrives)
{
    testsupport::writeFile(dir / "vdrive.ini", "[Reader]\n"
                                               "vendor = PIONEER\n"
                                               "product = DVD-ROM DVD-120\n"
                                               "writer = no\n"
                                               "medium = image\n"
                                               "image = " + disc.cue.string() + "\n"
                                               "state = no\n"
                                               "\n"
                                               "[Recorder]\n"
                                               "medium = cd-r\n"
                                               "state = no\n");
    device::TransportSettings settings;
    settings.aspiLibrary = SONATRIX_ASPI_LIBRARY;
    settings.virtualDriveConfiguration = dir / "vdrive.ini";
    device::AspiTransport transport(settings, prompter, texts);
    ASSERT_EQ(transport.Init(0, 0), 1);
    EXPECT_TRUE(prompter.asked().empty());
    ASSERT_EQ(transport.devices().size(), 2u);
    EXPECT_EQ(transport.devices()[0].vendor, "PIONEER ");
    EXPECT_EQ(transport.devices()[0].product, "DVD-ROM DVD-120 ");
    EXPECT_EQ(transport.devices()[0].writer, 0);
    EXPECT_EQ(device::addressText(transport.devices()[0]), "(0:0:0)");
    EXPECT_EQ(device::addressText(transport.devices()[1]), "(0:1:0)");
    ASSERT_EQ(transport.writers().size(), 1u);
    EXPECT_EQ(transport.writers()[0].product, "VIRTUAL CD-RW   ");
    // The lists keep the fields' padding; a vendor that fills its 8 characters gets a blank after it.
    EXPECT_EQ(device::deviceListText(transport.devices()[0]), "PIONEER DVD-ROM DVD-120 (0:0:0)");
    EXPECT_EQ(device::deviceListText(transport.writers()[0]), "SONATRIX VIRTUAL CD-RW   (0:1:0)");

    expectReadsTheDisc(transport, disc);

    // A CHECK CONDITION comes back with its sense: the blank CD-R has no TOC.
    ASSERT_EQ(transport.SelectDevice(1), 1);
    std::array<std::uint8_t, device::kTocBufferLength> toc{};
    EXPECT_EQ(transport.ReadToc(0, toc), 0);
    EXPECT_EQ(transport.SendCommand(device::readTocCdb(0), {}, toc), device::kSendCheckCondition);
    std::array<std::uint8_t, device::kSenseLength> sense{};
    transport.GetSense(sense);
    EXPECT_EQ(sense[0] & 0x7F, 0x70);
    EXPECT_NE(sense[2] & 0x0F, 0);

    ASSERT_EQ(transport.SelectDevice(0), 1);
    EXPECT_EQ(transport.Eject(), 1);
    EXPECT_EQ(transport.ReadToc(0, toc), 0);
    const std::array<std::uint8_t, 6> load{0x1B, 0, 0, 0, 0x03, 0};
    EXPECT_EQ(transport.SendCommand(load, {}, {}), device::kSendGood);
    // The first command after loading learns of the medium change.
    const std::array<std::uint8_t, 6> testUnitReady{};
    EXPECT_EQ(transport.SendCommand(testUnitReady, {}, {}), device::kSendCheckCondition);
    transport.GetSense(sense);
    EXPECT_EQ(sense[2] & 0x0F, 0x06);
    EXPECT_EQ(transport.ReadToc(0, toc), 1);
}

TEST_F(VirtualDriveTransports, AspiManagerWithoutUsableDrives)
{
    // No drives: no adapters. A configuration the drive refuses: a failed list.
    const std::pair<std::string, int> cases[] = {{"; no drives\n", 142}, {"[Recorder]\nmedium = floppy\n", 141}};
    for (const auto& [text, message] : cases) {
        base::ScriptedPrompter notices{{}, base::Answer::Ok};
        testsupport::writeFile(dir / "vdrive.ini", text);
        device::TransportSettings settings;
        settings.aspiLibrary = SONATRIX_ASPI_LIBRARY;
        settings.virtualDriveConfiguration = dir / "vdrive.ini";
        device::AspiTransport transport(settings, notices, texts);
        EXPECT_EQ(transport.Init(0, 1), 0);
        ASSERT_EQ(notices.asked().size(), 1u);
        EXPECT_EQ(notices.asked()[0].text, texts.text(message));
    }
}

} // namespace

namespace {

// The manager's own answers to request blocks, sent directly.
TEST_F(VirtualDriveTransports, AspiManagerAnswersRequestBlocks)
{
    testsupport::writeFile(dir / "vdrive.ini", "[Recorder]\nmedium = cd-r\nstate = no\n");
    device::DynamicLibrary library;
    ASSERT_TRUE(library.load(SONATRIX_ASPI_LIBRARY));
    auto configure = reinterpret_cast<aspi::ConfigureFunction>(library.symbol(aspi::kConfigureName));
    auto info = reinterpret_cast<aspi::GetASPI32SupportInfoFunction>(library.symbol(aspi::kGetSupportInfoName));
    auto send = reinterpret_cast<aspi::SendASPI32CommandFunction>(library.symbol(aspi::kSendCommandName));
    ASSERT_TRUE(configure && info && send);
    configure((dir / "vdrive.ini").c_str());
    EXPECT_EQ(info(), 0x0101u); // SS_COMP, one adapter

    aspi::SRB_HAInquiry adapter{};
    adapter.SRB_Cmd = aspi::SC_HA_INQUIRY;
    EXPECT_EQ(send(&adapter), aspi::SS_COMP);
    EXPECT_EQ(adapter.HA_Count, 1);
    EXPECT_EQ(adapter.HA_Unique[3], 8);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(adapter.HA_ManagerId), 14), "ASPI for WIN32");
    adapter.SRB_HaId = 1;
    EXPECT_EQ(send(&adapter), aspi::SS_INVALID_HA);

    aspi::SRB_GDEVBlock type{};
    type.SRB_Cmd = aspi::SC_GET_DEV_TYPE;
    EXPECT_EQ(send(&type), aspi::SS_COMP);
    EXPECT_EQ(type.SRB_DeviceType, aspi::DTYPE_CDROM);
    type.SRB_Target = 1;
    EXPECT_EQ(send(&type), aspi::SS_NO_DEVICE);

    aspi::SRB_ExecSCSICmd exec{};
    exec.SRB_Cmd = aspi::SC_EXEC_SCSI_CMD;
    exec.SRB_Target = 3;
    exec.SRB_CDBLen = 6;
    EXPECT_EQ(send(&exec), aspi::SS_NO_DEVICE);
    EXPECT_EQ(exec.SRB_Status, aspi::SS_NO_DEVICE);

    // Completion by call-back: INQUIRY through SRB_POSTING.
    static std::atomic<int> posted{0};
    std::array<std::uint8_t, 36> inquiry{};
    exec = {};
    exec.SRB_Cmd = aspi::SC_EXEC_SCSI_CMD;
    exec.SRB_Flags = aspi::SRB_DIR_IN | aspi::SRB_POSTING;
    exec.SRB_BufLen = inquiry.size();
    exec.SRB_BufPointer = inquiry.data();
    exec.SRB_SenseLen = 14;
    exec.SRB_CDBLen = 6;
    exec.SRB_PostProc = reinterpret_cast<void*>(+[](void*) { posted.fetch_add(1); });
    const std::uint8_t cdb[6] = {0x12, 0, 0, 0, 36, 0};
    std::copy(std::begin(cdb), std::end(cdb), exec.CDBByte);
    EXPECT_EQ(send(&exec), aspi::SS_PENDING);
    for (int i = 0; i < 500 && posted.load() == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(posted.load(), 1);
    EXPECT_EQ(std::atomic_ref<aspi::BYTE>(exec.SRB_Status).load(), aspi::SS_COMP);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(inquiry.data()) + 8, 8), "SONATRIX");
}

} // namespace
