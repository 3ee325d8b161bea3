// An 'elec' block with every engine subsystem and electrical source goes
// through vehicle and situation streams, text and binary, and comes back
// equal; the vehicle stream's text is pinned with its comments.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine_fixtures.h"
#include "systems_streams.h"
#include "sim/vehicle_fakes.h"
#include "systems/electrical/battery.h"
#include "systems/electrical/power_sources.h"
#include "systems/engine/engine_controls.h"
#include "systems/engine/engine_ignition.h"
#include "systems/engine/engine_instruments.h"

using container_test::entry;
using container_test::goldenText;
using container_test::VehicleWithSystems;
using vehicle_test::RecordingChecks;

namespace {

// Every class with items that differ from their defaults, so that each is
// written.
std::string everyEnginePart()
{
    // Entry order matters: the tests fetch subsystems by their place in this list, so batt is 1,
    // natr is 11 and neto is 23. An entry put in the middle shifts every number after it, and any
    // added entry changes the expected count of 23 and both pinned texts.
    return entry("batt", "<unId>\nBAT1\n<chrg>\n0.75\n<chrt>\n0.001\n<life>\n60\n<chld>\n30\n<lowB>\n0.2\n") +
        entry("tach", "<eNum>\n2\n<timK>\n2\n") +
        entry("_N1_", "<refr>\n95\n<rmin>\n20\n<rmax>\n110\n") + entry("_N2_", "<rpmO>\n2\n") + entry("torq") +
        entry("oilP", "<lowP>\n25\n") + entry("eEGT", "<degC>\n") + entry("oilT") +
        entry("hobs", "<hour>\n12.5\n") + entry("takt", "<hour>\n3.25\n<rpmK>\n2300\n") +
        entry("natr", "<unId>\nALT1\n<batt>\nBAT1\n<mxld>\n60\n<rpmO>\n2\n<loRg>\n1000\n<hiRg>\n2600\n") +
        entry("genr", "<unId>\nGEN1\n<batt>\nBAT1\n<mxld>\n200\n") +
        entry("nvrt", "<unId>\nINV1\n<batt>\nBAT1\n<volt>\n115\n<FreQ>\n400\n") +
        entry("thro", "<step>\n0.1\n") + entry("mixt", "<injd>\n<prmr>\n2\n<prff>\n36\n<auto>\n") +
        entry("idle", "<Aign>\n<Arpm>\n12\n<rpmO>\n0\n") +
        entry("blad", "<minr>\n1800\n<maxr>\n2700\n<afet>\n<gvnr>\n1.0\n") + entry("prim") +
        entry("rign", "<batt>\nBAT1\n<igns>\n3\n<sAmp>\n40\n") + entry("strt", "<manl>\n<sAmp>\n80\n") +
        entry("ignc", "<uNum>\n2\n") + entry("StIg", "<sAmp>\n120\n") + entry("neto", "<uNum>\n2\n");
}

} // namespace

TEST(EngineStreams, EveryPartComesBackEqualInBothKindsAndForms)
{
    // Text and binary each get a fresh container, so nothing read in one form can make the other
    // pass.
    for (int32_t mode : sim_test::kModes) {
        SCOPED_TRACE(mode);
        VehicleWithSystems second;
        // The read-back copy lives in second, which is why the value checks below go through that
        // fixture.
        auto& copy = container_test::expectRoundTrip(everyEnginePart(), mode, second);
        EXPECT_EQ(copy.GetSubsystems()->count(), 23);

        // The values themselves, not only their text.
        EXPECT_EQ(second.at<CN2Tachometer>(4).GetRpmOption(), 2);
        // A bare engine subsystem starts with option 0, yet the idle entry states 0 explicitly;
        // the read-back has to keep that and not replace it with a default of the idle control.
        EXPECT_EQ(second.at<CIdleControl>(16).GetRpmOption(), 0);
        EXPECT_EQ(second.at<CRotoryIgnitionSwitch>(19).GetStarterCurrent(), 40.0);
        // The item's number 3 comes back as the BOTH position of the key.
        EXPECT_EQ(second.at<CRotoryIgnitionSwitch>(19).GetPosition(), CRotoryIgnitionSwitch::kBoth);
        EXPECT_DOUBLE_EQ(second.at<CPropellerControl>(17).GetGain(), 1.0);
        EXPECT_DOUBLE_EQ(second.at<CHobbsMeter>(9).GetHours(), 12.5);
        EXPECT_DOUBLE_EQ(second.at<CTachTimer>(10).GetHours(), 3.25);
        EXPECT_DOUBLE_EQ(second.at<CBattery>(1).GetCharge(), 0.75);
        EXPECT_DOUBLE_EQ(second.at<CBattery>(1).GetLowChargeThreshold(), 0.2);
        EXPECT_DOUBLE_EQ(second.at<CN1Tachometer>(3).GetReference(), 95.0);
        EXPECT_DOUBLE_EQ(second.at<CN1Tachometer>(3).GetReferenceMin(), 20.0);
        EXPECT_DOUBLE_EQ(second.at<CAlternator>(11).GetGreatestRegulated(), 2600.0);
        // The file gives the priming flow per hour and the object holds it per second: 36 / 3600 =
        // 0.01.
        EXPECT_DOUBLE_EQ(second.at<CMixtureControl>(15).GetPrimingFuelFlow(), 0.01);
        // The degC item has no value after it; its presence alone selects Celsius.
        EXPECT_EQ(second.at<CEngineGage>(7).IsCelsius(), 1);
        EXPECT_EQ(second.at<CEngineGage>(7).GetTag(), STag('eEGT'));
    }
}

TEST(EngineStreams, RangesAndDefaultsComeBackAsSet)
{
    // Values equal to a default, or one end of a range equal to the other,
    // must not read back as something else.
    struct Case {
        const char* type;
        std::string items;
    };
    // The first row sets just the low end to 0, the next two set both ends to the same number
    // (2000 and 100), and the rest try single values and ranges of other parts. Each row is a
    // separate one-entry container.
    const Case cases[] = {
        {"natr", "<loRg>\n0\n"},
        {"natr", "<loRg>\n2000\n<hiRg>\n2000\n"},
        {"genr", "<loRg>\n100\n<hiRg>\n100\n"},
        {"_N1_", "<refr>\n98\n<rmin>\n10\n<rmax>\n100\n"},
        {"blad", "<gvnr>\n0.001\n"},
        {"idle", "<rpmO>\n2\n"},
        {"rign", "<sAmp>\n50\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " " + c.items);
        VehicleWithSystems first;
        auto& original = first.read(entry(c.type, c.items));
        const std::string vehicle = sim_test::writeObject(original, 'sveh');
        VehicleWithSystems second;
        // This container is created empty and then filled straight from the first one's output, so
        // whatever the writer left out stays at its default here.
        auto& copy = second.create();
        sim_test::readObject(copy, vehicle, 'sveh');
        // Writing the copy again must give the same text, which shows that a second save changes
        // nothing.
        EXPECT_EQ(sim_test::writeObject(copy, 'sveh'), vehicle);
        // Equal text cannot reveal an item that the first write dropped, because both texts would
        // lack it. The ends of an engine-driven source's range are therefore compared as numbers
        // too; for entries where the cast gives null, the text comparison is the whole check.
        if (auto* source = dynamic_cast<CEngineDrivenSource*>(first.systems().GetSubsystem(1))) {
            auto& back = second.at<CEngineDrivenSource>(1);
            EXPECT_DOUBLE_EQ(back.GetLowestRegulated(), source->GetLowestRegulated());
            EXPECT_DOUBLE_EQ(back.GetGreatestRegulated(), source->GetGreatestRegulated());
        }
    }
}

TEST(EngineStreams, TheVehicleBlockIsPinnedWithItsComments)
{
    VehicleWithSystems fixture;
    auto& systems = fixture.read(everyEnginePart());
    // Exact comparison, comments and item order included, so a change to the part list or to a
    // written comment needs a matching change in the pinned file.
    EXPECT_EQ(sim_test::writeObject(systems, 'sveh'), goldenText("engine_parts.sveh.txt"));
    // The situation stream has its own pinned text, as it does not carry the same items: the
    // engine number, for one, is left out of it.
    EXPECT_EQ(sim_test::writeObject(systems, 'levl'), goldenText("engine_parts.levl.txt"));
}

TEST(EngineStreams, ACopyKeepsEverythingAndItsOwnAnnouncers)
{
    engine_test::EngineVehicle bench;
    auto& systems = bench.start(everyEnginePart());
    // Clone hands over a new container that the caller owns, hence the unique_ptr.
    std::unique_ptr<CSystems> copy(systems.Clone());
    ASSERT_EQ(copy->GetSubsystems()->count(), 23);
    const std::string original = sim_test::writeObject(systems, 'sveh');
    // The vehicle stream compares the configuration and the situation stream the running state, so
    // between them a member that Clone forgot to copy shows up if either stream writes it.
    EXPECT_EQ(sim_test::writeObject(*copy, 'sveh'), original);
    EXPECT_EQ(sim_test::writeObject(*copy, 'levl'), sim_test::writeObject(systems, 'levl'));
    auto* battery = dynamic_cast<CBattery*>(copy->GetSubsystem(1));
    ASSERT_NE(battery, nullptr);
    ASSERT_NE(battery->GetLowBatteryAnnouncer(), nullptr);
    // The pointers have to differ, since the stream texts would look the same if the copy and the
    // original shared one announcer.
    EXPECT_NE(battery->GetLowBatteryAnnouncer(), bench.at<CBattery>(1).GetLowBatteryAnnouncer());
    EXPECT_EQ(battery->GetLowBatteryAnnouncer()->GetId(), STag('lowB'));
}
