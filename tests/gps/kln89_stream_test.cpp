// The KLN 89 in vehicle and situation files: its links to the fuel and
// airspeed systems and the airport page's block, both forms, and what a
// clone and an aircraft's systems make of it.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "gps/kln89_fakes.h"
#include "gps/radio/gps_install.h"
#include "gps/radio/kln89_radio.h"
#include "golden_text.h"
#include "foundation/streams/memory_stream.h"
#include "sim/sim_stream.h"
#include "systems/container_fixture.h"
#include "systems/fuel/fuel_computer.h"
#include "systems/instruments/pitot_static.h"

namespace {

using gps_test::CountedChecks;

// Both links, and an airport page block with what a later page keeps in it:
// a blank page skips it, nested objects too.
const std::string kReceiverItems = "<mFMS>\n<bgno>\n<grou>\nfmnt\n<user>\nHARDWARE,OTHER\n<endo>\n"
                                   "<mSpd>\n<bgno>\n<grou>\nsped\n<endo>\n";
const std::string kAirportBlock = "<arpt>\n<bgno>\n<rmrk>\nLIGHTS ON REQUEST\n<list>\n<bgno>\n<rmrk>\nX\n<endo>\n<endo>\n";

std::string objectText(const std::string& items) { return "<bgno>\n" + items + "<endo>\n"; }

using gps_test::golden;

uint32_t groupOf(const EventMessage* link) { return link ? static_cast<uint32_t>(link->GetGroup()) : 0; }

TEST(KLN89Files, LinksAndAirportBlockRoundTrip)
{
    struct SCase {
        uint32_t kind;
        std::string items;
    };
    const SCase cases[] = {
        { 'sveh', kReceiverItems },
        { 'levl', kReceiverItems + kAirportBlock },
    };
    for (const SCase& c : cases) {
        for (const int32_t mode : sim_test::kModes) {
            SCOPED_TRACE(std::string(STag(c.kind).getText()) + (mode == kTextStream ? " text" : " binary"));
            CKLN89GPSRadio first;
            sim_test::readObject(first, objectText(c.items), STag(c.kind));
            EXPECT_EQ(groupOf(first.getFuelManagementLink()), 'fmnt');
            EXPECT_EQ(groupOf(first.getAirspeedIndicatorLink()), 'sped');
            const std::string written = sim_test::writeObject(first, STag(c.kind), mode);
            CKLN89GPSRadio second;
            sim_test::readObject(second, written, STag(c.kind), mode);
            EXPECT_EQ(groupOf(second.getFuelManagementLink()), 'fmnt');
            EXPECT_EQ(groupOf(second.getAirspeedIndicatorLink()), 'sped');
            EXPECT_EQ(sim_test::writeObject(second, STag(c.kind), mode), written);
        }
    }
}

// The comments and the layout, pinned: the links in both kinds of file, the
// airport page as one block in a situation.
TEST(KLN89Files, WrittenText)
{
    const struct {
        uint32_t kind;
        const char* file;
    } cases[] = { { 'sveh', "kln89_receiver.sveh.txt" }, { 'levl', "kln89_receiver.levl.txt" } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        CKLN89GPSRadio receiver;
        sim_test::readObject(receiver, objectText(kReceiverItems), STag(c.kind));
        const std::string expected = golden(c.file);
        ASSERT_FALSE(expected.empty());
        EXPECT_EQ(sim_test::writeObject(receiver, STag(c.kind)), expected);
    }
}

TEST(KLN89Files, ItemsAfterTheAirportBlockStillRead)
{
    CKLN89GPSRadio receiver;
    sim_test::readObject(receiver, objectText(kAirportBlock + kReceiverItems), 'levl');
    EXPECT_EQ(groupOf(receiver.getFuelManagementLink()), 'fmnt');
    EXPECT_EQ(groupOf(receiver.getAirspeedIndicatorLink()), 'sped');
}

// Files of old put the airport page's items loose after its tag, the tag
// last of all when the page had nothing: the receiver still ends where it
// ends, and its links are read.
TEST(KLN89Files, LooseAirportPageItemsOfOldFiles)
{
    const std::string cases[] = {
        "<arpt>\n<rmrk>\nLIGHTS\n" + kReceiverItems,
        kReceiverItems + "<arpt>\n",
        kReceiverItems + "<arpt>\n<rmrk>\nLIGHTS\n",
    };
    for (const std::string& items : cases) {
        SCOPED_TRACE(items);
        // The receiver, and another object after it.
        std::string text = objectText(items) + "<bgno>\n<endo>\n";
        CMemoryStream in(text.data(), static_cast<int32_t>(text.size()), 'levl', false, kTextStream);
        CKLN89GPSRadio receiver;
        receiver.ReadObject(in, true);
        EXPECT_EQ(groupOf(receiver.getFuelManagementLink()), 'fmnt');
        EXPECT_EQ(groupOf(receiver.getAirspeedIndicatorLink()), 'sped');
        CKLN89GPSRadio next;
        next.ReadObject(in, true);
        EXPECT_TRUE(in.AtEnd());
    }
}

TEST(KLN89Files, CloneKeepsClassLinksAndLeg)
{
    CKLN89GPSRadio receiver;
    sim_test::readObject(receiver, objectText(kReceiverItems), 'sveh');
    const SPosition from(0, 0, 0);
    const SPosition to(600, 0, 0);
    receiver.setActiveFromWaypoint("AAA", &from, 0.0, CKLN89GPSRadio::kAirport);
    receiver.setActiveToWaypoint("BBB", &to, 0.0, CKLN89GPSRadio::kVOR);
    receiver.rebuildWaypointSegment();
    receiver.distVelUnits = 1;
    std::unique_ptr<CSubsystem> copy(receiver.Clone());
    auto* cloned = dynamic_cast<CKLN89GPSRadio*>(copy.get());
    ASSERT_NE(cloned, nullptr);
    EXPECT_EQ(groupOf(cloned->getFuelManagementLink()), 'fmnt');
    EXPECT_EQ(groupOf(cloned->getAirspeedIndicatorLink()), 'sped');
    EXPECT_EQ(cloned->distVelUnits, 1);
    ASSERT_NE(cloned->GetActiveSegment(), nullptr);
    EXPECT_EQ(cloned->GetActiveSegment()->GetEndPoint(1), to);
    // The copy writes what the original writes.
    EXPECT_EQ(sim_test::writeObject(*cloned, 'sveh'), sim_test::writeObject(receiver, 'sveh'));
    // It is not started: it builds its pages at its own start-up.
    EXPECT_EQ(cloned->isInitialized(), 0);
    EXPECT_EQ(cloned->GetChildCount(), 0);
}

TEST(KLN89Files, DuplicateIsAStartedCopy)
{
    CountedChecks checks;
    CKLN89GPSRadio receiver;
    receiver.Initialize();
    receiver.SetCircuitState(1);
    receiver.StartUp();
    receiver.setState(CKLN89GPSRadio::kStateNAV);
    receiver.pressButton(16);
    const SPosition to(600, 0, 0);
    receiver.setActiveToWaypoint("BBB", &to, 0.0, CKLN89GPSRadio::kVOR);
    receiver.setNavigationMode(CKLN89GPSRadio::kDirectTo);
    receiver.setDisplayScale(1);
    std::unique_ptr<CKLN89GPSRadio> copy(receiver.Duplicate());
    EXPECT_EQ(copy->getActiveTo().ident, "BBB");
    EXPECT_EQ(copy->getActiveToWaypointType(), CKLN89GPSRadio::kVOR);
    EXPECT_EQ(copy->getNavigationMode(), CKLN89GPSRadio::kDirectTo);
    EXPECT_EQ(copy->getDisplayScale(), 1);
    EXPECT_EQ(copy->getPreviousPage(), copy->getPage(CKLN89GPSRadio::kPagePowerOn));
    EXPECT_EQ(copy->isInitialized(), 1);
    EXPECT_EQ(copy->GetChildCount(), CKLN89GPSRadio::kPageCount);
    EXPECT_EQ(copy->getState(), CKLN89GPSRadio::kStateNAV);
    ASSERT_NE(copy->getFocusPage(), nullptr);
    EXPECT_EQ(copy->getFocusPage(), copy->getPage(CKLN89GPSRadio::kPageVOR));
}

// In an aircraft's systems: the links find their systems when the set is
// connected, and the start-up at every SetReady adds the pages once.
TEST(KLN89Files, InTheAircraftsSystems)
{
    CountedChecks checks;
    container_test::VehicleWithSystems fixture;
    installGps();
    CSystems& systems = fixture.read(container_test::entry("fmnt") + container_test::entry("sped") +
                                     container_test::entry("gpsr", kReceiverItems));
    systems.Initialize();
    auto* receiver = dynamic_cast<CKLN89GPSRadio*>(systems.FindSubsystemOfType('gpsr'));
    ASSERT_NE(receiver, nullptr);
    EXPECT_EQ(receiver->GetFuelManagement(), dynamic_cast<CFuelManagement*>(systems.FindSubsystemOfType('fmnt')));
    EXPECT_NE(receiver->GetFuelManagement(), nullptr);
    EXPECT_EQ(receiver->GetAirspeedIndicator(),
              dynamic_cast<CAirspeedIndicator*>(systems.FindSubsystemOfType('sped')));
    EXPECT_NE(receiver->GetAirspeedIndicator(), nullptr);
    for (int ready = 0; ready < 3; ++ready) systems.NotifyHookD();
    EXPECT_EQ(receiver->GetChildCount(), CKLN89GPSRadio::kPageCount);
    EXPECT_EQ(receiver->GetAnnouncers()->count(), 2);
    EXPECT_EQ(receiver->isInitialized(), 1);
    EXPECT_EQ(receiver->getPowerOn(), 1);
}

} // namespace
