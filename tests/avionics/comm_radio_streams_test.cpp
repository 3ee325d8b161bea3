// The communication radios, the audio panel and the KX 155 in vehicle files
// and situations: round trips of each class, the comments of the text form,
// and a saved situation with a KX 155 read back into a fresh aircraft.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>

#include "avionics/radio/audio_panel.h"
#include "avionics/radio/comm_radio.h"
#include "avionics/radio/kx155_radio.h"
#include "avionics_fixture.h"

namespace {

using namespace avionics_test;

struct SCommClass {
    const char* name;
    std::function<CRadio*()> make;
    const char* vehicleItems;
    std::string situationItems;
};

std::string memories()
{
    std::string text = "<comm>\n";
    for (int i = 0; i < 32; ++i) text += std::to_string(118.0 + 0.025 * i) + "\n";
    return text;
}

const SCommClass kCommClasses[] = {
    {"comm", [] { return new CCommRadio; }, "<uNum>\n2\n<seek>\n0.025\n", "<tune>\n121.5\n"},
    {"hifr", [] { return new CHFCommRadio; }, "<uNum>\n1\n<high>\n25000.0\n", "<tune>\n8815.5\n"},
    {"adio", [] { return new CAudioPanelRadio; }, "<uNum>\n1\n", "<tune>\n0\n"},
    {"kx15", [] { return new CBKNavCommKX155Radio; }, "<uNum>\n1\n<lowf>\n108.0\n",
        "<coma>\n121.5\n<coms>\n124.35\n<nava>\n110.5\n<navs>\n113.9\n" + memories() +
            "<nobs>\n275\n<nmod>\n4\n<cmod>\n1\n"},
};

std::string objectText(const std::string& items) { return "<bgno>\n" + items + "<endo>\n"; }

TEST(CommRadioStreams, EachClassComesBackEqualInEveryKindAndForm)
{
    for (const SCommClass& c : kCommClasses)
        expectRoundTrips(c.name, c.make, objectText(c.vehicleItems), objectText(c.situationItems));
}

TEST(CommRadioStreams, TheTextFormPinsEveryComment)
{
    std::string text;
    for (const SCommClass& c : kCommClasses) {
        std::unique_ptr<CRadio> radio(c.make());
        readObject(*radio, objectText(c.vehicleItems), 'sveh');
        readObject(*radio, objectText(c.situationItems), 'levl');
        text += std::string("# ") + c.name + "\n" + writeObject(*radio, 'sveh') + writeObject(*radio, 'levl');
    }
    const std::string path = std::string(ZAV_TEST_DATA_DIR) + "/avionics/comm_radios.txt";
    if (std::getenv("ZAV_UPDATE_GOLDEN")) std::ofstream(path, std::ios::binary) << text;
    std::ifstream file(path, std::ios::binary);
    std::stringstream golden;
    golden << file.rdbuf();
    EXPECT_EQ(text, golden.str());
}

TEST(CommRadioStreams, AnEmptyMemoryBankIsNotWritten)
{
    CBKNavCommKX155Radio radio;
    EXPECT_NE(writeObject(radio, 'levl').find("<comm>"), std::string::npos);
    for (int i = 0; i < 32; ++i) radio.SetMemoryFrequency(0.0, 2, i);
    EXPECT_EQ(writeObject(radio, 'levl').find("<comm>"), std::string::npos);
    radio.SetMemoryFrequency(119.5, 2, 17);
    EXPECT_NE(writeObject(radio, 'levl').find("<comm>"), std::string::npos);
}

TEST(CommRadioStreams, ASavedKX155ComesBackIntoAFreshAircraft)
{
    const std::string vehicleFile = "<elec>\nelec\n<bgno>\n" + subsystem("kx15") + "<endo>\n" +
        managerOf(radioEntry("rdio", "kx15", 1));
    std::string situation;
    {
        AvionicsVehicle source;
        source.read(vehicleFile);
        source.systems()->Initialize();
        auto* kx155 = source.subsystem<CBKNavCommKX155Radio>(1);
        ASSERT_NE(kx155, nullptr);
        kx155->SetMemoryFrequency(122.8, 2, 0);
        kx155->SetMemoryFrequency(135.975, 2, 31);
        kx155->SetObs(275);
        for (int i = 0; i < 4; ++i) kx155->NextNavMode();
        CVRKTime timer;
        timer.min = 12;
        timer.sec = 34;
        kx155->SetNavTimer(timer);
        kx155->SetCommFrequency(126.7, 0);
        situation = writeObject(*source.vehicle, 'levl');
    }
    AvionicsVehicle target;
    target.read(vehicleFile);
    readObject(*target.vehicle, situation, 'levl');
    auto* kx155 = target.subsystem<CBKNavCommKX155Radio>(1);
    ASSERT_NE(kx155, nullptr);
    EXPECT_EQ(kx155->GetMemoryFrequency(2, 0), 122.8);
    EXPECT_EQ(kx155->GetMemoryFrequency(2, 31), 135.975);
    EXPECT_EQ(kx155->GetMemoryFrequency(2, 5), 118.0);
    EXPECT_EQ(kx155->GetObs(), 275);
    EXPECT_EQ(kx155->GetNavMode(), 4);
    EXPECT_EQ(kx155->GetCommFrequency(0), 126.7);
    CVRKTime timer;
    kx155->GetNavTimer(timer);
    EXPECT_EQ(timer.min, 12);
    EXPECT_EQ(timer.sec, 34);
}

} // namespace
