#include <gtest/gtest.h>

#include <array>
#include <ostream>
#include <string>
#include <vector>

#include <dlfcn.h>

#include "base/prompter.h"
#include "base/text_lookup.h"
#include "device/aspi_transport.h"
#include "device/dynamic_library.h"

namespace {

std::filesystem::path standIn(const std::string& name)
{
    return std::filesystem::path(ASPI_STANDIN_DIR) / ("lib" + name + ".so");
}

class AspiTransportTest : public testing::Test {
protected:
    device::AspiTransport transport(const std::filesystem::path& library)
    {
        device::TransportSettings settings;
        settings.aspiLibrary = library;
        return device::AspiTransport(settings, prompter, texts);
    }

    std::vector<std::string> shown() const
    {
        std::vector<std::string> texts;
        for (const auto& q : prompter.asked()) {
            EXPECT_EQ(q.buttons, base::Buttons::Ok);
            EXPECT_EQ(q.icon, base::Icon::Information);
            texts.push_back(q.text);
        }
        return texts;
    }

    base::ScriptedPrompter prompter{{}, base::Answer::Ok};
    base::TextLookup texts;
};

struct SetUpFailure {
    std::string library;
    int message;
    friend void PrintTo(const SetUpFailure& c, std::ostream* os) { *os << c.library << " -> " << c.message; }
};

class AspiSetUpFailure : public AspiTransportTest, public testing::WithParamInterface<SetUpFailure> {};

TEST_P(AspiSetUpFailure, ShowsItsMessage)
{
    device::TransportSettings settings;
    settings.aspiLibrary = standIn(GetParam().library);
    device::AspiTransport aspi(settings, prompter, texts);
    EXPECT_EQ(aspi.Init(0, 1), 0);
    EXPECT_EQ(shown(), std::vector<std::string>{texts.text(GetParam().message)});
}

INSTANTIATE_TEST_SUITE_P(Cases, AspiSetUpFailure,
                         testing::Values(SetUpFailure{"aspi_standin_missing", 138},
                                         SetUpFailure{"aspi_standin_no_send", 139},
                                         SetUpFailure{"aspi_standin_no_info", 140},
                                         SetUpFailure{"aspi_standin_bad_info", 141},
                                         SetUpFailure{"aspi_standin_no_adapters", 142},
                                         SetUpFailure{"aspi_standin_no_writer", 142}));

TEST_F(AspiTransportTest, MessageTextsAreTheProgramsOwn)
{
    EXPECT_EQ(texts.text(138), "The ASPI manager has not been correctly setup. Please setup  it first.");
    EXPECT_EQ(texts.text(142), "No CD-Writer is found  in this machine.");
}

TEST_F(AspiTransportTest, NoAdaptersIsAnEmptyScanNotAFailedOne)
{
    device::TransportSettings settings;
    settings.aspiLibrary = standIn("aspi_standin_no_adapters");
    device::AspiTransport aspi(settings, prompter, texts);
    EXPECT_EQ(aspi.Init(0, 1), 0);
    EXPECT_TRUE(aspi.devices().empty());
    // Nothing scanned: commands are refused with -1.
    EXPECT_EQ(aspi.SendCommand(device::ejectCdb(), {}, {}), device::kSendNoDevice);
}

TEST_F(AspiTransportTest, ScanListsCdDevicesAndReusesTheEntryOfAFailedInquiry)
{
    device::TransportSettings settings;
    settings.aspiLibrary = standIn("aspi_standin_basic");
    device::AspiTransport aspi(settings, prompter, texts);
    EXPECT_EQ(aspi.SendCommand(device::ejectCdb(), {}, {}), device::kSendNoDevice);
    ASSERT_EQ(aspi.Init(1, 1), 1);
    EXPECT_TRUE(prompter.asked().empty());

    // CD devices at targets 0-3, target 1 failing INQUIRY, a disk at target 5.
    ASSERT_EQ(aspi.devices().size(), 3u);
    EXPECT_EQ(aspi.devices()[0].product, "ASPI DRIVE H0T0 ");
    EXPECT_EQ(aspi.devices()[1].product, "ASPI DRIVE H0T2 ");
    EXPECT_EQ(aspi.devices()[2].product, "ASPI DRIVE H0T3 ");
    EXPECT_EQ(aspi.devices()[2].target, 3);
    EXPECT_EQ(aspi.devices()[0].vendor, "STANDIN ");
    EXPECT_EQ(aspi.devices()[0].revision, "0.9 ");
    ASSERT_EQ(aspi.writers().size(), 2u); // even targets write
    EXPECT_EQ(aspi.writers()[1].target, 2);
    EXPECT_EQ(aspi.currentIndex(), 1);
    EXPECT_FALSE(aspi.isPassThrough());
}

TEST_F(AspiTransportTest, ExecuteRequestsAreFilledFromThePublishedLayout)
{
    device::DynamicLibrary library;
    ASSERT_TRUE(library.load(standIn("aspi_standin_basic")));
    auto lastRequest = reinterpret_cast<std::uint32_t (*)(aspi::SRB_ExecSCSICmd*)>(library.symbol("StandInLastRequest"));
    ASSERT_NE(lastRequest, nullptr);

    device::TransportSettings settings;
    settings.aspiLibrary = standIn("aspi_standin_basic");
    device::AspiTransport aspi(settings, prompter, texts);
    ASSERT_EQ(aspi.Init(1, 1), 1);
    aspi::SRB_ExecSCSICmd srb{};

    std::array<std::uint8_t, 804> toc{};
    EXPECT_EQ(aspi.ReadToc(1, toc), 0); // the stand-in refuses READ TOC
    lastRequest(&srb);
    EXPECT_EQ(srb.SRB_Cmd, aspi::SC_EXEC_SCSI_CMD);
    EXPECT_EQ(srb.SRB_HaId, 0);
    EXPECT_EQ(srb.SRB_Target, 2); // the second writer
    EXPECT_EQ(srb.SRB_Lun, 0);
    EXPECT_EQ(srb.SRB_Flags, 0x48);
    EXPECT_EQ(std::uint32_t{srb.SRB_BufLen}, 804u);
    EXPECT_EQ(static_cast<void*>(srb.SRB_BufPointer), static_cast<void*>(toc.data()));
    EXPECT_EQ(srb.SRB_SenseLen, 14);
    EXPECT_EQ(srb.SRB_CDBLen, 10);
    EXPECT_EQ(srb.CDBByte[0], 0x43);
    EXPECT_EQ(srb.CDBByte[1], 0x02);
    EXPECT_NE(static_cast<void*>(srb.SRB_PostProc), nullptr);
    std::array<std::uint8_t, 14> sense{};
    aspi.GetSense(sense);
    EXPECT_EQ(sense[2], 0x05);
    EXPECT_EQ(sense[12], 0x20);

    std::array<std::uint8_t, 12> out{};
    std::array<std::uint8_t, 10> select{0x55, 0x10, 0, 0, 0, 0, 0, 0, 12, 0};
    EXPECT_EQ(aspi.SendCommand(select, out, {}), device::kSendCheckCondition);
    lastRequest(&srb);
    EXPECT_EQ(srb.SRB_Flags, 0x50);
    EXPECT_EQ(std::uint32_t{srb.SRB_BufLen}, 12u);

    // Answered without SS_PENDING: no wait.
    EXPECT_EQ(aspi.Eject(), 1);
    lastRequest(&srb);
    EXPECT_EQ(srb.SRB_CDBLen, 6);
    EXPECT_EQ(std::uint32_t{srb.SRB_BufLen}, 0u);

    // Only 6-, 10- and 12-byte CDBs travel.
    std::array<std::uint8_t, 16> cdb16{0x88};
    EXPECT_EQ(aspi.SendCommand(cdb16, {}, {}), device::kSendFailed);

    EXPECT_EQ(aspi.SelectDevice(0), 1);
    EXPECT_EQ(aspi.SelectDevice(2), 0);
    EXPECT_EQ(aspi.currentIndex(), 0);
}

TEST_F(AspiTransportTest, TablesStopAtSixteenDevices)
{
    device::TransportSettings settings;
    settings.aspiLibrary = standIn("aspi_standin_many");
    device::AspiTransport aspi(settings, prompter, texts);
    ASSERT_EQ(aspi.Init(20, 0), 1);
    ASSERT_EQ(aspi.devices().size(), 16u);
    EXPECT_EQ(aspi.devices()[15].hostAdapter, 1);
    EXPECT_EQ(aspi.devices()[15].target, 7);
    EXPECT_EQ(aspi.writers().size(), 8u);
    EXPECT_EQ(aspi.currentIndex(), 0); // beyond the table
}

} // namespace
