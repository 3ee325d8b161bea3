// The light dependents: exterior lights switch the vehicle's lights with
// their circuits, gear lights show the gear, light settings keep a level.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "sim/sim_stream.h"
#include "sim/vehicle_fakes.h"
#include "systems/gear_systems_fixture.h"
#include "systems/lights/lights.h"

namespace {

using container_test::entry;
using container_test::VehicleWithSystems;
using gear_test::GearSystems;
using gear_test::gearText;
using gear_test::managerText;
using vehicle_test::RecordingChecks;

// Both gears are built from the same text, so in the tests they differ only by the states that
// setGearStates gives them.
const std::string kTwoGears = managerText(2.0, gearText(0.0, 1.0, {}) + gearText(0.0, 1.0, {}));

// The gears' states as a situation sets them.
void setGearStates(CGearManager& gear, int32_t first, int32_t second)
{
    // The number after each 'gear' names the gear by its place in the manager, so the gears must
    // already have been read from the vehicle text; this changes just their states.
    sim_test::readObject(gear,
        "<bgno>\n<gear>\ngear\n1\n<bgno>\n<stat>\n" + std::to_string(first) + "\n<endo>\n<gear>\ngear\n2\n<bgno>\n<stat>\n" +
            std::to_string(second) + "\n<endo>\n<endo>\n",
        kSituationStream);
}

// A lamp with a gear number follows that gear alone; number 0 stands for all gears. With 0,
// extended and retracted need every gear in that state, while transit needs just one moving: down
// and extending lights transit, but down and up does not light extended.
TEST(GearLight, EachLampShowsItsGearInItsMode)
{
    struct Case {
        int32_t gearNumber;
        int32_t mode;
        int32_t first, second;
        int32_t lit;
    };
    const Case cases[] = {
        // Gear 2 extended lights whatever gear 1 does.
        {2, CGearLight::kExtended, CGear::kUp, CGear::kDown, 1},
        {2, CGearLight::kExtended, CGear::kRetracting, CGear::kDown, 1},
        {2, CGearLight::kExtended, CGear::kDown, CGear::kExtending, 0},
        {1, CGearLight::kRetracted, CGear::kUp, CGear::kDown, 1},
        {1, CGearLight::kTransit, CGear::kRetracting, CGear::kDown, 1},
        {1, CGearLight::kTransit, CGear::kUp, CGear::kExtending, 0},
        // All gears: any one moving is in transit.
        {0, CGearLight::kTransit, CGear::kDown, CGear::kExtending, 1},
        {0, CGearLight::kTransit, CGear::kDown, CGear::kDown, 0},
        {0, CGearLight::kExtended, CGear::kDown, CGear::kDown, 1},
        {0, CGearLight::kExtended, CGear::kDown, CGear::kUp, 0},
        {0, CGearLight::kRetracted, CGear::kUp, CGear::kUp, 1},
        {0, CGearLight::kRetracted, CGear::kUp, CGear::kRetracting, 0},
        // A mode that names nothing never lights.
        {0, 3, CGear::kDown, CGear::kDown, 0},
        {2, 3, CGear::kDown, CGear::kDown, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.gearNumber) + " mode " + std::to_string(c.mode) + " " + std::to_string(c.first) +
                     "/" + std::to_string(c.second));
        // The lamp is the first entry given here but sits at position 2, since the bench's block
        // already has an entry at 1. The same offset holds in the other tests that use this bench.
        GearSystems bench(entry("grlt", "<gNum>\n" + std::to_string(c.gearNumber) + "\n<mode>\n" +
                                            std::to_string(c.mode) + "\n"),
            kTwoGears);
        setGearStates(bench.gear(), c.first, c.second);
        auto& lamp = bench.at<CGearLight>(2);
        // The states were set after the bench was built, so the lamp needs an update to take them
        // up before it is asked.
        lamp.Update(0.1);
        EXPECT_EQ(lamp.IsLit(), c.lit);
        EXPECT_EQ(lamp.IsOn(), c.lit);
        // The value a gauge would get by message must agree with the lamp's own getters.
        EXPECT_EQ(bench.ask('grlt', HW::LIGHT), c.lit);
    }
}

// The failed checks are matched by the exact text of their expression, so rewording a check in the
// lamp's code, even by renaming a variable, breaks this test. In the second case the lamp asks for
// gear 3 of two, and 3 <= 2 fails.
TEST(GearLight, ALampWithNoGearToShowIsReportedOnceAndStaysDark)
{
    struct Case {
        const char* gear;
        int32_t gearNumber;
        const char* check;
    };
    const Case cases[] = {
        {"", 0, "gear"},
        {"two", 3, "gearNum <= gearList->GetCount()"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.check);
        // Installed before the bench is built, so that a check failing during the build is counted
        // too.
        RecordingChecks checks;
        GearSystems bench(entry("grlt", "<gNum>\n" + std::to_string(c.gearNumber) + "\n"), *c.gear ? kTwoGears : "");
        auto& lamp = bench.at<CGearLight>(2);
        // Five updates meet the same missing gear, yet the count below must be 1: the report may
        // not repeat with every frame.
        for (int i = 0; i < 5; ++i) lamp.Update(0.1);
        EXPECT_EQ(lamp.IsOn(), 0);
        EXPECT_EQ(std::count(checks.failed().begin(), checks.failed().end(), std::string(c.check)), 1);
    }
}

TEST(GearLight, AChangeOfTheLampGoesOutOnceFromItsAddress)
{
    GearSystems bench(entry("grlt", "<mode>\n1\n"), kTwoGears);
    auto& lamp = bench.at<CGearLight>(2);
    // This update settles the lamp as dark before anyone listens, so that the one change counted
    // later is the switch to lit.
    lamp.Update(0.1);
    ASSERT_EQ(lamp.IsOn(), 0);
    int changes = 0;
    class Listener : public CEventHandler {
    public:
        explicit Listener(int& count) : mCount(count) { }
        int ReceiveMessage(int32_t id, int32_t group, EventMessage*) override
        {
            // Counts a change only when it is published under the lamp's own address, 'grlt'.
            if (id == 'chan' && group == 'grlt') ++mCount;
            return 0;
        }
        int& mCount;
    } listener(changes);
    lamp.AddReceiver(&listener);
    setGearStates(bench.gear(), CGear::kUp, CGear::kUp);
    lamp.Update(0.1);
    // The second update finds the gears unchanged and must publish nothing more.
    lamp.Update(0.1);
    EXPECT_EQ(lamp.IsOn(), 1);
    EXPECT_EQ(changes, 1);
    // The listener is a local that is destroyed before the bench, so it is taken off the lamp
    // while both still exist.
    lamp.RemoveReceiver(&listener);
}

TEST(ExteriorLight, TheCircuitSwitchesTheVehiclesLight)
{
    // The bulb's 'swch' names the unit id of the switch, LSW1, which ties the two entries
    // together. The switch is at position 2 and the lamp at 3.
    GearSystems bench(entry("dpnd", "<unId>\nLSW1\n<hwId>\nSWITCH\n") + entry("bulb", "<LMid>\nLAND\n<swch>\nLSW1\n"),
        gear_test::kOneGear, true);
    auto* lights = dynamic_cast<CVehicleLightManager*>(bench.airplane.GetLightManager());
    ASSERT_NE(lights, nullptr);
    CVehicleLight* landing = lights->Find(STag('LAND'));
    auto& lamp = bench.at<CExteriorLight>(3);
    EXPECT_EQ(lamp.GetUnitId(), STag('LAND'));
    EXPECT_FALSE(landing->IsOn());
    auto& lightSwitch = bench.at<CDependent>(2);
    // No update is run between setting the switch and the checks: the state must reach the lamp
    // and the vehicle's light within the call.
    lightSwitch.SetState(1);
    EXPECT_EQ(lamp.IsOn(), 1);
    EXPECT_TRUE(landing->IsOn());
    lightSwitch.SetState(0);
    EXPECT_FALSE(landing->IsOn());
    // A bulb the manager does not hold is left alone.
    lamp.SwitchBulb(STag('TAXI'), 1);
    EXPECT_FALSE(landing->IsOn());
}

// The bulb id becomes the unit id only if no 'unId' was read before it. With 'LMP1' first, a later
// 'LAND' leaves the unit alone; with 'LAND' first, a later 'LMP1' replaces it. With neither, the
// unit stays 'bulb'.
TEST(ExteriorLight, TheBulbNamesTheUnitUnlessTheUnitCameFirst)
{
    struct Case {
        const char* items;
        uint32_t unit;
    };
    const Case cases[] = {
        {"<LMid>\nLAND\n", 'LAND'},
        {"<LMid>\nLAND\n<unId>\nLMP1\n", 'LMP1'},
        {"<unId>\nLMP1\n<LMid>\nLAND\n", 'LMP1'},
        {"", 'bulb'},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.items);
        CExteriorLight lamp;
        sim_test::readObject(lamp, std::string("<bgno>\n") + c.items + "<endo>\n", kVehicleStream);
        EXPECT_EQ(lamp.GetUnitId(), STag(c.unit));
    }
    // Each object starts over: a 'unId' of the last one does not count.
    CExteriorLight lamp;
    // The same lamp is read twice. If it still remembered the first object's 'unId', the second
    // read would leave the unit at LMP1 instead of NAVI.
    sim_test::readObject(lamp, "<bgno>\n<unId>\nLMP1\n<endo>\n", kVehicleStream);
    sim_test::readObject(lamp, "<bgno>\n<LMid>\nNAVI\n<endo>\n", kVehicleStream);
    EXPECT_EQ(lamp.GetUnitId(), STag('NAVI'));
    const std::string text = sim_test::writeObject(lamp, kVehicleStream);
    EXPECT_NE(text.find("<LMid> -- Light Manager Bulb Id --"), std::string::npos) << text;
}

TEST(ExteriorLight, AnsweredByItsBulbsAddress)
{
    // With no 'unId' in the entry, the lamp's address is its bulb's id, so the question goes to
    // 'LAND' and not to 'bulb'.
    GearSystems bench(entry("bulb", "<LMid>\nLAND\n"), gear_test::kOneGear, true);
    EXPECT_EQ(bench.ask('LAND', HW::LIGHT), 1.0);
}

TEST(LightSetting, MessagesReadAndSetTheLevelAndFlag)
{
    GearSystems bench(entry("lsst"));
    auto& setting = bench.at<CLightSettingState>(2);
    int changes = 0;
    class Listener : public CEventHandler {
    public:
        explicit Listener(int& count) : mCount(count) { }
        int ReceiveMessage(int32_t id, int32_t, EventMessage*) override
        {
            if (id == 'chan') ++mCount;
            return 0;
        }
        int& mCount;
    } listener(changes);
    setting.AddReceiver(&listener);
    // Hands the message straight to the setting; the data tag picks the level or the flag, and the
    // value travels as a real or as an integer to suit.
    auto set = [&](uint32_t datum, double value, bool real) {
        EventMessage message(&bench.vehicle.systems());
        message.SetUser(EventMessage::HARDWARE, HW::STATE);
        message.SetUser(EventMessage::DATATAG, static_cast<int32_t>(datum));
        if (real) message.SetReal(value);
        else message.SetInt(static_cast<int32_t>(value));
        return setting.ReceiveMessage('setd', 'lsst', &message);
    };
    struct Case {
        uint32_t datum;
        double value;
        bool real;
        int changesAfter;
    };
    const Case cases[] = {
        {'levl', 1.0, true, 0}, // its present value: no 'chan'
        {'levl', 0.4, true, 1},
        {'levl', 0.4, true, 1},
        {'stat', 1, false, 2},
        {'stat', 1, false, 2},
    };
    for (const Case& c : cases) {
        // The setting answers 1 even when the value is the one it already has; just the 'chan' is
        // held back, as the repeated 0.4 and the repeated flag show.
        EXPECT_EQ(set(c.datum, c.value, c.real), 1);
        EXPECT_EQ(changes, c.changesAfter) << c.value;
    }
    EXPECT_FLOAT_EQ(setting.GetLevel(), 0.4f);
    EXPECT_EQ(setting.GetOnFlag(), 1);
    // The answer must be 0.4 to double precision; 0.4f widened to a double, about 0.400000006,
    // would not pass.
    EXPECT_DOUBLE_EQ(bench.ask('lsst', HW::STATE, 'levl'), 0.4);
    EXPECT_EQ(bench.ask('lsst', HW::STATE, 'stat'), 1.0);
    setting.RemoveReceiver(&listener);

    // Only a situation keeps the setting.
    const std::string situation = sim_test::writeObject(setting, kSituationStream);
    EXPECT_NE(situation.find("<stat> ---- light ON ----"), std::string::npos) << situation;
    CLightSettingState copy;
    sim_test::readObject(copy, situation, kSituationStream);
    EXPECT_FLOAT_EQ(copy.GetLevel(), 0.4f);
    EXPECT_EQ(copy.GetOnFlag(), 1);
    // A vehicle stream leaves the level out, so it comes back only through a situation.
    EXPECT_EQ(sim_test::writeObject(setting, kVehicleStream).find("<levl>"), std::string::npos);
}

TEST(LightSubsystems, ClonesKeepWhatTheyWereGiven)
{
    GearSystems bench(entry("grlt", "<gNum>\n1\n<mode>\n2\n") + entry("bulb", "<LMid>\nNAVI\n") + entry("lsst"),
        gear_test::kOneGear, true);
    // Both kinds of stream are compared, because the light setting writes its level to a situation
    // but not to a vehicle file.
    for (int32_t position : {2, 3, 4}) {
        CSubsystem& original = *bench.vehicle.systems().GetSubsystem(position);
        std::unique_ptr<CSubsystem> copy(original.Clone());
        EXPECT_EQ(sim_test::writeObject(*copy, kVehicleStream), sim_test::writeObject(original, kVehicleStream));
        EXPECT_EQ(sim_test::writeObject(*copy, kSituationStream), sim_test::writeObject(original, kSituationStream));
    }
    auto& lamp = bench.at<CGearLight>(2);
    std::unique_ptr<CSubsystem> copy(lamp.Clone());
    // The clone points to the same gear manager as the original; the manager itself is not copied.
    EXPECT_EQ(dynamic_cast<CGearLight&>(*copy).GetGearManager(), lamp.GetGearManager());
}

} // namespace
