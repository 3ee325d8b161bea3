// The vehicle lights: blink and strobe phases by frame time, purposes, the
// 51-slot table, the 'sveh' items both ways, copies, and what the program
// installs for them.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "foundation/errors/vrk_exception.h"
#include "foundation/objects/type_registry.h"
#include "foundation/time/frame_time.h"
#include "render_test_support.h"
#include "sim/airplane/aircraft_systems.h"
#include "sim/vehicle/vehicle.h"
#include "sim/vehicle/vehicle_equipment.h"
#include "sim/vehicle/vehicle_lights.h"
#include "sim_stream.h"

using render_test::thrownMessage;

namespace {

// Gives each test the light hooks installed by installVehicleLights() and puts the three globals
// it copied back afterwards. The tests may therefore overwrite gFrameTime and both hook tables
// without restoring them themselves.
class VehicleLightsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The copies come before installVehicleLights(); taken after it, they would hold whatever
        // the install had put there, and TearDown could not bring the earlier state back.
        savedEquipment = gVehicleEquipmentHooks;
        savedHooks = gVehicleLightHooks;
        savedFrameTime = gFrameTime;
        installVehicleLights();
    }
    void TearDown() override
    {
        gVehicleEquipmentHooks = savedEquipment;
        gVehicleLightHooks = savedHooks;
        gFrameTime = savedFrameTime;
    }

    // The light's phase after each of `frames` updates of `step` ticks.
    static std::vector<int> phases(CVehicleLight& light, int32_t step, int frames)
    {
        // Update() takes no argument, so the step reaches the light through this global. It is in
        // 1/65536 s and stays set until TearDown or the next call.
        gFrameTime = step;
        std::vector<int> seen;
        for (int k = 0; k < frames; ++k) {
            light.Update();
            // Recorded after the update, so element k holds the phase at (k + 1) * step ticks.
            // phaseAt() subtracts one for this reason.
            seen.push_back(light.phase);
        }
        return seen;
    }

    SVehicleEquipmentHooks savedEquipment;
    SVehicleLightHooks savedHooks;
    int32_t savedFrameTime = 0;
};

// The phase at a time (s) from a list of phases taken every `step` ticks.
int phaseAt(const std::vector<int>& seen, int32_t step, double seconds)
{
    // With steps of 4096, 1.25 s is 81920 ticks or 20 steps, which is element 19. A time shorter
    // than one step would give 0 - 1, which wraps to a huge index, and at() then throws instead of
    // reading outside the list.
    const size_t frame = static_cast<size_t>(seconds * 65536.0 / step) - 1;
    return seen.at(frame);
}

TEST_F(VehicleLightsTest, ABlinkingLightIsLitOneSecondAndDarkHalfASecond)
{
    // Times in 1/65536 s, the moment to look at in seconds, and the phase expected there. With 1 s
    // on and 0.5 s off the cycle is 1.5 s: 2.5 s is 1.0 s into the second cycle and still lit,
    // 2.75 s is 1.25 s into it and dark, 3.25 s is 0.25 s into the third and lit again.
    struct Case {
        int32_t on, off;
        double at;
        int lit;
    };
    const Case cases[] = {
        {65536, 32768, 0.5, 1}, {65536, 32768, 1.0, 1}, {65536, 32768, 1.25, 0}, {65536, 32768, 1.5, 0},
        {65536, 32768, 1.75, 1}, {65536, 32768, 2.5, 1}, {65536, 32768, 2.75, 0}, {65536, 32768, 3.25, 1},
        // Blinking needs both times.
        {0, 32768, 1.25, 1}, {65536, 0, 1.25, 1}, {0, 0, 3.0, 1},
    };
    // Divides both times evenly: 16 steps lit, 8 dark. The looks at exactly 1.0 s and 1.5 s
    // therefore fall on the last step of their spell, with no rounding. The 64 steps taken below
    // cover 4 s, past the latest look at 3.25 s.
    const int32_t step = 4096;  // 1/16 s
    for (const Case& c : cases) {
        // A new light for each case, so that no time gathered in the case before shifts the cycle.
        CRunningLight light;
        light.onTime = c.on;
        light.offTime = c.off;
        light.TurnOn();
        const auto seen = phases(light, step, 64);
        EXPECT_EQ(phaseAt(seen, step, c.at), c.lit) << c.on << "/" << c.off << " at " << c.at << " s";
    }
}

TEST_F(VehicleLightsTest, AStrobeFlashesThreeTimesEveryTwoSeconds)
{
    CStrobeLight light;
    light.TurnOn();
    // 500 steps of 655 ticks make 327500 ticks, just under 5 s, which covers the last look at 3.95
    // s. The step does not divide a tenth of a second evenly, so the edges of the flashes fall
    // between frames.
    const int32_t step = 655;  // about 1/100 s
    const auto seen = phases(light, step, 500);
    // The frames well inside each tenth of a second of two cycles.
    for (int cycle = 0; cycle < 2; ++cycle) {
        for (int tenth = 0; tenth < 20; ++tenth) {
            const bool lit = tenth == 0 || tenth == 2 || tenth == 4;
            // The middle of the tenth, about five frames from either edge, so the uneven step
            // cannot move the look into a neighbouring tenth. Cycle 1, tenth 4 gives 2.45 s, which
            // is frame 245 and element 244.
            const double at = cycle * 2.0 + tenth * 0.1 + 0.05;
            EXPECT_EQ(phaseAt(seen, step, at), lit ? 1 : 0) << at << " s";
        }
    }
    // Switched off, nothing moves.
    CStrobeLight off;
    // The phase of a light that is off stays at 1, not 0. The phase alone therefore does not tell
    // whether a light shines; the on switch counts as well.
    EXPECT_EQ(phases(off, step, 20), std::vector<int>(20, 1));
}

TEST_F(VehicleLightsTest, PurposesAreFoundByExactName)
{
    const struct {
        const char* name;
        int32_t purpose;
    } cases[] = {{"UNKNOWN", 0}, {"NAV", 1}, {"LAND", 2}, {"TAXI", 3}, {"BEACON", 4}, {"ICE", 5}, {"STROBE", 6},
        {"RECOGNITION", 7}, {"nav", 0}, {"NAV ", 0}, {"", 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(FindPurpose(c.name), c.purpose) << c.name;
        // Purpose 0 belongs to "UNKNOWN" and is also the answer for a name that is not found, such
        // as "nav" or "NAV " with its trailing space. One number cannot lead back to all of these
        // names, so the way back is tried for the other purposes.
        if (c.purpose) {
            EXPECT_STREQ(GetPurposeName(c.purpose), c.name);
        }
    }
}

TEST_F(VehicleLightsTest, EachPurposeQueryTestsItsOwnPurpose)
{
    using Query = bool (*)(const CVehicleLight&);
    // Ordered by purpose number starting at 1, so the query at index q must answer for purpose q +
    // 1. A new purpose needs its entry at the matching place.
    const Query queries[7] = {
        [](const CVehicleLight& l) { return l.IsNavLight(); },
        [](const CVehicleLight& l) { return l.IsLandingLight(); },
        [](const CVehicleLight& l) { return l.IsTaxiLight(); },
        [](const CVehicleLight& l) { return l.IsBeaconLight(); },
        [](const CVehicleLight& l) { return l.IsIceLight(); },
        [](const CVehicleLight& l) { return l.IsStrobeLight(); },
        [](const CVehicleLight& l) { return l.IsRecognitionLight(); },
    };
    CRunningLight light;
    // Starts at 0, the unknown purpose, for which all seven queries must say no, since q + 1 is
    // never 0. For purpose 3 just the query at index 2 may say yes.
    for (int32_t purpose = 0; purpose < kLightPurposeCount; ++purpose) {
        light.purpose = purpose;
        for (int q = 0; q < 7; ++q) EXPECT_EQ(queries[q](light), q + 1 == purpose) << purpose << " " << q;
    }
}

TEST_F(VehicleLightsTest, TheManagerSwitchesAndAsksByPurpose)
{
    CVehicleLightManager manager;
    // With no light to ask, the answer is "off"; an empty set does not count as all on.
    EXPECT_EQ(manager.AreLandingLightsOn(), 0);
    EXPECT_EQ(manager.AreLightsOn(), 0);
    // Two landing lights, so that "on" can be told apart from "one of them on", and no taxi light,
    // so that one query finds nothing.
    const int32_t purposes[] = {kLightLand, kLightLand, kLightNav, kLightStrobe};
    for (int k = 0; k < 4; ++k) {
        auto* light = new CRunningLight;
        light->purpose = purposes[k];
        // Adding k changes the last character of the tag: the keys are 'L000' to 'L003', and
        // 'L001' is the second landing light.
        manager.Add(STag('L000' + k), light);
    }
    EXPECT_EQ(manager.AreLandingLightsOn(), 0);
    manager.SetLandingLights(1);
    EXPECT_EQ(manager.AreLandingLightsOn(), 1);
    EXPECT_EQ(manager.AreNavLightsOn(), 0);
    EXPECT_EQ(manager.AreTaxiLightsOn(), 0);  // none matches
    // One of the two landing lights still shines, yet the query turns to 0: it asks whether every
    // light of the purpose is on.
    manager.Find('L001')->TurnOff();
    EXPECT_EQ(manager.AreLandingLightsOn(), 0);
    manager.SetLights(1);
    EXPECT_EQ(manager.AreLightsOn(), 1);
    EXPECT_EQ(manager.AreStrobeLightsOn(), 1);
    // Only the strobe goes dark. That is enough to make the query over all lights 0, while the
    // navigation light keeps its state.
    manager.SetStrobeLights(0);
    EXPECT_EQ(manager.AreStrobeLightsOn(), 0);
    EXPECT_EQ(manager.AreLightsOn(), 0);
    EXPECT_EQ(manager.AreNavLightsOn(), 1);
}

TEST_F(VehicleLightsTest, KeysProbeFromTheirTagModulo51)
{
    CVehicleLightManager manager;
    manager.Add('L001', new CRunningLight);
    // The last byte is 0x64 against 0x31 in 'L001', a difference of 51, so both keys start at slot
    // 17. The second one finds it taken and moves on to 18.
    manager.Add('L00d', new CStrobeLight);
    // As 256 leaves remainder 1 modulo 51, the start slot is the sum of the tag's four bytes
    // modulo 51: 76 + 48 + 48 + 49 = 221, and 221 - 4 * 51 = 17.
    EXPECT_EQ(0x4C303031u % 51, 17u);
    EXPECT_EQ(manager.KeyAt(17), STag('L001'));
    EXPECT_EQ(manager.KeyAt(18), STag('L00d'));
    ASSERT_NE(manager.Find('L00d'), nullptr);
    EXPECT_EQ(manager.Find('L00d')->classTag, STag('flsh'));
    EXPECT_EQ(manager.Find('L00d')->identityTag, STag('L00d'));
    // 'L002' starts at slot 18, which holds 'L00d'. The search must compare keys there rather than
    // take whatever the slot holds, and it ends with null.
    EXPECT_EQ(manager.Find('L002'), nullptr);
    // Two lights under one key: both stored, the first probed is found.
    auto* second = new CRunningLight;
    // Add does not replace the light already stored under the key. From 17 the probe passes 17 and
    // 18 and puts this one in 19, where Find('L001') does not get to because it stops at 17.
    manager.Add('L001', second);
    EXPECT_EQ(manager.GetCount(), 3);
    EXPECT_NE(manager.Find('L001'), second);
    EXPECT_EQ(manager.LightAt(19), second);
}

TEST_F(VehicleLightsTest, The52ndLightFindsNoRoomAndAClearedTableTakes51)
{
    CVehicleLightManager manager;
    // The second round fills the same manager again, which works only if Clear() really frees the
    // slots.
    for (int round = 0; round < 2; ++round) {
        // 7 and 51 have no common factor, so the 51 keys have 51 different remainders and each
        // starts at a slot of its own.
        for (uint32_t k = 0; k < 51; ++k) manager.Add(STag('A000' + k * 7), new CRunningLight);
        EXPECT_TRUE(manager.IsFull());
        for (uint32_t k = 0; k < 51; ++k) EXPECT_NE(manager.Find(STag('A000' + k * 7)), nullptr);
        EXPECT_EQ(thrownMessage([&] { manager.Add('Z999', new CRunningLight); }), "No room in hash table for new item");
        manager.Clear();
        EXPECT_EQ(manager.GetCount(), 0);
        EXPECT_EQ(manager.Find(STag('A000')), nullptr);
    }
}

// A manager with one light of every kind and every field set.
std::unique_ptr<CVehicleLightManager> fullManager()
{
    // The round trip, item and clone tests share this content. A field left at its default here
    // could be lost on the way without a difference showing, so a new field should get a value
    // here too.
    auto manager = std::make_unique<CVehicleLightManager>();
    auto* blinking = new CRunningLight;
    blinking->SetPartName("left_wing_tip_light");  // cut to 14
    // Part space is stored in 1/256 units: -2560 appears in the written <floc> item as -10.
    blinking->location[0] = -2560;
    blinking->location[1] = 128;
    blinking->location[2] = 64;
    blinking->SetAlternatePartName("left_wing");
    blinking->alternateLocation[0] = -512;
    // 1.5 in 16.16 fixed point. It differs from a full intensity, for which no <iten> item is
    // written, and it is written as the plain number 98304.
    blinking->intensity = 0x18000;
    blinking->purpose = kLightNav;
    blinking->firstTexture.setName("redlite.raw");
    blinking->secondTexture.setName("grnlite.raw");
    blinking->onTime = 65536;
    blinking->offTime = 32768;
    manager->Add('NAVL', blinking);
    auto* strobe = new CStrobeLight;
    strobe->SetPartName("tail");
    strobe->location[2] = -7680;
    strobe->purpose = kLightStrobe;
    strobe->firstTexture.setName("strobe.raw");
    manager->Add('STRB', strobe);
    auto* spot = new CSpotLight;
    spot->SetPartName("nose");
    spot->location[2] = 4096;
    spot->purpose = kLightLand;
    // Fractions such as 0.5 and -0.125 are exact in binary and short in decimal, so the text form
    // can bring them back without rounding.
    spot->radius = 0.5f;
    spot->initialHeading = 0.25f;
    spot->initialPitch = -0.125f;
    spot->spinSpeed = 1.5f;
    spot->coneLength = 40.0f;
    spot->coneRimRadius = 6.0f;
    spot->coneBaseRadius = 1.0f;
    spot->coneTexture.setName("cone.raw");
    spot->lightTexture.setName("lamp.raw");
    manager->Add('SPOT', spot);
    return manager;
}

// Every field of two lights as text, so that a difference names itself.
std::string describe(const CVehicleLight& light)
{
    std::string text = std::string(light.classTag.getText()) + " " + light.identityTag.getText() + " " +
        light.GetPartName() + " " + light.GetAlternatePartName();
    for (int k = 0; k < 3; ++k)
        text += " " + std::to_string(light.location[k]) + " " + std::to_string(light.alternateLocation[k]);
    text += " " + std::to_string(light.phase) + " " + std::to_string(light.on) + " " + std::to_string(light.intensity) +
        " " + std::to_string(light.useAlternate) + " " + std::to_string(light.purpose);
    // A dynamic_cast also matches classes derived from the one named, so a light of a derived kind
    // shows these fields as well.
    if (auto* running = dynamic_cast<const CRunningLight*>(&light))
        text += std::string(" ") + running->firstTexture.name() + " " + running->secondTexture.name() + " " +
            std::to_string(running->onTime) + " " + std::to_string(running->offTime) + " " +
            std::to_string(running->phaseTime) + " " + std::to_string(running->textureSelect);
    if (auto* spot = dynamic_cast<const CSpotLight*>(&light)) {
        // std::to_string prints six decimals; a smaller difference between two values does not
        // show in the text.
        for (float value : {spot->radius, spot->initialHeading, spot->heading, spot->initialPitch, spot->pitch,
                 spot->spinSpeed, spot->coneLength, spot->coneRimRadius, spot->coneBaseRadius, spot->brightness})
            text += " " + std::to_string(value);
        text += std::string(" ") + spot->coneTexture.name() + " " + spot->lightTexture.name();
    }
    return text;
}

std::string describe(const CVehicleLightManager& manager)
{
    std::string text;
    // The slot number is part of the text, so two managers compare equal only if their lights also
    // sit in the same slots.
    for (int slot = 0; slot < CVehicleLightManager::kSlotCount; ++slot)
        if (const CVehicleLight* light = manager.LightAt(slot))
            text += std::to_string(slot) + ": " + describe(*light) + "\n";
    return text;
}

TEST_F(VehicleLightsTest, AManagerComesBackEqualThroughBothForms)
{
    auto manager = fullManager();
    // A spot light starts at its initial heading and pitch after reading.
    auto* spot = static_cast<CSpotLight*>(manager->Find('SPOT'));
    // Reading sets both angles from the initial ones. The original is brought to the same state
    // first, or the comparison would fail on heading 0.25 and pitch -0.125 although no item was
    // lost.
    spot->heading = spot->initialHeading;
    spot->pitch = spot->initialPitch;
    for (int32_t mode : sim_test::kModes) {
        const std::string bytes = sim_test::writeObject(*manager, kVehicleStream, mode);
        CVehicleLightManager read;
        sim_test::readObject(read, bytes, kVehicleStream, mode);
        EXPECT_EQ(describe(read), describe(*manager)) << "mode " << mode;
    }
}

TEST_F(VehicleLightsTest, WrittenItemsFollowTheirRules)
{
    auto manager = fullManager();
    const std::string text = sim_test::writeObject(*manager, kVehicleStream);
    // Covers the cut part name, the scaled location (-2560 / 256 = -10), the raw intensity
    // (0x18000 = 98304) and the purpose written by name instead of number.
    for (const char* expected : {"<lite> -- vehicle light --", "<part> ---- associated part name ----",
             "\tleft_wing_tip_\n", "<floc> ---- part space location ----", "\t-10", "<blnk> ---- on/off times (secs) ----",
             "<iten> ---- intensity (ii.ff) ----", "\t98304\n", "<purp> -- Purpose (NAV|LAND) --", "\tNAV\n",
             "<tex2> ---- texture 2 ----", "<hssp>", "<ltex> -- light texture"})
        EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;
    // Nothing but 'sveh' streams carry lights.
    EXPECT_EQ(sim_test::writeObject(*manager, 'levl').find("<lite>"), std::string::npos);
    // A full intensity, purpose 0, no second texture, a steady light: none of their items.
    CVehicleLightManager plain;
    plain.Add('PLN1', new CRunningLight);
    const std::string steady = sim_test::writeObject(plain, kVehicleStream);
    // <loc_> is in the list because it is an item for reading; locations are written as <floc>.
    for (const char* absent : {"<iten>", "<purp>", "<tex2>", "<blnk>", "<aprt>", "<loc_>"})
        EXPECT_EQ(steady.find(absent), std::string::npos) << absent;
}

TEST_F(VehicleLightsTest, ReadOnlyItemsAndALowerCasePurpose)
{
    // A running light with the items that are read but not written in this form, and a spot light
    // with both <ihed> and <head>. The numbers of <loc_> and <aloc> are taken as they stand,
    // without the factor 256 of <floc>.
    const std::string text = "<bgno>\n<lite>\nrlit\nL001\n<bgno>\n<part>\nwing\n<loc_>\n100\n-200\n300\n"
                             "<aloc>\n7\n8\n9\n<purp>\nnav\n<blnk>\n0.5\n0.25\n<endo>\n"
                             "<lite>\nspot\nL002\n<bgno>\n<ihed>\n0.5\n<head>\n2.0\n<endo>\n<endo>\n";
    CVehicleLightManager manager;
    sim_test::readObject(manager, text, kVehicleStream);
    auto* light = dynamic_cast<CRunningLight*>(manager.Find('L001'));
    ASSERT_NE(light, nullptr);
    EXPECT_EQ(light->location[1], -200);
    EXPECT_EQ(light->alternateLocation[2], 9);
    EXPECT_EQ(light->purpose, kLightUnknown);
    // <blnk> is in seconds: 0.5 * 65536 = 32768 and 0.25 * 65536 = 16384.
    EXPECT_EQ(light->onTime, 32768);
    EXPECT_EQ(light->offTime, 16384);
    // The end of reading puts the spot light at its initial heading.
    auto* spot = dynamic_cast<CSpotLight*>(manager.Find('L002'));
    ASSERT_NE(spot, nullptr);
    // The 2.0 from <head> does not survive: the initial heading replaces it once the light has
    // been read.
    EXPECT_FLOAT_EQ(spot->heading, 0.5f);
    EXPECT_EQ(sim_test::writeObject(manager, kVehicleStream).find("<purp>"), std::string::npos);
    // A class the factory does not know.
    CVehicleLightManager other;
    // An unknown class tag stops the reading with an exception; the light is not skipped.
    EXPECT_EQ(thrownMessage([&] {
        sim_test::readObject(other, "<bgno>\n<lite>\nlamp\nL003\n<bgno>\n<endo>\n<endo>\n", kVehicleStream);
    }),
        "No memory for new light");
}

TEST_F(VehicleLightsTest, ClonesCopyEveryField)
{
    auto manager = fullManager();
    // These values differ from those of a fresh light, so a clone that starts its fields anew
    // instead of copying them shows up in the comparison.
    manager->Find('NAVL')->useAlternate = 1;
    manager->Find('NAVL')->phase = 0;
    manager->Find('STRB')->TurnOn();
    static_cast<CRunningLight*>(manager->Find('STRB'))->phaseTime = 777;
    static_cast<CSpotLight*>(manager->Find('SPOT'))->intensity = 0x4000;
    // Declared before the copy and so destroyed after it, since the copied lights hold a pointer
    // to this vehicle.
    CVehicle owner;
    std::unique_ptr<CVehicleLightManager> copy(manager->Clone(&owner));
    EXPECT_EQ(describe(*copy), describe(*manager));
    EXPECT_EQ(copy->GetVehicle(), &owner);
    // describe() leaves out the vehicle pointer, so it is checked here for each light. The second
    // check makes sure that the clone has lights of its own and does not share the original's.
    for (int slot = 0; slot < CVehicleLightManager::kSlotCount; ++slot)
        if (CVehicleLight* light = copy->LightAt(slot)) {
            EXPECT_EQ(light->vehicle, &owner);
            EXPECT_NE(light, manager->LightAt(slot));
        }
}

TEST_F(VehicleLightsTest, TheProgramInstallsTheLightsForVehicles)
{
    // SetUp has already installed the lights. Emptying both tables first makes sure that the
    // entries found below come from installVehicles().
    gVehicleEquipmentHooks = SVehicleEquipmentHooks{};
    gVehicleLightHooks = SVehicleLightHooks{};
    installVehicles();
    for (uint32_t kind : {uint32_t('rlit'), uint32_t('flsh'), uint32_t('spot')})
        EXPECT_NE(getTypeCreator('vlit', kind), nullptr);
    ASSERT_TRUE(gVehicleEquipmentHooks.lights.present());
    // A vehicle file's 'ltmn' becomes a light manager of the vehicle, which
    // the traffic's flight phases switch by purpose.
    auto vehicle = std::make_unique<CVehicle>();
    sim_test::readObject(*vehicle,
        "<bgno>\n<ltmn>\n<bgno>\n<lite>\nrlit\nNAV1\n<bgno>\n<purp>\nNAV\n<endo>\n"
        "<lite>\nspot\nLND1\n<bgno>\n<purp>\nLAND\n<endo>\n<endo>\n<endo>\n",
        kVehicleStream);
    // The vehicle hands out its manager under a more general type, so the cast also proves which
    // class the 'ltmn' item created.
    auto* lights = dynamic_cast<CVehicleLightManager*>(vehicle->GetLightManager());
    ASSERT_NE(lights, nullptr);
    EXPECT_EQ(lights->GetCount(), 2);
    EXPECT_EQ(lights->Find('NAV1')->vehicle, vehicle.get());
    // The hook takes the purpose by name. "LAND" reaches LND1 and must leave NAV1 dark.
    gVehicleLightHooks.switchOn(*vehicle, "LAND");
    EXPECT_EQ(lights->AreLandingLightsOn(), 1);
    EXPECT_EQ(lights->AreNavLightsOn(), 0);
    gVehicleLightHooks.allOff(*vehicle);
    EXPECT_EQ(lights->AreLandingLightsOn(), 0);
    // The vehicle writes its manager back.
    EXPECT_NE(sim_test::writeObject(*vehicle, kVehicleStream).find("<lite> -- vehicle light --"), std::string::npos);
}

}  // namespace
