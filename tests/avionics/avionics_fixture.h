#pragma once
// A vehicle with the program's systems container and radio manager item
// (every hook and creator put back afterwards), read from the text of a
// vehicle file; and the radios' own reading and writing through memory
// streams.
#include <cstdlib>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <memory>
#include <span>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "avionics/radio/avionics_install.h"
#include "avionics/radio/radio_manager.h"
#include "sim/airplane/aircraft_systems.h"
#include "sim/sim_stream.h"
#include "sim/vehicle/vehicle.h"
#include "sim/vehicle/vehicle_equipment.h"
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

// A class of the stream round trips: how to make one, and the items of a
// vehicle file and of a situation that differ from its defaults.
struct SStreamedClass {
    const char* name;
    std::function<CSubsystem*()> make;
    const char* vehicleItems;
    const char* situationItems;
};

inline std::string objectText(const std::string& items) { return "<bgno>\n" + items + "<endo>\n"; }

// A new object of the class with its vehicle and situation items read.
inline std::unique_ptr<CSubsystem> streamedObject(const SStreamedClass& c)
{
    std::unique_ptr<CSubsystem> object(c.make());
    readObject(*object, objectText(c.vehicleItems), 'sveh');
    readObject(*object, objectText(c.situationItems), 'levl');
    return object;
}

// Written in each kind and form, read into a new object and written again,
// it gives the same bytes; a clone writes what its original writes.
inline void expectRoundTrips(const SStreamedClass& c)
{
    std::unique_ptr<CSubsystem> source = streamedObject(c);
    for (STag kind : {STag('sveh'), STag('levl')}) {
        for (int32_t mode : kModes) {
            SCOPED_TRACE(std::string(c.name) + " " + kind.getText() + " " + std::to_string(mode));
            const std::string written = writeObject(*source, kind, mode);
            std::unique_ptr<CSubsystem> copy(c.make());
            readObject(*copy, written, kind, mode);
            EXPECT_EQ(writeObject(*copy, kind, mode), written);
        }
    }
    std::unique_ptr<CSubsystem> clone(source->Clone());
    for (STag kind : {STag('sveh'), STag('levl')})
        EXPECT_EQ(writeObject(*clone, kind), writeObject(*source, kind)) << c.name << " " << kind.getText();
}

// The text form of each class, vehicle file and situation, against the file
// of tests/data/avionics (ZAV_UPDATE_GOLDEN writes it).
inline void expectGoldenText(std::span<const SStreamedClass> classes, const char* file)
{
    std::string text;
    for (const SStreamedClass& c : classes) {
        std::unique_ptr<CSubsystem> object = streamedObject(c);
        text += std::string("# ") + c.name + "\n" + writeObject(*object, 'sveh') + writeObject(*object, 'levl');
    }
    const std::string path = std::string(ZAV_TEST_DATA_DIR) + "/avionics/" + file;
    if (std::getenv("ZAV_UPDATE_GOLDEN")) std::ofstream(path, std::ios::binary) << text;
    std::ifstream golden(path, std::ios::binary);
    std::stringstream expected;
    expected << golden.rdbuf();
    EXPECT_EQ(text, expected.str());
}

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

public:
    std::unique_ptr<CVehicle> vehicle = std::make_unique<CVehicle>();
};

} // namespace avionics_test
