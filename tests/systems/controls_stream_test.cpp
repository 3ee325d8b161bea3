// The flight controls in vehicle and situation files: every item of every
// class round-trips in both forms, the situation items stay out of vehicle
// files and the other way round, and the defaults are not written.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "container_fixture.h"
#include "subsystem_types_fixture.h"
#include "controls_fixtures.h"
#include "sim/sim_stream.h"
#include "sim/vehicle_fakes.h"
#include "systems/controls/aero_control.h"
#include "systems/controls/flap_control.h"
#include "systems/network/systems_install.h"

namespace {

using sim_test::readObject;
using sim_test::writeObject;

// These items differ from the defaults on purpose: a value equal to its default is not written,
// and the round trip looks for each item given in the text that comes back.
constexpr char kSurface[] = "<scal>\n20\n<step>\n0.1\n<bend>\n0.5\n";
constexpr char kTrim[] = "<scal>\n10\n<step>\n0.02\n";
constexpr char kStall[] = "<wing>\nwing\n<_nf_>\n0.8\n";

// One row of the table: the type tag that make() creates from, the items for a vehicle file
// ('sveh') and the items for a situation ('levl'). An empty string means the object is read with
// no items, so only its round trip and the absence of foreign items are tested.
struct SClassItems {
    const char* type;
    const char* vehicle;
    const char* situation;
};

// A new row needs values that differ from the class's defaults, or the search for its items in the
// written text fails. The rudder's gains of 1 and 0.5 do, since its defaults are -1 and -0.5.
const SClassItems kEveryClass[] = {
    {"elvr", kSurface, "<posn>\n0.25\n<fly_>\n<lock>\n"},
    {"ailr", kSurface, "<posn>\n-0.25\n<lock>\n"},
    {"rudr", "<gndG>\n1\n<airG>\n0.5\n<mAil>\n<bgno>\n<grou>\nailr\n<user>\nHARDWARE,OTHER\n<endo>\n", "<fly_>\n"},
    {"etrm", kTrim, "<posn>\n0.3\n"},
    {"atrm", kTrim, "<posn>\n0.3\n"},
    {"rtrm", kTrim, "<posn>\n-0.3\n"},
    {"flap", "<flpP>\n3\n0\n15\n40\n<flpS>\n3\n0\n110\n85\n<flod>\n12.5\n<dump>\n2\n", ""},
    {"flpg", "", ""},
    {"hild", "<hldP>\n3\n0\n0.5\n1\n", ""},
    {"abrk", "<scal>\n40\n<step>\n0.1\n<mFlp>\n<bgno>\n<grou>\nflap\n<endo>\n", "<posn>\n0.4\n"},
    {"trev", "<eNum>\n2\n<dTim>\n2.5\n<_Air>\n", "<posn>\n0.6\n"},
    {"stal", kStall, ""},
    {"stlI", kStall, ""},
    {"ognd", "", ""},
    {"altm", "<aLim>\n12000\n<mode>\nAGL\n", ""},
    {"spdm", "<sLim>\n120\n<mode>\nKTAS\n", ""},
};

// The items that belong to a situation only.
const char* const kSituationItems[] = {"<posn>", "<fly_>", "<lock>"};

class ControlsStream : public container_test::SubsystemTypesTest {
protected:
    // A flap or high-lift control read from a situation alone has no table,
    // which is reported; the tables come from the vehicle file.
    vehicle_test::RecordingChecks checks;
};

TEST_F(ControlsStream, EveryClassRoundTripsThroughBothStreamsAndForms)
{
    // Each class is read once per kind of stream, from the items of that kind alone, and the same
    // object is then written in every mode. Writing must therefore leave the object as it was.
    for (const SClassItems& c : kEveryClass) {
        for (STag kind : {STag('sveh'), STag('levl')}) {
            const bool vehicle = kind == 'sveh';
            const std::string items = vehicle ? c.vehicle : c.situation;
            std::unique_ptr<CSubsystem> source = make(c.type);
            readObject(*source, "<bgno>\n" + items + "<endo>\n", kind);
            for (int32_t mode : sim_test::kModes) {
                SCOPED_TRACE(std::string(c.type) + " " + kind.getText() + " " + std::to_string(mode));
                const std::string written = expectRoundTrip(*source, c.type, kind, mode);
                // Only the text form spells its tags as "<posn>", so the searches below make sense
                // for that mode alone.
                if (mode != kTextStream) continue;
                // Every item given is written again, in the stream it
                // belongs to only.
                for (size_t at = items.find('<'); at != std::string::npos; at = items.find('<', at + 1)) {
                    // A tag is four characters in angle brackets, so six characters from each '<'
                    // give the item: "<posn>\n0.25\n<lock>\n" yields "<posn>" and then "<lock>".
                    const std::string item = items.substr(at, 6);
                    // Brackets and the fields of a nested message are passed over. For the
                    // rudder's message only the outer "<mAil>" is looked for here; its content is
                    // left to expectRoundTrip.
                    if (item == "<bgno>" || item == "<endo>" || item == "<grou>" || item == "<user>") continue;
                    EXPECT_NE(written.find(item), std::string::npos) << item;
                }
                if (vehicle) {
                    for (const char* item : kSituationItems) EXPECT_EQ(written.find(item), std::string::npos) << item;
                } else {
                    // "<scal>" stands for the vehicle items here, as the surfaces, the trims and
                    // the air brake have it in their vehicle rows.
                    EXPECT_EQ(written.find("<scal>"), std::string::npos);
                }
            }
            // A vehicle file read as a situation keeps no situation items.
            if (vehicle) {
                // The object has seen vehicle items only, so its position and flags still hold
                // their defaults, and writing it as 'levl' must name none of them.
                std::unique_ptr<CSubsystem> other = make(c.type);
                readObject(*other, "<bgno>\n" + items + "<endo>\n", 'sveh');
                for (const char* item : kSituationItems) {
                    EXPECT_EQ(writeObject(*other, 'levl').find(item), std::string::npos) << c.type << item;
                }
            }
        }
    }
}

// The second case gives both defaults outright, -1 on the ground and -0.5 in the air, and expects
// nothing written. The last case swaps the two values, which would go unnoticed if a gain were
// compared with the other one's default.
TEST_F(ControlsStream, RudderGainsAreWrittenWhenTheyDifferFromTheirDefaults)
{
    struct Case {
        const char* items;
        const char* written;
    } cases[] = {
        {"", ""},
        {"<gndG>\n-1\n<airG>\n-0.5\n", ""},
        {"<gndG>\n1\n", "<gndG>"},
        {"<airG>\n1\n", "<airG>"},
        {"<gndG>\n-0.5\n<airG>\n-1\n", "<gndG><airG>"},
    };
    for (const Case& c : cases) {
        auto rudder = controls_test::readControl<CRudderControl>(c.items);
        const std::string text = writeObject(*rudder, 'sveh');
        // The tags are collected in a fixed order, ground before air, so "<gndG><airG>" matches
        // whatever order the file uses.
        std::string found;
        for (const char* item : {"<gndG>", "<airG>"}) {
            if (text.find(item) != std::string::npos) found += item;
        }
        EXPECT_EQ(found, c.written) << c.items;
        // A default gain is missing from the text, so equal getters after reading it back show
        // that the reader supplies the same default the writer left out.
        auto back = controls_test::readControl<CRudderControl>("");
        readObject(*back, text, 'sveh');
        EXPECT_EQ(back->GetGroundGain(), rudder->GetGroundGain()) << c.items;
        EXPECT_EQ(back->GetAirGain(), rudder->GetAirGain()) << c.items;
    }
}

TEST_F(ControlsStream, TheSpeedLimitsFollowTheDetents)
{
    // The speeds come first here on purpose: reading takes the two arrays in either order, while
    // writing puts the detents first. The leading 2 is the count, so "2 0 100" reads as {0, 100}.
    auto flaps = controls_test::readControl<CFlapControl>("<flpS>\n2\n0\n100\n<flpP>\n2\n0\n30\n");
    const std::string text = writeObject(*flaps, 'sveh');
    const size_t detents = text.find("<flpP> -- Flap Detents Array --");
    const size_t speeds = text.find("<flpS> -- Flap Damage Speeds Array (kts) --");
    ASSERT_NE(detents, std::string::npos) << text;
    ASSERT_NE(speeds, std::string::npos) << text;
    EXPECT_LT(detents, speeds);
    auto back = controls_test::readControl<CFlapControl>("");
    readObject(*back, text, 'sveh');
    EXPECT_EQ(back->GetDamageSpeeds(), (std::vector<int32_t>{0, 100}));
    EXPECT_EQ(back->GetDetents(), (std::vector<int32_t>{0, 30}));
}

} // namespace
