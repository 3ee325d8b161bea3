// The transponders, the KAP 140 head and the DME heads in vehicle files and
// situations: round trips of each class, the comments of the text form, and
// a saved situation read back into a fresh aircraft.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "avionics/radio/dme_panel.h"
#include "avionics/radio/kap140_radio.h"
#include "avionics/radio/transponder.h"
#include "avionics_stream_checks.h"

namespace {

using namespace avionics_test;

// Holds sample streams for five panel units and checks that they survive writing and reading. Each
// row gives a type tag, a factory and two sample texts; the round-trip and golden-text tests both
// run over this table, so a new row is covered by both and changes the expected golden text. The
// last test instead sets up two transponders in one aircraft, saves it as a situation and reads
// that into a second aircraft.
const SStreamedClass kUnits[] = {
    {"xpdr", [] { return new CTransponder; }, "<uNum>\n2\n<airc>\n87654321\n<lspd>\n40\n<uspd>\n250\n",
        "<tune>\n4521\n<mode>\n6\n<mswi>\n6\n"},
    {"kt76", [] { return new CBKXPDRKT76Radio; }, "<airc>\n11112222\n<uspd>\n120\n<seek>\n1\n",
        "<tune>\n7700\n<mode>\n5\n<smod>\n5\n"},
    {"ka14", [] { return new CBKKAP140Radio; }, "<uNum>\n1\n<high>\n1\n", "<tune>\n0\n"},
    {"dmep", [] { return new CDMEPanel; }, "<uNum>\n1\n<hold>\n<mode>\n2\n", "<mode>\n3\n"},
    {"dme2", [] { return new CDME2Panel; }, "<hold>\n<mode>\n3\n<sel_>\n2\n", "<mode>\n4\n<sel_>\n3\n"},
};

TEST(PanelUnitStreams, EachClassComesBackEqualInEveryKindAndForm)
{
    for (const SStreamedClass& c : kUnits) expectRoundTrips(c);
}

TEST(PanelUnitStreams, TheTextFormPinsEveryComment) { expectGoldenText(kUnits, "panel_units.txt"); }

TEST(PanelUnitStreams, ASavedSituationRestoresTheSwitchAndTheCode)
{
    const std::string vehicleFile = "<elec>\nelec\n<bgno>\n" + subsystem("xpdr") + subsystem("kt76") + "<endo>\n" +
        managerOf(radioEntry("rdio", "xpdr", 1) + radioEntry("rdio", "kt76", 1));
    std::string situation;
    {
        // The source lives only in this block, so the string alone carries its state to the
        // target.
        AvionicsVehicle source;
        source.read(vehicleFile);
        source.systems()->Initialize();
        auto* xpdr = source.subsystem<CTransponder>(1);
        auto* kt76 = source.subsystem<CBKXPDRKT76Radio>(2);
        ASSERT_NE(xpdr, nullptr);
        ASSERT_NE(kt76, nullptr);
        // The KT 76 class is handled through its base, so one loop sets up both units.
        for (CTransponder* set : {xpdr, static_cast<CTransponder*>(kt76)}) {
            set->SetCode(4521);
            set->ModeSwitchUp();
            set->ModeSwitchUp();
            set->ModeSwitchUp();
            ASSERT_EQ(set->GetModeSwitch(), CTransponder::kModeAltitude);
        }
        situation = writeObject(*source.vehicle, 'levl');
    }
    AvionicsVehicle target;
    // The vehicle file comes first, creating the units that the situation then fills in.
    target.read(vehicleFile);
    readObject(*target.vehicle, situation, 'levl');
    for (int32_t position : {1, 2}) {
        auto* set = target.subsystem<CTransponder>(position);
        ASSERT_NE(set, nullptr);
        EXPECT_EQ(set->GetModeSwitch(), CTransponder::kModeAltitude) << position;
        EXPECT_EQ(set->GetCode(), 4521) << position;
    }
    // The entry text has to agree with the restored code as well.
    EXPECT_STREQ(target.subsystem<CBKXPDRKT76Radio>(2)->GetEntryText(), "4521");
}

} // namespace
