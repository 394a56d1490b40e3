#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "device/drive_table.h"
#include "device/drive_table_lists.h"
#include "device/driver_choice.h"

namespace {

using device::DriveClass;

TEST(DriveTable, ListsHaveTheirSizes)
{
    EXPECT_EQ(device::cdTextModels().size(), 437u);
    EXPECT_EQ(device::sessionAtOnceModels().size(), 313u);
    EXPECT_EQ(device::rawModels().size(), 235u);
    EXPECT_EQ(device::cdTextModels().front(), "CRW1232");
    EXPECT_EQ(device::cdTextModels().back(), "NR-7900A");
    EXPECT_EQ(device::sessionAtOnceModels().back(), "CD-R/RW MP7125AP");
    EXPECT_EQ(device::rawModels().back(), "IDE2410");
}

struct LookupCase {
    std::string product;
    DriveClass expected;
    friend void PrintTo(const LookupCase& c, std::ostream* os) { *os << '"' << c.product << '"'; }
};

class DriveTableLookup : public testing::TestWithParam<LookupCase> {};

TEST_P(DriveTableLookup, Answers)
{
    EXPECT_EQ(device::lookupDrive(GetParam().product), GetParam().expected) << '"' << GetParam().product << '"';
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DriveTableLookup,
    testing::Values(
        // The first list that holds a model decides.
        LookupCase{"CD-W54E         ", DriveClass::SessionAtOnceCdText},
        LookupCase{"CD-W54E", DriveClass::SessionAtOnceCdText},
        LookupCase{"CDRW-4420", DriveClass::SessionAtOnce},
        LookupCase{"CDRW 4432", DriveClass::SessionAtOnce},
        LookupCase{"IDE2410", DriveClass::Raw},
        LookupCase{"IDE2410\t \t", DriveClass::Raw},
        // Case and inner blanks count; leading blanks are not removed.
        LookupCase{"cd-w54e", DriveClass::NotListed},
        LookupCase{"CD-RW  RW8433E", DriveClass::SessionAtOnceCdText},
        LookupCase{"CD-RW RW8433E", DriveClass::SessionAtOnceCdText},
        LookupCase{"CD-RW   RW8433E", DriveClass::NotListed},
        LookupCase{" CDRW2260+", DriveClass::Raw},
        LookupCase{"CDRW2260+", DriveClass::NotListed},
        LookupCase{"CD-R   PX-W1610A", DriveClass::SessionAtOnceCdText},
        LookupCase{"CD-R PX-W1610A", DriveClass::NotListed},
        LookupCase{"", DriveClass::NotListed},
        LookupCase{"                ", DriveClass::NotListed},
        LookupCase{"VIRTUAL CD-RW   ", DriveClass::NotListed}));

struct ChoiceCase {
    int driver;
    std::string product;
    device::DriverKind kind;
    bool cdText;
    bool autoDetected;
    friend void PrintTo(const ChoiceCase& c, std::ostream* os) { *os << "driver " << c.driver << " \"" << c.product << '"'; }
};

class DriverChoiceCases : public testing::TestWithParam<ChoiceCase> {};

TEST_P(DriverChoiceCases, FollowsTheSettingAndTheTable)
{
    const auto& c = GetParam();
    device::DriverChoice choice = device::chooseDriver(c.driver, c.product);
    EXPECT_EQ(choice.kind, c.kind);
    EXPECT_EQ(choice.cdTextCapable, c.cdText);
    EXPECT_EQ(choice.autoDetected, c.autoDetected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DriverChoiceCases,
    testing::Values(ChoiceCase{0, "CD-W54E         ", device::DriverKind::Mmc, true, true},
                    ChoiceCase{0, "CDRW-4420       ", device::DriverKind::Mmc, false, true},
                    ChoiceCase{0, "IDE2410         ", device::DriverKind::Raw, false, true},
                    ChoiceCase{0, "UNKNOWN MODEL   ", device::DriverKind::Mmc, false, true},
                    // The fixed choices never claim CD-TEXT.
                    ChoiceCase{1, "CD-W54E", device::DriverKind::Mmc, false, false},
                    ChoiceCase{1, "IDE2410", device::DriverKind::Mmc, false, false},
                    ChoiceCase{2, "CD-W54E", device::DriverKind::Raw, false, false},
                    // Out-of-range values are Auto Detect.
                    ChoiceCase{7, "IDE2410", device::DriverKind::Raw, false, true},
                    ChoiceCase{-1, "CD-W54E", device::DriverKind::Mmc, true, true}));

} // namespace
