// The communication radios, the audio panel and the KX 155 in vehicle files
// and situations: round trips of each class, the comments of the text form,
// and a saved situation with a KX 155 read back into a fresh aircraft.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "avionics/radio/audio_panel.h"
#include "avionics/radio/comm_radio.h"
#include "avionics/radio/kx155_radio.h"
#include "avionics_stream_checks.h"

namespace {

using namespace avionics_test;

std::string memories()
{
    // Thirty-two frequencies in steps of 0.025, from 118.0 up to 118.775, one to a line after the
    // <comm> tag.
    std::string text = "<comm>\n";
    for (int i = 0; i < 32; ++i) text += std::to_string(118.0 + 0.025 * i) + "\n";
    return text;
}

// Each row gives the stream tag, a function that makes a new object, and two texts of items for
// that class. The round trip and golden text tests share the table, so a row added here is covered
// by both.
const SStreamedClass kCommClasses[] = {
    {"comm", [] { return new CCommRadio; }, "<uNum>\n2\n<seek>\n0.025\n", "<tune>\n121.5\n"},
    {"hifr", [] { return new CHFCommRadio; }, "<uNum>\n1\n<high>\n25000.0\n", "<tune>\n8815.5\n"},
    {"adio", [] { return new CAudioPanelRadio; }, "<uNum>\n1\n", "<tune>\n0\n"},
    {"kx15", [] { return new CBKNavCommKX155Radio; }, "<uNum>\n1\n<lowf>\n108.0\n",
        "<coma>\n121.5\n<coms>\n124.35\n<nava>\n110.5\n<navs>\n113.9\n" + memories() +
            "<nobs>\n275\n<nmod>\n4\n<cmod>\n1\n"},
};

TEST(CommRadioStreams, EachClassComesBackEqualInEveryKindAndForm)
{
    for (const SStreamedClass& c : kCommClasses) {
        expectRoundTrips(c);
        // A clone is a radio of its own.
        std::unique_ptr<CSubsystem> source(c.make());
        std::unique_ptr<CSubsystem> clone(source->Clone());
        // The radio id must not be copied with the rest. The casts rely on every class in the
        // table being a CRadio.
        EXPECT_NE(static_cast<CRadio*>(clone.get())->GetRadioId(), static_cast<CRadio*>(source.get())->GetRadioId());
    }
}

TEST(CommRadioStreams, TheTextFormPinsEveryComment) { expectGoldenText(kCommClasses, "comm_radios.txt"); }

// The bank is written as a whole or not at all. A new radio already has frequencies in it; with
// all 32 at 0 the tag disappears, and a single one at index 17 brings it back.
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
    // Both aircraft are built from the same text, so the situation finds the same subsystems in
    // the same places.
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
        // The mode starts at 0, so four steps reach 4, the value expected after reading.
        for (int i = 0; i < 4; ++i) kx155->NextNavMode();
        CVRKTime timer;
        timer.min = 12;
        timer.sec = 34;
        kx155->SetNavTimer(timer);
        kx155->SetCommFrequency(126.7, 0);
        // The source aircraft ends with this block. Only the text is carried over to the target.
        situation = writeObject(*source.vehicle, 'levl');
    }
    AvionicsVehicle target;
    target.read(vehicleFile);
    readObject(*target.vehicle, situation, 'levl');
    auto* kx155 = target.subsystem<CBKNavCommKX155Radio>(1);
    ASSERT_NE(kx155, nullptr);
    EXPECT_EQ(kx155->GetMemoryFrequency(2, 0), 122.8);
    EXPECT_EQ(kx155->GetMemoryFrequency(2, 31), 135.975);
    // Memory 5 was not changed, so it must come back with the radio's own starting value.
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
