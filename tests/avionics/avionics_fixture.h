#pragma once
// A vehicle with the program's systems container and radio manager item
// (every hook and creator put back afterwards), read from the text of a
// vehicle file; and the radios' own reading and writing through memory
// streams.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "avionics/radio/avionics_install.h"
#include "avionics/radio/radio_hooks.h"
#include "avionics/radio/radio_manager.h"
#include "sim/airplane/aircraft_systems.h"
#include "sim/sim_stream.h"
#include "sim/vehicle/vehicle.h"
#include "sim/vehicle/vehicle_equipment.h"
#include "sound/vehicle/vehicle_sfx.h"
#include "support/restored_value.h"
#include "systems/container/systems.h"
#include "systems/container_fixture.h"
#include "systems/network/systems_install.h"

namespace avionics_test {

using sim_test::kModes;
using sim_test::readObject;
using sim_test::writeObject;

// A 'subs' entry of the systems block: type and the items of its object.
inline std::string subsystem(const char* type, const std::string& items = "")
{
    return std::string("<subs>\n") + type + "\n<bgno>\n" + items + "<endo>\n";
}

// A radio manager item entry: the tag, the address and an (empty) object.
inline std::string radioEntry(const char* tag, const char* type, int unit, const std::string& items = "")
{
    return std::string("<") + tag + ">\n" + type + "\n" + std::to_string(unit) + "\n<bgno>\n" + items + "<endo>\n";
}

// Two navigation receivers (units 1 and 2) and a direction finder.
inline std::string twoNavsAndADF()
{
    return "<elec>\nelec\n<bgno>\n" + subsystem("navi", "<uNum>\n1\n") + subsystem("navi", "<uNum>\n2\n") +
        subsystem("adfr") + "<endo>\n";
}

inline std::string managerOf(const std::string& entries) { return "<rdmn>\n<bgno>\n" + entries + "<endo>\n"; }

class AvionicsVehicle {
public:
    AvionicsVehicle()
    {
        installSystems();
        installAvionics();
    }
    AvionicsVehicle(const AvionicsVehicle&) = delete;
    AvionicsVehicle& operator=(const AvionicsVehicle&) = delete;

    // The items of a vehicle object, read from a stream of the kind.
    void read(const std::string& items, STag kind = 'sveh')
    {
        readObject(*vehicle, "<bgno>\n" + items + "<endo>\n", kind);
    }
    CRadioManager* manager() const { return dynamic_cast<CRadioManager*>(vehicle->GetRadioManager()); }
    CSystems* systems() const { return dynamic_cast<CSystems*>(vehicle->GetSystems()); }
    template <class T = CRadio> T* subsystem(int32_t position) const
    {
        return systems() ? dynamic_cast<T*>(systems()->GetSubsystem(position)) : nullptr;
    }

private:
    container_test::CreatorsRestored mCreators;
    test_support::RestoredValue<SVehicleEquipmentHooks> mHooks {gVehicleEquipmentHooks};
    test_support::RestoredValue<SAircraftSystemsHooks> mAircraftHooks {gAircraftSystemsHooks};
    // installAvionics links the radios and the sounds both ways.
    test_support::RestoredValue<SRadioSoundHooks> mRadioSoundHooks {gRadioSoundHooks};
    test_support::RestoredValue<SVehicleRadioSoundHooks> mVehicleRadioSoundHooks {gVehicleRadioSoundHooks};

public:
    std::unique_ptr<CVehicle> vehicle = std::make_unique<CVehicle>();
};

} // namespace avionics_test
