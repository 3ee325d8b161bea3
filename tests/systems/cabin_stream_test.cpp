// The cabin and panel systems in vehicle and situation files and in a
// vehicle's system container: every item of every class round-trips in both
// forms, each stays in the stream it belongs to, defaults are not written
// where they need not be, and the container makes, starts and runs them all.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "container_fixture.h"
#include "subsystem_types_fixture.h"
#include "sim/sim_stream.h"
#include "support/restored_value.h"
#include "systems/cabin/cabin_environment.h"
#include "systems/cabin/clock_oat.h"
#include "systems/cabin/pressurization.h"
#include "systems/cabin/radio_panels.h"
#include "systems/network/systems_install.h"

namespace {

using sim_test::readObject;
using sim_test::writeObject;

struct SCabinClassItems {
    const char* type;
    const char* vehicle;
    const char* situation;
};

const SCabinClassItems kEveryCabinClass[] = {
    {"pzat", "<difP>\n6.5\n<warn>\n12000\n<eNum>\n2\n", "<cAlt>\n8000\n<rate>\n300\n<swCP>\n<swPC>\n<_CP_>\n11.5\n"},
    {"temp", "<targ>\n72\n<rate>\n6\n<min_>\n40\n<max_>\n90\n", ""},
    {"oxyg", "<rate>\n3.5\n<full>\n30\n<pres>\n2000\n<minr>\n1\n<maxr>\n8\n", "<fill>\n12.5\n<open>\n"},
    {"cowl", "<eNum>\n2\n", ""},
    {"wipe", "<stat>\n2\n", ""},
    {"doat", "", "<ftim>\n1234.5\n<falm>\n600\n<etim>\n30\n<edir>\n2\n"},
    {"navg", "", "<obs_>\n275\n"},
    {"audp", "", "<mrks>\n<mics>\n2\n<sCm1>\n<pNv2>\n<pAto>\n"},
    {"mark", "", ""},
    {"elts", "<gLim>\n5\n", "<eltS>\n0\n"},
};

// The items of a text, in their order.
std::vector<std::string> cabinItemsOf(const std::string& text)
{
    std::vector<std::string> items;
    for (size_t at = text.find('<'); at != std::string::npos; at = text.find('<', at + 1)) {
        items.push_back(text.substr(at, 6));
    }
    return items;
}

using CabinStream = container_test::SubsystemTypesTest;

TEST_F(CabinStream, EveryClassRoundTripsThroughBothStreamsAndForms)
{
    for (const SCabinClassItems& c : kEveryCabinClass) {
        for (STag kind : {STag('sveh'), STag('levl')}) {
            const bool vehicle = kind == 'sveh';
            const std::string items = vehicle ? c.vehicle : c.situation;
            const std::string others = vehicle ? c.situation : c.vehicle;
            std::unique_ptr<CSubsystem> source = make(c.type);
            EXPECT_EQ(source->GetId(), STag::fromChars(c.type));
            readObject(*source, "<bgno>\n" + items + "<endo>\n", kind);
            for (int32_t mode : sim_test::kModes) {
                SCOPED_TRACE(std::string(c.type) + " " + kind.getText() + " " + std::to_string(mode));
                const std::string written = expectRoundTrip(*source, c.type, kind, mode);
                if (mode != kTextStream) continue;
                // Every item given is written again, and none of the other
                // stream's.
                for (const std::string& item : cabinItemsOf(items)) EXPECT_NE(written.find(item), std::string::npos) << item;
                for (const std::string& item : cabinItemsOf(others)) EXPECT_EQ(written.find(item), std::string::npos) << item;
            }
        }
    }
}

TEST_F(CabinStream, DefaultsStayOutOfTheFilesWhereTheyMayAndTheRestIsWrittenBack)
{
    struct Case {
        const char* type;
        STag kind;
        const char* items;
        const char* written;
    } cases[] = {
        {"pzat", 'levl', "", "<_CP_>"},
        {"pzat", 'levl', "<rate>\n500\n<cAlt>\n0\n", "<_CP_>"},
        {"pzat", 'sveh', "<difP>\n5.5\n<warn>\n10000\n", ""},
        {"temp", 'sveh', "", "<targ>"},
        {"temp", 'sveh', "<rate>\n3.96\n<min_>\n0\n<max_>\n100\n", "<targ>"},
        {"temp", 'sveh', "<max_>\n120\n", "<targ><max_>"},
        {"oxyg", 'sveh', "", "<rate><full><pres>"},
        {"oxyg", 'sveh', "<maxr>\n12\n", "<rate><full><pres><maxr>"},
        {"oxyg", 'levl', "", "<fill>"},
        {"wipe", 'sveh', "", "<stat>"},
        {"doat", 'levl', "", "<ftim><falm><etim><edir>"},
        {"navg", 'levl', "", "<obs_>"},
        {"audp", 'levl', "", ""},
        {"audp", 'levl', "<mics>\n0\n", ""},
        {"elts", 'sveh', "", "<gLim>"},
        {"elts", 'levl', "", "<eltS>"},
    };
    for (const Case& c : cases) {
        std::unique_ptr<CSubsystem> made = make(c.type);
        readObject(*made, std::string("<bgno>\n") + c.items + "<endo>\n", c.kind);
        std::string own;
        // The class's own items, not those every subsystem writes.
        for (const std::string& item : cabinItemsOf(writeObject(*made, c.kind))) {
            if (item != "<bgno>" && item != "<endo>" && item != "<unId>" && item != "<hwId>" && item != "<updt>") {
                own += item;
            }
        }
        EXPECT_EQ(own, c.written) << c.type << " " << c.items;
    }
}

TEST_F(CabinStream, ADefaultLocatorWritesALimitOfOneG)
{
    std::unique_ptr<CSubsystem> made = make("elts");
    const std::string text = writeObject(*made, 'sveh');
    EXPECT_NE(text.find("<gLim> -- G Limit --\n\t1.\n"), std::string::npos) << text;
    auto* back = dynamic_cast<CEmergencyLocator*>(make("elts").release());
    std::unique_ptr<CSubsystem> owner(back);
    readObject(*back, text, 'sveh');
    EXPECT_FLOAT_EQ(back->GetGLimit(), 32.174f);
}

TEST_F(CabinStream, TheTemperatureRateGoesBackPerMinute)
{
    std::unique_ptr<CSubsystem> made = make("temp");
    readObject(*made, "<bgno>\n<rate>\n6\n<endo>\n", 'sveh');
    std::unique_ptr<CSubsystem> back = make("temp");
    readObject(*back, writeObject(*made, 'sveh', kBinaryStream), 'sveh', kBinaryStream);
    EXPECT_DOUBLE_EQ(dynamic_cast<CTempControl&>(*back).GetRate(), 0.1);
}

TEST_F(CabinStream, TheContainerMakesStartsAndRunsEveryClass)
{
    container_test::VehicleWithSystems fixture;
    // The battery every started container needs, then the cabin.
    std::string items = container_test::entry("batt");
    for (const SCabinClassItems& c : kEveryCabinClass) items += container_test::entry(c.type, c.vehicle);
    container_test::TimedSystems& systems = fixture.read(items);
    fixture.engines({2, 2});
    systems.Initialize();
    for (int32_t i = 0; i < static_cast<int32_t>(std::size(kEveryCabinClass)); ++i) {
        ASSERT_NE(systems.GetSubsystem(i + 2), nullptr) << i;
        EXPECT_EQ(systems.GetSubsystem(i + 2)->GetId(), STag::fromChars(kEveryCabinClass[i].type));
    }
    // Local time follows the vehicle: 75 degrees west is 5 hours behind.
    auto* clock = dynamic_cast<CDigitalClockOATSystem*>(systems.GetSubsystem(7));
    ASSERT_NE(clock, nullptr);
    fixture.vehicle->SetPosition(SPosition(0.0, 1026000.0, 0.0));
    // What the vehicle's restart asks of its container.
    systems.NotifyHookD();
    EXPECT_EQ(clock->GetLocalOffset().hours, 5);
    // The clock runs in the simulation steps, four times a second.
    systems.frameTime = 0.125;
    for (int i = 0; i < 8; ++i) {
        systems.SimulateSystems();
        systems.UpdateSystems();
        systems.UpdateControlSystems();
    }
    // Its timer starts full: the first step counts a whole period.
    EXPECT_DOUBLE_EQ(clock->GetFlightTimer(), 1.25);
    // Copies of started systems own their announcers.
    for (int32_t i = 2; i <= static_cast<int32_t>(std::size(kEveryCabinClass)) + 1; ++i) {
        std::unique_ptr<CSubsystem> copy(systems.GetSubsystem(i)->Clone());
        EXPECT_EQ(copy->GetId(), systems.GetSubsystem(i)->GetId());
    }
    auto* cabin = dynamic_cast<CPressurization*>(systems.GetSubsystem(2));
    ASSERT_NE(cabin, nullptr);
    ASSERT_NE(cabin->GetWarningAnnouncer(), nullptr);
    EXPECT_EQ(cabin->GetWarningAnnouncer()->GetId(), STag('hcaw'));
}

} // namespace
