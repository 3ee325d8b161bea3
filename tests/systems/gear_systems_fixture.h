#pragma once
// The gear's subsystems in an airplane with the program's system container:
// one gear, a flap control, wheels, engines whose throttle and states the
// test sets, a sound set that records, and (when asked) a light manager
// with a landing light.
#include <algorithm>
#include <string>

#include "foundation/streams/memory_stream.h"
#include "sim/vehicle/vehicle_lights.h"
#include "systems/container_fixture.h"
#include "systems/gear_fixtures.h"

namespace gear_test {

using container_test::entry;
using container_test::ScriptedEngines;
using container_test::VehicleWithSystems;

// Engines whose lowest throttle the test sets.
class ThrottledEngines : public ScriptedEngines {
public:
    using ScriptedEngines::ScriptedEngines;
    double GetMinimumThrottle() override { return minimum; }
    int IsAnyEngineRunning() override
    {
        return std::find(states.begin(), states.end(), kEngineRunning) != states.end() ? 1 : 0;
    }
    double minimum = 1.0;
};

inline const std::string kOneGear = managerText(2.0, gearText(0.0, 2.0, {}));

// An airplane in the air at 150 knots and 1000 ft with one gear, a flap
// control and the subsystems of the items given, connected.
struct GearSystems {
    explicit GearSystems(const std::string& items, const std::string& gear = kOneGear, bool lights = false)
    {
        gVehicleEquipmentHooks.engine.create = [](CVehicle& owner, STag) -> CEquipment* {
            return new ThrottledEngines(&owner);
        };
        gear_test::installRecordingSounds();
        airplane.GiveModel();
        airplane.PutOnGround(false);
        airplane.PlaceAt(1000.0, 1000.0);
        airplane.SetKnots(150.0);
        if (!gear.empty()) airplane.ReadGear(gear)->Settle();
        std::string text = "<bgno>\n<type>\nTRICYCLE\n<susp>\n0\n<bgno>\n<damn>\nleft\n<maxC>\n0.5\n<brak>\n1\n<endo>\n<endo>\n";
        CMemoryStream stream(text.data(), static_cast<int32_t>(text.size()), kVehicleStream, false, kTextStream);
        airplane.ReadTag('sspm', stream);
        // Ground contact from the airplane's surfaces, not its wheels.
        airplane.SetSimpleSimulation();
        if (lights) {
            installVehicleLights();
            std::string none = "<bgno>\n<endo>\n";
            CMemoryStream lightStream(none.data(), static_cast<int32_t>(none.size()), kVehicleStream, false, kTextStream);
            airplane.ReadTag('ltmn', lightStream);
            dynamic_cast<CVehicleLightManager*>(airplane.GetLightManager())->Add(STag('LAND'), new CVehicleLight);
        }
        engines = dynamic_cast<ThrottledEngines*>(&vehicle.engines({kEngineRunning}));
        // The airplane's sound set follows its engines.
        airplane.GiveSounds();
        // The electrical pass starts from the battery, after the items so
        // that their places stay.
        vehicle.read(entry("flap", "<flpP>\n3\n0\n10\n30\n") + items + entry("batt")).Initialize();
        // The start commands the gear down again, in the air.
        if (airplane.Gear()) run(*airplane.Gear(), 3.0);
        playedSounds().clear();
    }
    template <class T> T& at(int32_t position) { return vehicle.at<T>(position); }
    CGearManager& gear() { return *airplane.Gear(); }
    // A 'getd' to the address, as a real; -1 when nothing answered.
    double ask(uint32_t group, HardwareType hardware, uint32_t datum = 0)
    {
        EventMessage message(&vehicle.systems());
        message.SetUser(EventMessage::HARDWARE, hardware);
        message.SetUser(EventMessage::DATATAG, static_cast<int32_t>(datum));
        message.SetUser(EventMessage::UNIT, 0);
        if (vehicle.systems().ReceiveMessage('getd', static_cast<int32_t>(group), &message) != 1) return -1.0;
        double real = 0.0;
        int32_t whole = 0;
        if (message.GetReal(real)) return real;
        if (message.GetInt(whole)) return whole;
        return -1.0;
    }

    test_support::RestoredValue<SAirplaneSoundHooks> restoreSounds{gAirplaneSoundHooks};
    test_support::RestoredValue<SVehicleLightHooks> restoreLights{gVehicleLightHooks};
    VehicleWithSystems vehicle;
    GearAirplane& airplane = vehicle.useAirplane<GearAirplane>();
    ThrottledEngines* engines = nullptr;
};

} // namespace gear_test
