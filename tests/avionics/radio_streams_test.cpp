// The radios in vehicle files and situations: round trips of each class,
// the comments of the text form, values that are no numbers, and a saved
// situation read back into a fresh aircraft.
#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <memory>
#include <string>

#include "avionics/radio/auto_direction_finder.h"
#include "avionics/radio/nav_radio.h"
#include "avionics_stream_checks.h"
#include "foundation/streams/memory_stream.h"
#include "foundation/streams/tagged_stream.h"

namespace {

using namespace avionics_test;

const SStreamedClass kClasses[] = {
    {"navi", [] { return new CNavRadio; }, "<uNum>\n2\n<lowf>\n108.5\n<high>\n117.5\n<seek>\n0.025\n",
        "<tune>\n113.9\n<stby>\n110.3\n"},
    {"rnav", [] { return new CRNavRadio; }, "<uNum>\n1\n<high>\n117.9\n<seek>\n0.1\n",
        "<tune>\n112.2\n<stby>\n109.55\n"},
    {"adfr", [] { return new CAutoDirectionFinder; }, "<uNum>\n1\n<frct>\n",
        "<tune>\n350\n<stby>\n1020.5\n<mode>\n1\n<ftim>\n65.5\n<etim>\n12\n<bfo_>\n<sby_>\n<etst>\n"},
};

TEST(RadioStreams, EachClassComesBackEqualInEveryKindAndForm)
{
    for (const SStreamedClass& c : kClasses) {
        expectRoundTrips(c);
        // A clone is a radio of its own.
        std::unique_ptr<CSubsystem> source(c.make());
        std::unique_ptr<CSubsystem> clone(source->Clone());
        EXPECT_NE(static_cast<CRadio*>(clone.get())->GetRadioId(), static_cast<CRadio*>(source.get())->GetRadioId());
    }
}

TEST(RadioStreams, TheTextFormPinsEveryComment) { expectGoldenText(kClasses, "radios.txt"); }

// A binary object whose items all carry the value.
std::string binaryObject(std::initializer_list<uint32_t> tags, double value)
{
    CMemoryStream stream(1 << 12, 'sveh', false, kBinaryStream);
    stream.WriteTag('bgno');
    for (uint32_t tag : tags) {
        stream.WriteTag(tag);
        stream.WriteDouble(value);
    }
    stream.WriteTag('endo');
    return std::string(stream.GetBuffer(), static_cast<size_t>(stream.GetPosition()));
}

TEST(RadioStreams, ValuesThatAreNoNumbersAreNotTaken)
{
    CNavRadio radio;
    readObject(radio, objectText("<lowf>\n108.5\n<seek>\n0.025\n"), 'sveh');
    readObject(radio, objectText("<tune>\n113.9\n<stby>\n110.3\n"), 'levl');
    const double bad[] = {std::nan(""), INFINITY, -INFINITY};
    for (double value : bad) {
        SCOPED_TRACE(value);
        readObject(radio, binaryObject({'lowf', 'high', 'seek'}, value), 'sveh', kBinaryStream);
        readObject(radio, binaryObject({'tune', 'stby'}, value), 'levl', kBinaryStream);
        EXPECT_EQ(radio.GetLowLimit(), 108.5);
        EXPECT_EQ(radio.GetHighLimit(), 117.95);
        EXPECT_EQ(radio.GetSeekIncrement(), 0.025);
        EXPECT_NEAR(radio.GetFrequency(0), 113.9, 1e-9);
        EXPECT_NEAR(radio.GetStandby(), 110.3, 1e-9);
    }
    // The same items with a number are taken.
    readObject(radio, binaryObject({'tune', 'stby'}, 109.2), 'levl', kBinaryStream);
    EXPECT_NEAR(radio.GetFrequency(0), 109.2, 1e-9);
    EXPECT_NEAR(radio.GetStandby(), 109.2, 1e-9);
}

TEST(RadioStreams, ASituationDecidesEveryFlagOfTheDirectionFinder)
{
    // The set comes from the factory with power, ADF, FLT and the elapsed
    // timer on; a situation that names only the FRQ flag leaves only that on.
    CAutoDirectionFinder adf;
    readObject(adf, objectText("<sby_>\n"), 'levl');
    EXPECT_EQ(adf.GetADFFlags(), CAutoDirectionFinder::kFRQ);
    // The tenths belong to the vehicle file and stay.
    readObject(adf, objectText("<frct>\n"), 'sveh');
    readObject(adf, objectText("<powr>\n<mode>\n7\n"), 'levl');
    EXPECT_EQ(adf.GetADFFlags(), CAutoDirectionFinder::kPower | CAutoDirectionFinder::kTenths);
    EXPECT_EQ(adf.GetMode(), CAutoDirectionFinder::kModeTone);
    EXPECT_DOUBLE_EQ(adf.GetSeekIncrement(), 0.1);
}

TEST(RadioStreams, ASavedSituationComesBackIntoAFreshAircraft)
{
    const std::string vehicleFile = twoNavsAndADF() +
        managerOf(radioEntry("rdio", "navi", 1) + radioEntry("rdio", "navi", 2) + radioEntry("rdio", "adfr", 1));
    std::string situation;
    uint32_t flags = 0;
    {
        AvionicsVehicle source;
        source.read(vehicleFile);
        source.systems()->Initialize();
        auto* nav = source.subsystem<CNavRadio>(1);
        auto* adf = source.subsystem<CAutoDirectionFinder>(3);
        ASSERT_NE(nav, nullptr);
        ASSERT_NE(adf, nullptr);
        nav->SetFrequency(113.9);
        nav->SetStandby(110.3);
        adf->SetFrequency(350.0);
        adf->PressFRQ();
        adf->Update(65.0);
        // Power off at the knob.
        adf->ModeDown();
        adf->ModeDown();
        flags = adf->GetADFFlags();
        ASSERT_EQ(flags & CAutoDirectionFinder::kPower, 0u);
        ASSERT_NE(flags & CAutoDirectionFinder::kFRQ, 0u);
        ASSERT_NE(flags & CAutoDirectionFinder::kETRunning, 0u);
        situation = writeObject(*source.vehicle, 'levl');
    }
    AvionicsVehicle target;
    target.read(vehicleFile);
    readObject(*target.vehicle, situation, 'levl');
    auto* nav = target.subsystem<CNavRadio>(1);
    auto* adf = target.subsystem<CAutoDirectionFinder>(3);
    EXPECT_NEAR(nav->GetFrequency(0), 113.9, 1e-9);
    EXPECT_NEAR(nav->GetStandby(), 110.3, 1e-9);
    EXPECT_EQ(adf->GetFrequency(0), 350.0);
    EXPECT_EQ(adf->GetADFFlags() & ~CAutoDirectionFinder::kWasOn & ~CAutoDirectionFinder::kInFlight,
        flags & ~CAutoDirectionFinder::kWasOn & ~CAutoDirectionFinder::kInFlight);
    EXPECT_EQ(adf->GetMode(), CAutoDirectionFinder::kModeOff);
    EXPECT_EQ(adf->GetElapsedTimer(), 65.0);
    EXPECT_EQ(adf->GetFlightTimer(), 65.0);
}

} // namespace
