#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <vector>

#include "device/pass_through_transport.h"
#include "device/recording_port.h"
#include "device/standin_drive.h"
#include "disc/cd_audio.h"

namespace {

using devicetest::PortScript;
using devicetest::RecordingPort;
using devicetest::StandInDrive;
using device::OpenMode;
using device::PassThroughTransport;
using device::SgDirection;
using Bytes = std::vector<std::uint8_t>;

class PassThroughTest : public testing::Test {
protected:
    PassThroughTest()
        : writer("PLEXTOR ", "CD-R   PX-W1610A", "1.0 ", true),
          reader("TOSHIBA ", "DVD-ROM SD-M1712", "1004", false),
          script(std::make_shared<PortScript>())
    {
    }

    void addDrive(const std::string& path, StandInDrive* drive, device::ScsiAddress address = {})
    {
        PortScript::Drive d;
        d.path = path;
        d.drive = drive;
        d.address = address;
        script->drives.push_back(d);
    }

    std::unique_ptr<PassThroughTransport> makeTransport(int retryTimes = 5, int cdRomType = 0)
    {
        device::TransportSettings settings;
        settings.retryTimes = retryTimes;
        settings.cdRomType = cdRomType;
        return std::make_unique<PassThroughTransport>(settings, std::make_unique<RecordingPort>(script));
    }

    StandInDrive writer;
    StandInDrive reader;
    std::shared_ptr<PortScript> script;
};

TEST_F(PassThroughTest, NoOpticalDriveFailsWithoutOpeningAnything)
{
    auto transport = makeTransport();
    EXPECT_EQ(transport->Init(0, 1), 0);
    EXPECT_TRUE(transport->devices().empty());
    EXPECT_TRUE(script->opens.empty());
}

TEST_F(PassThroughTest, InitIdentifiesEveryDriveAndListsTheWriters)
{
    addDrive("/dev/sr0", &reader, {2, 0, 1, 0});
    addDrive("/dev/sr1", &writer, {3, 1, 4, 2});
    auto transport = makeTransport();
    ASSERT_EQ(transport->Init(0, 1), 1);

    ASSERT_EQ(transport->devices().size(), 2u);
    const auto& r = transport->devices()[0];
    EXPECT_EQ(r.vendor, "TOSHIBA ");
    EXPECT_EQ(r.product, "DVD-ROM SD-M1712");
    EXPECT_EQ(r.revision, "1004");
    EXPECT_EQ(r.writer, 0);
    EXPECT_EQ(r.devicePath, "/dev/sr0");
    ASSERT_EQ(transport->writers().size(), 1u);
    const auto& w = transport->writers()[0];
    EXPECT_EQ(w.product, "CD-R   PX-W1610A"); // as received, inner and trailing blanks kept
    EXPECT_EQ(w.revision, "1.0 ");
    // The host adapter number is the SCSI host (two drives on one channel
    // number of different hosts never share an address).
    EXPECT_EQ(w.hostAdapter, 3);
    EXPECT_EQ(w.target, 4);
    EXPECT_EQ(w.lun, 2);
    EXPECT_EQ(w.writer, 1);
    EXPECT_EQ(transport->currentEntry()->devicePath, "/dev/sr1");
    // Identification handles were closed; the command handle opens later.
    EXPECT_EQ(script->openHandles, 0);
    EXPECT_FALSE(transport->hasOpenDevice());
}

TEST_F(PassThroughTest, OpensReadWriteThenReadOnlyAndKeepsAnEmptyEntryForADriveThatWillNotOpen)
{
    addDrive("/dev/sr0", &writer);
    addDrive("/dev/sr1", nullptr);
    script->drives[0].opensReadWrite = false;
    auto transport = makeTransport();
    ASSERT_EQ(transport->Init(0, 0), 1);
    EXPECT_EQ(script->opens[0], std::make_pair(std::string("/dev/sr0"), OpenMode::ReadWrite));
    EXPECT_EQ(script->opens[1], std::make_pair(std::string("/dev/sr0"), OpenMode::ReadOnly));
    ASSERT_EQ(transport->devices().size(), 2u);
    EXPECT_EQ(transport->devices()[0].product, "CD-R   PX-W1610A");
    EXPECT_TRUE(transport->devices()[0].readOnly);
    EXPECT_EQ(transport->devices()[1], device::DeviceEntry{});
}

TEST_F(PassThroughTest, KeepsAtMostEightDrives)
{
    std::vector<std::string> paths;
    for (int i = 0; i < 10; ++i)
        addDrive("/dev/sr" + std::to_string(i), &writer);
    auto transport = makeTransport();
    ASSERT_EQ(transport->Init(0, 1), 1);
    EXPECT_EQ(transport->devices().size(), 8u);
    EXPECT_EQ(transport->writers().size(), 8u);
    EXPECT_EQ(transport->devices().back().devicePath, "/dev/sr7");
}

TEST_F(PassThroughTest, IdentificationRetriesUpToRetryTimes)
{
    addDrive("/dev/sr0", &writer);
    addDrive("/dev/sr1", &reader);
    script->drives[0].failingRequests = 2; // the third attempt succeeds
    script->drives[1].failingRequests = 3; // every attempt fails
    auto transport = makeTransport(3);
    ASSERT_EQ(transport->Init(0, 0), 1);
    EXPECT_EQ(transport->devices()[0].product, "CD-R   PX-W1610A");
    EXPECT_EQ(transport->devices()[1].product, "");
    EXPECT_EQ(transport->devices()[1].devicePath, "/dev/sr1"); // opened, but left unidentified
    int inquiries = 0;
    for (const auto& r : script->requests)
        inquiries += r.cdb[0] == 0x12;
    EXPECT_EQ(inquiries, 6);
}

TEST_F(PassThroughTest, AFailedAddressQueryFailsTheAttempt)
{
    addDrive("/dev/sr0", &writer);
    script->drives[0].addressFails = true;
    auto transport = makeTransport(0); // below 1 means 5
    ASSERT_EQ(transport->Init(0, 0), 1);
    EXPECT_EQ(transport->devices()[0].product, "");
    EXPECT_EQ(script->requests.size(), 5u);
}

TEST_F(PassThroughTest, ADeviceIndexBeyondTheTableSelectsEntryZero)
{
    addDrive("/dev/sr0", &writer);
    addDrive("/dev/sr1", &reader);
    auto transport = makeTransport();
    ASSERT_EQ(transport->Init(5, 0), 1);
    EXPECT_EQ(transport->currentIndex(), 0);
    ASSERT_EQ(transport->Init(1, 0), 1);
    EXPECT_EQ(transport->currentIndex(), 1);
    ASSERT_EQ(transport->Init(1, 1), 1); // one writer only
    EXPECT_EQ(transport->currentIndex(), 0);
}

TEST_F(PassThroughTest, RequestsAreBuiltForEachDataPhase)
{
    addDrive("/dev/sr0", &writer);
    auto transport = makeTransport();
    ASSERT_EQ(transport->Init(0, 1), 1);
    script->requests.clear();

    Bytes cdb6{0x00, 0, 0, 0, 0, 0};
    Bytes cdb10{0x5A, 0, 0x2A, 0, 0, 0, 0, 0, 0x20, 0};
    std::array<std::uint8_t, 32> in{};
    std::array<std::uint8_t, 8> out{1, 2, 3, 4, 5, 6, 7, 8};
    EXPECT_EQ(transport->SendCommand(cdb6, {}, {}), device::kSendGood);
    EXPECT_EQ(transport->SendCommand(cdb10, {}, in), device::kSendGood);
    Bytes select{0x55, 0x10, 0, 0, 0, 0, 0, 0, 8, 0};
    transport->SendCommand(select, out, in); // output wins when both are given

    ASSERT_EQ(script->requests.size(), 3u);
    for (const auto& r : script->requests)
        EXPECT_EQ(r.senseCapacity, 14);
    EXPECT_EQ(script->requests[0].timeoutMs, 30'000u); // TEST UNIT READY
    EXPECT_EQ(script->requests[2].timeoutMs, 60'000u); // MODE SELECT
    EXPECT_EQ(script->requests[0].direction, SgDirection::None);
    EXPECT_EQ(script->requests[0].cdb, cdb6);
    EXPECT_EQ(script->requests[1].direction, SgDirection::FromDevice);
    EXPECT_EQ(script->requests[1].dataIn.size(), 32u);
    EXPECT_EQ(script->requests[1].dataIn.data(), in.data());
    EXPECT_EQ(script->requests[1].cdb, cdb10);
    EXPECT_EQ(script->requests[2].direction, SgDirection::ToDevice);
    EXPECT_EQ(script->requests[2].dataOut.size(), 8u);
    EXPECT_EQ(script->requests[2].dataOut.data(), out.data());
    // The first command opened the device; it stays open.
    EXPECT_TRUE(transport->hasOpenDevice());
    EXPECT_EQ(script->openHandles, 1);
}

// A wedged drive holds a command only as long as its class may take: no
// more the same 1,000 s for a TEST UNIT READY as for the final flush.
TEST(CommandTimeouts, GoByTheCommandsClass)
{
    const struct {
        Bytes cdb;
        std::uint32_t ms;
    } cases[] = {
        {{0x00, 0, 0, 0, 0, 0}, 30'000},                     // TEST UNIT READY
        {{0x43, 0, 0, 0, 0, 0, 0, 0x03, 0x24, 0}, 30'000},   // READ TOC
        {{0xBE, 0, 0, 0, 0, 0, 0, 0, 1, 0x10, 0, 0}, 30'000}, // READ CD
        {{0x12, 0, 0, 0, 36, 0}, 30'000},                    // INQUIRY
        {{0x2A, 0, 0, 0, 0, 0, 0, 0, 25, 0}, 60'000},        // WRITE(10)
        {{0x5D, 0, 0, 0, 0, 0, 0, 0, 64, 0}, 60'000},        // SEND CUE SHEET
        {{0x1B, 0, 0, 0, 0x02, 0}, 60'000},                  // START STOP UNIT (eject)
        {{0xA1, 0x11, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 60'000}, // BLANK, IMMED
        {{0x35, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 1'800'000},      // SYNCHRONIZE CACHE
        {{0x5B, 0x01, 0x02, 0, 0, 0, 0, 0, 0, 0}, 1'800'000}, // CLOSE SESSION
        {{0xA1, 0x01, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 1'800'000}, // BLANK without IMMED
        {{}, 30'000},
    };
    for (const auto& c : cases) {
        std::array<std::uint8_t, 4> in{};
        const device::SgIoRequest request = device::PassThroughTransport::buildRequest(c.cdb, {}, in);
        EXPECT_EQ(request.timeoutMs, c.ms) << (c.cdb.empty() ? -1 : c.cdb[0]);
    }
}

TEST_F(PassThroughTest, ResultsAndSense)
{
    addDrive("/dev/sr0", &writer);
    auto transport = makeTransport();
    ASSERT_EQ(transport->Init(0, 1), 1);
    std::array<std::uint8_t, 14> sense{};

    writer.checkConditions = {18};
    EXPECT_EQ(transport->SendCommand(device::ejectCdb(), {}, {}), device::kSendCheckCondition);
    transport->GetSense(sense);
    EXPECT_EQ(sense[2], 0x02);
    EXPECT_EQ(sense[12], 0x3A);

    // A reply with fewer sense bytes, or none, leaves nothing of the earlier
    // sense behind: a stale NOT READY would be retried for ever.
    writer.checkConditions = {3};
    EXPECT_EQ(transport->SendCommand(device::ejectCdb(), {}, {}), device::kSendCheckCondition);
    transport->GetSense(sense);
    EXPECT_EQ(sense[0], 0x70);
    EXPECT_EQ(sense[2], 0x02);
    EXPECT_EQ(sense[12], 0x00);
    writer.checkConditions = {0};
    EXPECT_EQ(transport->SendCommand(device::ejectCdb(), {}, {}), device::kSendCheckCondition);
    transport->GetSense(sense);
    EXPECT_EQ(sense, (std::array<std::uint8_t, 14>{}));

    script->drives[0].failingRequests = 1;
    EXPECT_EQ(transport->SendCommand(device::ejectCdb(), {}, {}), device::kSendFailed);
    Bytes unknown{0xFF, 0, 0, 0, 0, 0};
    EXPECT_EQ(transport->SendCommand(unknown, {}, {}), device::kSendCheckCondition);
}

TEST_F(PassThroughTest, ReadsRetryFailedRequestsAndRefusals)
{
    addDrive("/dev/sr0", &reader);
    auto transport = makeTransport(3);
    ASSERT_EQ(transport->Init(0, 0), 1);
    std::array<std::uint8_t, device::kTocBufferLength> toc{};
    toc.fill(0xEE);

    // Two refusals, then success: three attempts.
    reader.checkConditions = {18, 18};
    script->requests.clear();
    EXPECT_EQ(transport->ReadToc(1, toc), 1); // opens the device itself
    EXPECT_EQ(script->requests.size(), 3u);
    EXPECT_EQ(toc[3], 2);
    EXPECT_EQ(toc[4 + 8 + 5], 0x00); // track 2 at 00:15:25 (LBA 1000 + 150)
    EXPECT_EQ(toc[4 + 8 + 6], 15);
    EXPECT_EQ(toc[4 + 8 + 7], 25);
    EXPECT_EQ(toc[100], 0); // the buffer was cleared first

    // A refused read is a failed attempt; every attempt failing fails the read.
    reader.checkConditions = {18, 18, 18};
    script->requests.clear();
    EXPECT_EQ(transport->ReadToc(0, toc), 0);
    EXPECT_EQ(script->requests.size(), 3u);

    std::vector<std::uint8_t> audio(2 * disc::kFrameBytes, 0);
    device::CddaReadRequest read{150, 2, audio};
    script->drives[0].failingRequests = 2;
    script->requests.clear();
    EXPECT_EQ(transport->ReadCdda(read), 1);
    EXPECT_EQ(script->requests.size(), 3u);
    EXPECT_EQ(script->requests.back().cdb, device::readCddaCdb(0, 0, 150, 2));
    EXPECT_EQ(audio.front(), 0x5A);
    EXPECT_EQ(audio.back(), 0x5A);
    EXPECT_FALSE(transport->readRefusedByKernel());

    // The kernel refusing the command (EPERM: vendor opcodes without
    // CAP_SYS_RAWIO) is not retried and is told apart.
    script->drives[0].failingRequests = 3;
    script->drives[0].failingErrno = EPERM;
    script->requests.clear();
    EXPECT_EQ(transport->ReadCdda(read), 0);
    EXPECT_EQ(script->requests.size(), 1u);
    EXPECT_TRUE(transport->readRefusedByKernel());
}

TEST_F(PassThroughTest, ReadCddaUsesTheOpenDeviceOnly)
{
    addDrive("/dev/sr0", &reader);
    auto transport = makeTransport(2, 9);
    ASSERT_EQ(transport->Init(0, 0), 1);
    std::vector<std::uint8_t> audio(disc::kFrameBytes);
    device::CddaReadRequest read{0, 1, audio};
    script->opens.clear();
    EXPECT_EQ(transport->ReadCdda(read), 0);
    EXPECT_TRUE(script->opens.empty());
    ASSERT_TRUE(transport->OpenDevice());
    EXPECT_EQ(transport->ReadCdda(read), 1);
    EXPECT_EQ(script->requests.back().cdb[0], 0xD8); // Plextor
}

TEST_F(PassThroughTest, SelectDeviceKeepsThePreviousDeviceWhenTheNewOneWillNotOpen)
{
    addDrive("/dev/sr0", &writer);
    addDrive("/dev/sr1", &reader);
    auto transport = makeTransport();
    ASSERT_EQ(transport->Init(0, 0), 1);
    ASSERT_TRUE(transport->OpenDevice());

    script->drives[1].opensReadWrite = false;
    script->drives[1].opensReadOnly = false;
    EXPECT_EQ(transport->SelectDevice(1), 0);
    EXPECT_EQ(transport->currentIndex(), 0);
    EXPECT_TRUE(transport->hasOpenDevice());
    EXPECT_EQ(transport->SelectDevice(2), 0);

    script->drives[1].opensReadOnly = true;
    EXPECT_EQ(transport->SelectDevice(1), 1);
    EXPECT_EQ(transport->currentIndex(), 1);
    EXPECT_EQ(script->openHandles, 1); // the previous handle was closed

    transport->CloseDevice();
    EXPECT_FALSE(transport->hasOpenDevice());
    EXPECT_EQ(transport->Eject(), 1); // the next command reopens the device
    EXPECT_TRUE(reader.trayOpen);
    EXPECT_TRUE(transport->hasOpenDevice());
}

} // namespace

namespace {

// The operating system's port on a node that is not a SCSI device: it opens,
// but neither request can be issued.
TEST(SgIoPort, RequestsOnANodeThatIsNoScsiDeviceFail)
{
    auto port = device::makeSgIoPort();
    EXPECT_EQ(port->open("/nonexistent/sr0", device::OpenMode::ReadOnly), nullptr);
    auto handle = port->open("/dev/null", device::OpenMode::ReadWrite);
    ASSERT_NE(handle, nullptr);
    std::array<std::uint8_t, 100> inquiry{};
    device::SgIoRequest request = device::PassThroughTransport::buildRequest(device::inquiryCdb(), {}, inquiry);
    EXPECT_FALSE(handle->execute(request));
    device::ScsiAddress address;
    EXPECT_FALSE(handle->scsiAddress(address));
}

} // namespace
