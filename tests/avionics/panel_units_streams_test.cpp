// The transponders, the KAP 140 head and the DME heads in vehicle files and
// situations: round trips of each class, the comments of the text form, and
// a saved situation read back into a fresh aircraft.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>

#include "avionics/radio/dme_panel.h"
#include "avionics/radio/kap140_radio.h"
#include "avionics/radio/transponder.h"
#include "avionics_fixture.h"

namespace {

using namespace avionics_test;

struct SUnitClass {
    const char* name;
    std::function<CSubsystem*()> make;
    // Items of a vehicle file and of a situation that differ from the
    // defaults.
    const char* vehicleItems;
    const char* situationItems;
};

const SUnitClass kUnits[] = {
    {"xpdr", [] { return new CTransponder; }, "<uNum>\n2\n<airc>\n87654321\n<lspd>\n40\n<uspd>\n250\n",
        "<tune>\n4521\n<mode>\n6\n<mswi>\n6\n"},
    {"kt76", [] { return new CBKXPDRKT76Radio; }, "<airc>\n11112222\n<uspd>\n120\n<seek>\n1\n",
        "<tune>\n7700\n<mode>\n5\n<smod>\n5\n"},
    {"ka14", [] { return new CBKKAP140Radio; }, "<uNum>\n1\n<high>\n1\n", "<tune>\n0\n"},
    {"dmep", [] { return new CDMEPanel; }, "<uNum>\n1\n<hold>\n<mode>\n2\n", "<mode>\n3\n"},
    {"dme2", [] { return new CDME2Panel; }, "<hold>\n<mode>\n3\n<sel_>\n2\n", "<mode>\n4\n<sel_>\n3\n"},
};

std::string objectText(const std::string& items) { return "<bgno>\n" + items + "<endo>\n"; }

std::string readFixture(const char* name)
{
    std::ifstream file(std::string(ZAV_TEST_DATA_DIR) + "/avionics/" + name, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

TEST(PanelUnitStreams, EachClassComesBackEqualInEveryKindAndForm)
{
    for (const SUnitClass& c : kUnits) {
        std::unique_ptr<CSubsystem> source(c.make());
        readObject(*source, objectText(c.vehicleItems), 'sveh');
        readObject(*source, objectText(c.situationItems), 'levl');
        for (STag kind : {STag('sveh'), STag('levl')}) {
            for (int32_t mode : kModes) {
                SCOPED_TRACE(std::string(c.name) + " " + kind.getText() + " " + std::to_string(mode));
                const std::string written = writeObject(*source, kind, mode);
                std::unique_ptr<CSubsystem> copy(c.make());
                readObject(*copy, written, kind, mode);
                EXPECT_EQ(writeObject(*copy, kind, mode), written);
            }
        }
        // And through a clone.
        std::unique_ptr<CSubsystem> clone(source->Clone());
        for (STag kind : {STag('sveh'), STag('levl')})
            EXPECT_EQ(writeObject(*clone, kind), writeObject(*source, kind)) << c.name << " " << kind.getText();
    }
}

TEST(PanelUnitStreams, TheTextFormPinsEveryComment)
{
    std::string text;
    for (const SUnitClass& c : kUnits) {
        std::unique_ptr<CSubsystem> unit(c.make());
        readObject(*unit, objectText(c.vehicleItems), 'sveh');
        readObject(*unit, objectText(c.situationItems), 'levl');
        text += std::string("# ") + c.name + "\n" + writeObject(*unit, 'sveh') + writeObject(*unit, 'levl');
    }
    if (std::getenv("ZAV_UPDATE_GOLDEN"))
        std::ofstream(std::string(ZAV_TEST_DATA_DIR) + "/avionics/panel_units.txt", std::ios::binary) << text;
    EXPECT_EQ(text, readFixture("panel_units.txt"));
}

TEST(PanelUnitStreams, ASavedSituationRestoresTheSwitchAndTheCode)
{
    const std::string vehicleFile = "<elec>\nelec\n<bgno>\n" + subsystem("xpdr") + subsystem("kt76") + "<endo>\n" +
        managerOf(radioEntry("rdio", "xpdr", 1) + radioEntry("rdio", "kt76", 1));
    std::string situation;
    {
        AvionicsVehicle source;
        source.read(vehicleFile);
        source.systems()->Initialize();
        auto* xpdr = source.subsystem<CTransponder>(1);
        auto* kt76 = source.subsystem<CBKXPDRKT76Radio>(2);
        ASSERT_NE(xpdr, nullptr);
        ASSERT_NE(kt76, nullptr);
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
    target.read(vehicleFile);
    readObject(*target.vehicle, situation, 'levl');
    for (int32_t position : {1, 2}) {
        auto* set = target.subsystem<CTransponder>(position);
        ASSERT_NE(set, nullptr);
        EXPECT_EQ(set->GetModeSwitch(), CTransponder::kModeAltitude) << position;
        EXPECT_EQ(set->GetCode(), 4521) << position;
    }
    EXPECT_STREQ(target.subsystem<CBKXPDRKT76Radio>(2)->GetEntryText(), "4521");
}

} // namespace
