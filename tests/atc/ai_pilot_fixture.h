#pragma once
// What the AI pilot tests share: the AI traffic world (kinematic airplane,
// flat ground at 197 ft, 0.1-s frames unless a test sets another) with the
// navigation tables of the sample fields SMP and SME in a scratch folder, an
// ATC manager and a frequency space, and com radio 1 of the airplane (a
// powered communication radio the vehicle's radio manager hands out).
//
// The arrival, departure and engine-start goals are scripted stand-ins here,
// so the top goal's cycle is seen alone: each stays running until the test
// ends it with `gScriptedEnd` (the engine start ends at once).
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "ai_world_fixture.h"
#include "atc/atc_manager.h"
#include "atc/atc_site.h"
#include "atc/pilot/enroute_goals.h"
#include "atc/pilot/pilot_goal.h"
#include "atc/pilot/pilot_install.h"
#include "atc/radio_transmission_list.h"
#include "avionics/radio/comm_radio.h"
#include "foundation/objects/type_registry.h"
#include "scenery/airports/airport.h"
#include "sim/sample_airport.h"
#include "sim/vehicle/vehicle_equipment.h"
#include "support/temp_folder.h"

namespace ai_pilot_test {

inline constexpr double kNauticalMile = 6076.0;

// A goal that runs until the test ends it with the status it sets for its tag.
inline int32_t gScriptedEnd[3] = {0, 0, 0};
inline int32_t gScriptedStarts[3] = {0, 0, 0};

template <uint32_t Tag, int Slot> class CScriptedPilotGoal : public CPilotGoal {
public:
    void Start(CFlightInfo* flightInfo) override
    {
        CPilotGoal::Start(flightInfo);
        ++gScriptedStarts[Slot];
    }
    STag GetTag() const override { return STag(Tag); }
    const char* GetClassName() const override
    {
        return Tag == 'dprt' ? "Depart" : Tag == 'arrv' ? "Arrive" : "Start engine(s)";
    }
    void Update() override
    {
        CPilotGoal::Update();
        if (gScriptedEnd[Slot] != 0) status = gScriptedEnd[Slot];
    }
};
using CScriptedDepart = CScriptedPilotGoal<'dprt', 0>;
using CScriptedArrive = CScriptedPilotGoal<'arrv', 1>;
using CScriptedEngines = CScriptedPilotGoal<'seng', 2>;
inline constexpr int kDepartSlot = 0;
inline constexpr int kArriveSlot = 1;
inline constexpr int kEnginesSlot = 2;

// The radio manager's stand-in: it holds nothing; the hook hands out the
// fixture's radio as com radio 1.
inline CRadio* gComRadioOne = nullptr;

class AIPilotTest : public ::testing::Test {
protected:
    AIPilotTest() : current(folder.path())
    {
        std::ifstream model(std::string(ZAV_TEST_DATA_DIR) + "/wmm/WMM2020.COF", std::ios::binary);
        folder.write("DATA/MAGVAR.DAT", std::string((std::istreambuf_iterator<char>(model)), std::istreambuf_iterator<char>()));
        writeSampleAirport();
    }

    void SetUp() override
    {
        savedHooks = gVehicleEquipmentHooks;
        for (int i = 0; i < 3; ++i) gScriptedEnd[i] = gScriptedStarts[i] = 0;
        // The engines are running at once.
        gScriptedEnd[kEnginesSlot] = CPilotGoal::kStatusSuccess;
        for (uint32_t tag : {'dprt', 'arrv', 'seng'}) savedCreators.push_back(getTypeCreator(STag('plgl'), STag(tag)));
        installPilotGoals();
        setTypeCreator(STag('plgl'), STag('dprt'), &createOfType<CScriptedDepart>);
        setTypeCreator(STag('plgl'), STag('arrv'), &createOfType<CScriptedArrive>);
        setTypeCreator(STag('plgl'), STag('seng'), &createOfType<CScriptedEngines>);
        gFrequencySpectrum = &space;
        gATCManager = &manager;
        world = std::make_unique<ai_world::AIWorld>();
        GiveComRadio(*world->airplane);
        world->airplane->SetName("N1AI");
        SetCeiling(12000.0);
        // The first frame puts the control in the simple level's loops.
        world->Frame();
    }

    // Placed as AIAirplane::Place does, then one frame, so that the airplane
    // knows whether it is on the ground.
    void PlaceAndSettle(const SPosition& at, double height, double headingDegrees = 0.0, double speed = 0.0)
    {
        world->airplane->Place(at, height, headingDegrees, speed);
        world->Frame();
    }

    void TearDown() override
    {
        world.reset();
        gATCManager = nullptr;
        gFrequencySpectrum = nullptr;
        gComRadioOne = nullptr;
        radio.SetOwner(nullptr);
        const uint32_t tags[] = {'dprt', 'arrv', 'seng'};
        for (size_t i = 0; i < 3; ++i) setTypeCreator(STag('plgl'), STag(tags[i]), savedCreators[i]);
        gVehicleEquipmentHooks = savedHooks;
    }

    // The airplane gets a radio manager whose com radio 1 is the fixture's
    // radio, switched on.
    void GiveComRadio(CAirplane& airplane)
    {
        SRadioEntry& entry = gVehicleEquipmentHooks.radio;
        entry.create = [](CVehicle&, STag) -> CEquipment* { return new CStreamableObject; };
        entry.holdsNothing = nullptr;
        entry.get = [](CEquipment&, int32_t kind, int32_t index) -> void* {
            return kind == 1 && index == 1 ? gComRadioOne : nullptr;
        };
        std::string empty = "<bgno>\n<endo>\n";
        CMemoryStream stream(empty.data(), static_cast<int32_t>(empty.size()), STag('sveh'), false, kTextStream);
        airplane.ReadTag('rdmn', stream);
        gComRadioOne = &radio;
        radio.SetOwner(&airplane);
        radio.SetCircuitState(1);
    }

    void SetCeiling(double feet)
    {
        std::string figures = "<bgno>\n<CEIL>\n" + std::to_string(feet) + "\n<endo>\n";
        CMemoryStream items(figures.data(), static_cast<int32_t>(figures.size()), STag('sveh'), false, kTextStream);
        world->airplane->ReadObject(items, true);
    }

    // A pilot assigned from SMP to SME (two fresh airport objects).
    std::unique_ptr<CAIPilot> AssignedPilot()
    {
        auto pilot = std::make_unique<CAIPilot>();
        pilot->Assign(world->airplane.get(), new CAirport("SMP", true), new CAirport("SME", true));
        return pilot;
    }

    // The pilot's updates until its phase is `phase` (at most `limit`).
    static int UpdatesUntilPhase(CAIPilot& pilot, int32_t phase, int limit = 20)
    {
        for (int i = 1; i <= limit; ++i) {
            pilot.Update();
            if (pilot.phase == phase && !pilot.GetSubGoal()) return i;
            if (pilot.phase == phase) return i;
        }
        return -1;
    }

    static std::vector<std::string> Describe(const CPilotGoal& goal)
    {
        std::vector<std::string> lines;
        goal.Describe(lines, 0);
        return lines;
    }

    test_support::TempFolder folder;
    test_support::CurrentFolder current;
    CRadioTransmissionList space;
    CATCManager manager;
    CCommRadio radio;
    std::unique_ptr<ai_world::AIWorld> world;
    SVehicleEquipmentHooks savedHooks;
    std::vector<CreationCallback> savedCreators;
};

} // namespace ai_pilot_test
