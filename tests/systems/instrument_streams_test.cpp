// An 'elec' block with every instrument, vacuum and de-ice class (a gauge
// with two pumps among them) goes through vehicle and situation streams,
// text and binary, and comes back equal; the text is pinned with its
// comments, and a copy of the block keeps its own pumps and announcers.
#include <gtest/gtest.h>

#include <string>

#include "systems_streams.h"
#include "instrument_fixtures.h"
#include "sim/sim_stream.h"
#include "systems/instruments/deice.h"
#include "systems/instruments/gyros.h"
#include "systems/instruments/pitot_static.h"
#include "systems/instruments/vacuum.h"

using container_test::entry;
using container_test::goldenText;
using container_test::VehicleWithSystems;

namespace {

using instrument_test::pump;

// Every class with items that differ from their defaults, so that each is
// written.
std::string everyInstrument()
{
    // The order gives each entry its position, 1 to 13, by which the tests fetch it: 'alti' is 1,
    // 'suct' 6 and 'carb' 13, so an entry put in the middle shifts the later numbers. An 'aray'
    // starts with its count: "2, 1, 3" lists 1 and 3, and "1, 4" lists just 4. Tags such as
    // 'mbar', 'regd' and 'drip' take no value; their presence sets the flag.
    return entry("alti", "<gNum>\n1\n<Koll>\n30.12\n<altK>\n-180.5\n<dh__>\n250\n<hiKn>\n31.5\n<loKn>\n28\n<mbar>\n") +
        entry("vsi_", "<gNum>\n1\n<timK>\n0.5\n") + entry("sped", "<gNum>\n1\n<rMmo>\n0.78\n<rVmo>\n340\n") +
        entry("phsw", "<aray>\n2\n1\n3\n") + entry("sssw", "<gNum>\n2\n<aray>\n1\n4\n") +
        entry("suct", "<timK>\n2\n" + pump("<eNum>\n1\n<suct>\n4\n<dIce>\n16\n<Lrpm>\n600\n<Hrpm>\n1800\n<mSct>\n1\n") +
                          pump("<eNum>\n2\n")) +
        entry("atti", "<prat>\n90\n<regd>\n") + entry("gyro", "<step>\n5\n<nErr>\n<aRat>\n10\n") +
        entry("turn", "<tilt>\n2\n") + entry("mcmp", "<roll>\n20\n<acel>\n8\n") +
        entry("sdic", "<cycT>\n45\n<drip>\n") + entry("pdic", "<aray>\n2\n1\n2\n<heat>\n20\n<cycT>\n40\n") +
        entry("carb", "<eNum>\n2\n<step>\n0.1\n");
}

} // namespace

// The getters are checked as well as the text, because an item read into the wrong field and
// written from it again would still give equal text.
TEST(InstrumentStreams, EveryClassComesBackEqualInBothKindsAndForms)
{
    for (int32_t mode : sim_test::kModes) {
        SCOPED_TRACE(mode);
        // A fresh vehicle for each mode, so that no value left by the previous pass can stand in
        // for one the stream failed to bring.
        VehicleWithSystems second;
        auto& copy = container_test::expectRoundTrip(everyInstrument(), mode, second);
        ASSERT_EQ(copy.GetSubsystems()->count(), 13);

        // The values themselves, not only their text.
        auto& altimeter = second.at<CAltimeter>(1);
        EXPECT_DOUBLE_EQ(altimeter.GetKollsmanInches(), 30.12);
        EXPECT_DOUBLE_EQ(altimeter.GetAltitudeCorrection(), -180.5);
        EXPECT_DOUBLE_EQ(altimeter.GetDecisionHeight(), 250.0);
        EXPECT_EQ(altimeter.GetKollsmanUnit(), 1);
        EXPECT_EQ(second.at<CStaticSourceControl>(5).GetPortNumbers(), (std::vector<int32_t>{4}));
        EXPECT_EQ(second.at<CStaticSourceControl>(5).GetGroupNumber(), 2);
        auto& gauge = second.at<CSuctionGage>(6);
        // Positions in the block count from 1, but GetPump counts from 0: pump 0 is on engine 1
        // with target 4, pump 1 on engine 2.
        ASSERT_EQ(gauge.GetPumpCount(), 2u);
        EXPECT_EQ(gauge.GetPump(0)->GetTargetPressure(), 4);
        EXPECT_EQ(gauge.GetPump(1)->GetEngineNumber(), 2);
        EXPECT_EQ(second.at<CAttitudeIndicator>(7).IsRegulated(), 1);
        EXPECT_EQ(second.at<CDirectionalGyro>(8).GetAutoAlign(), 1);
        // The file gives degrees and the compass answers in radians: 20 becomes about 0.349.
        EXPECT_DOUBLE_EQ(second.at<CMagneticCompass>(10).GetRollFader(), 20.0 * 0.017453292519943334);
        EXPECT_EQ(second.at<CSurfaceDeice>(11).IsDrip(), 1);
        EXPECT_EQ(second.at<CPropellerDeice>(12).GetEngines(), (std::vector<int32_t>{1, 2}));
        EXPECT_EQ(second.at<CEngineAntiIce>(13).GetEngineNumber(), 2);
    }
}

TEST(InstrumentStreams, TheBlockIsPinnedWithItsComments)
{
    VehicleWithSystems fixture;
    auto& systems = fixture.read(everyInstrument());
    // The written text must equal the stored text, so a changed tag, comment or order of items
    // needs the golden files changed with it.
    EXPECT_EQ(sim_test::writeObject(systems, 'sveh'), goldenText("instruments.sveh.txt"));
    EXPECT_EQ(sim_test::writeObject(systems, 'levl'), goldenText("instruments.levl.txt"));
}

TEST(InstrumentStreams, ASituationBringsNoPumpsAndNoEngineList)
{
    // Read as a vehicle's, the block has one pump and the engine list {1}. The situation then
    // offers a pump on engine 2 and the list {3, 4}; neither the pump count nor the list may
    // change.
    VehicleWithSystems fixture;
    auto& systems = fixture.read(entry("suct", pump("<eNum>\n1\n")) + entry("pdic", "<aray>\n1\n1\n"));
    // A situation names each entry by its place.
    sim_test::readObject(systems,
        "<bgno>\n<subs>\nsuct\n1\n<bgno>\n" + pump("<eNum>\n2\n") + "<endo>\n<subs>\npdic\n2\n<bgno>\n" +
            "<aray>\n2\n3\n4\n<endo>\n<endo>\n",
        'levl');
    EXPECT_EQ(fixture.at<CSuctionGage>(1).GetPumpCount(), 1u);
    EXPECT_EQ(fixture.at<CPropellerDeice>(2).GetEngines(), (std::vector<int32_t>{1}));
}

TEST(InstrumentStreams, ACopyKeepsItsOwnPumpsAndAnnouncers)
{
    instrument_test::InstrumentBench bench;
    // The engines are added before the start, so that engines 1 and 2, which the pumps name, exist
    // when the systems initialize.
    bench.engines(2);
    auto& systems = bench.start(everyInstrument());
    std::unique_ptr<CSystems> copy(systems.Clone());
    ASSERT_EQ(copy->GetSubsystems()->count(), 13);
    // Equal text shows that the values were copied but cannot tell a shared pump or announcer from
    // a copied one; the pointer comparisons below do that.
    EXPECT_EQ(sim_test::writeObject(*copy, 'sveh'), sim_test::writeObject(systems, 'sveh'));
    EXPECT_EQ(sim_test::writeObject(*copy, 'levl'), sim_test::writeObject(systems, 'levl'));
    auto* gauge = dynamic_cast<CSuctionGage*>(copy->GetSubsystem(6));
    ASSERT_NE(gauge, nullptr);
    ASSERT_EQ(gauge->GetPumpCount(), 2u);
    EXPECT_NE(gauge->GetPump(0), bench.at<CSuctionGage>(6).GetPump(0));
    EXPECT_NE(gauge->GetPump(0)->GetInoperativeAnnouncer(),
        bench.at<CSuctionGage>(6).GetPump(0)->GetInoperativeAnnouncer());
    EXPECT_EQ(gauge->GetPump(0)->GetInoperativeAnnouncer()->GetId(), STag('inop'));
    auto* altimeter = dynamic_cast<CAltimeter*>(copy->GetSubsystem(1));
    ASSERT_NE(altimeter, nullptr);
    ASSERT_NE(altimeter->GetDecisionHeightAnnouncer(), nullptr);
    EXPECT_NE(altimeter->GetDecisionHeightAnnouncer(), bench.at<CAltimeter>(1).GetDecisionHeightAnnouncer());
}
