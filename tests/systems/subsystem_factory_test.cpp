// Making subsystems from their type tags, and the start-up that gives every
// type its creator.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "avionics/collins/collins_rtu.h"
#include "avionics/glass/collins_ad.h"
#include "avionics/glass/collins_mnd.h"
#include "avionics/glass/collins_nd.h"
#include "avionics/glass/collins_pfd.h"
#include "editor/app/zavedit_main.h"
#include "foundation/errors/vrk_exception.h"
#include "foundation/objects/type_registry.h"
#include "sim/sim_stream.h"
#include "sim/vehicle/vehicle_equipment.h"
#include "sim/vehicle_fakes.h"
#include "systems/fuel/fuel_subsystem.h"
#include "systems/gear/gear_control.h"
#include "systems/network/dependent.h"
#include "systems/network/systems_install.h"
#include "systems/container_fixture.h"

namespace {

using vehicle_test::RecordingChecks;


// The checks after the program's own start-up, run in a child so that none
// of its hooks stays set for the other tests: the child names each fault on
// standard error and fails when there is one.
void expectNoFaultAfterStartUp(const std::function<std::vector<std::string>()>& faults)
{
    EXPECT_EXIT(
        {
            installZaveditServices();
            const std::vector<std::string> found = faults();
            for (const std::string& fault : found) std::fprintf(stderr, "%s\n", fault.c_str());
            std::fflush(stderr);
            std::_Exit(found.empty() ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

std::string rowName(const STypeRegistryRow& row)
{
    return std::string(row.className) + " (" + STag(row.subType).getText() + ")";
}

// Every 'subs' type has the creator of the library that builds it once the
// program has installed every library: a type that loses its creator is a
// fault here, not a vehicle file that no longer loads.
TEST(SubsystemFactory, EveryRowCreatesASubsystemOfItsType)
{
    expectNoFaultAfterStartUp([] {
        std::vector<std::string> faults;
        std::vector<CreationCallback> creators;
        int rows = 0;
        for (const STypeRegistryRow& row : gTypeRegistryRows) {
            if (row.baseType != 'subs') continue;
            ++rows;
            creators.push_back(getTypeCreator('subs', row.subType));
            if (!creators.back()) {
                faults.push_back("no creator: " + rowName(row));
                continue;
            }
            std::unique_ptr<CSubsystem> made(CreateSubsystem(row.subType));
            if (!made) {
                faults.push_back("nothing made: " + rowName(row));
                continue;
            }
            if (made->GetId() != STag(row.subType)) faults.push_back("made another type: " + rowName(row));
            // Every type is a dependent.
            if (!dynamic_cast<CDependent*>(made.get())) faults.push_back("no dependent: " + rowName(row));
        }
        if (rows != 125) faults.push_back("rows: " + std::to_string(rows));
        // Running the systems' installer again keeps every other library's
        // creator.
        installSystems();
        size_t index = 0;
        for (const STypeRegistryRow& row : gTypeRegistryRows) {
            if (row.baseType != 'subs') continue;
            if (getTypeCreator('subs', row.subType) != creators[index++])
                faults.push_back("creator replaced: " + rowName(row));
        }
        return faults;
    });
}

// Every type takes a dependent's vehicle items and its situation state, in
// both forms.
TEST(SubsystemFactory, EveryTypeReadsADependentsItems)
{
    expectNoFaultAfterStartUp([] {
        std::vector<std::string> faults;
        RecordingChecks checks;
        const std::string vehicle = "<bgno>\n<unId>\nUNIT\n<load>\n2.5\n<eBus>\nBUS1\n<hwId>\nSWITCH\n<endo>\n";
        const std::string situation = "<bgno>\n<st8t>\n1\n<endo>\n";
        for (const STypeRegistryRow& row : gTypeRegistryRows) {
            if (row.baseType != 'subs') continue;
            for (int32_t mode : sim_test::kModes) {
                const std::string where = rowName(row) + " in form " + std::to_string(mode) + ": ";
                std::unique_ptr<CSubsystem> first(CreateSubsystem(row.subType));
                sim_test::readObject(*first, vehicle, 'sveh');
                const std::string written = sim_test::writeObject(*first, 'sveh', mode);
                std::unique_ptr<CSubsystem> made(CreateSubsystem(row.subType));
                sim_test::readObject(*made, written, 'sveh', mode);
                sim_test::readObject(*made, situation, 'levl');
                auto* dependent = dynamic_cast<CDependent*>(made.get());
                if (!dependent) {
                    faults.push_back(where + "no dependent");
                    continue;
                }
                if (dependent->GetUnitId() != STag('UNIT')) faults.push_back(where + "unit id");
                if (dependent->GetOwnLoad() != 2.5) faults.push_back(where + "load");
                // The dependent's own hardware state: the KAP 140 head answers
                // GetState with its on/off state instead.
                if (dependent->CDependent::GetState() != 1) faults.push_back(where + "state");
                if (dependent->GetWires()->count() != 1) faults.push_back(where + "wires");
            }
        }
        // Only the controls that need a table say that it is missing, and the
        // three twin-engine monitors that they have no engine numbers: each of
        // the two objects of each form, once.
        std::vector<std::string> expected;
        for (const char* table : {"flapDetents", "positions"}) expected.insert(expected.end(), 4, table);
        expected.insert(expected.end(), 12, "rEngineIndex && lEngineIndex");
        std::vector<std::string> failed = checks.failed();
        std::sort(failed.begin(), failed.end());
        if (failed != expected) {
            std::string listed = "checks failed:";
            for (const std::string& check : failed) listed += " [" + check + "]";
            faults.push_back(listed);
        }
        return faults;
    });
}

CStreamableObject* createWrongSignature() { return new CDependent; }
CStreamableObject* createNoSubsystem() { return new CWireInfo; }

TEST(SubsystemFactory, UnregisteredAndWrongTypesAreReported)
{
    container_test::CreatorsRestored restore;
    installSystems();
    struct Case {
        uint32_t type;
        CreationCallback creator;
        const char* message;
    } cases[] = {
        // A gauge tag is no subsystem tag.
        {'kn53', nullptr, "Subsystem is not registered"},
        {'zzzz', nullptr, "Subsystem is not registered"},
        {'alti', &createWrongSignature, "CreateSubsystem: wrong system type returned"},
        {'sped', &createNoSubsystem, "CreateSubsystem: wrong system type returned"},
    };
    for (const Case& c : cases) {
        if (c.creator) setTypeCreator('subs', c.type, c.creator);
        try {
            std::unique_ptr<CSubsystem> made(CreateSubsystem(c.type));
            ADD_FAILURE() << STag(c.type).getText() << " made";
        } catch (const VRK_WinException& e) {
            EXPECT_STREQ(e.getMessage(), c.message) << STag(c.type).getText();
            EXPECT_STREQ(e.getUserMessageText(),
                "An unexpected error has occurred.  The requested action cannot be completed.");
        }
    }
}

TEST(SubsystemFactory, BaseCloneReportsAndCopies)
{
    container_test::CreatorsRestored restore;
    installSystems();
    RecordingChecks checks;
    CSubsystem base('volt');
    base.SetHardwareType(HW::GAUGE);
    base.SetUpdatePeriod(0.5);
    std::unique_ptr<CSubsystem> copy(base.Clone());
    EXPECT_EQ(checks.failed(), (std::vector<std::string>{"0"}));
    EXPECT_EQ(copy->GetId(), STag('volt'));
    EXPECT_EQ(copy->GetHardwareType(), HW::GAUGE);
    EXPECT_DOUBLE_EQ(copy->GetUpdatePeriod(), 0.5);
}

// The program's own start-up, run in a child so that none of its hooks
// stays set for the other tests.
TEST(SystemsProgramWiring, StartUpInstallsTheSystems)
{
    EXPECT_EXIT(
        {
            installZaveditServices();
            const bool dependent = getTypeCreator('subs', 'dpnd') != nullptr;
            const bool radio = getTypeCreator('subs', 'navi') != nullptr;
            const bool relay = getTypeCreator('subs', 'cntr') != nullptr;
            const SSystemsEntry& entry = gVehicleEquipmentHooks.systems;
            const bool container = entry.create && entry.clone && entry.initialize && entry.step && entry.postStep &&
                entry.subStep && entry.typeOf && entry.addFiles && entry.powerUp && entry.restart &&
                entry.checklists && entry.findSubsystem && entry.findSubsystemOfType && entry.sound &&
                entry.dropCockpitParts && entry.holdsNothing;
            const SAircraftSystemsHooks& aircraft = gAircraftSystemsHooks;
            const bool whole = aircraft.start && aircraft.stop && aircraft.configure && aircraft.getData &&
                aircraft.setData && aircraft.flightDirector;
            // The vehicles' fuel item and a fuel subsystem of its own class.
            const SMassEntry& fuelEntry = gVehicleEquipmentHooks.fuel;
            const bool fuel = fuelEntry.create && fuelEntry.clone && fuelEntry.holdsNothing && fuelEntry.initialize &&
                fuelEntry.step && fuelEntry.massProperties;
            std::unique_ptr<CSubsystem> gauge(CreateSubsystem('fgag'));
            const bool fuelGauge = dynamic_cast<CFuelGage*>(gauge.get()) != nullptr;
            // The vehicles' gear item, its travel included, and the gear handle.
            const SGearEntry& gearEntry = gVehicleEquipmentHooks.gear;
            const bool gear = gearEntry.create && gearEntry.clone && gearEntry.initialize && gearEntry.step &&
                gearEntry.postStep && gearEntry.raise && gearEntry.toggle && gearEntry.isDown && gearEntry.isUp &&
                gearEntry.position;
            std::unique_ptr<CSubsystem> handle(CreateSubsystem('gear'));
            const bool gearHandle = dynamic_cast<CGearControl*>(handle.get()) != nullptr;
            // The glass displays of the avionics.
            std::unique_ptr<CSubsystem> navigation(CreateSubsystem('cmnd'));
            std::unique_ptr<CSubsystem> altitude(CreateSubsystem('cadd'));
            std::unique_ptr<CSubsystem> nd(CreateSubsystem('cnvd'));
            std::unique_ptr<CSubsystem> pfd(CreateSubsystem('cpfd'));
            std::unique_ptr<CSubsystem> tuning(CreateSubsystem('crtu'));
            const bool displays = dynamic_cast<CCollinsMND*>(navigation.get()) && dynamic_cast<CCollinsAD*>(altitude.get()) &&
                dynamic_cast<CCollinsND*>(nd.get()) && dynamic_cast<CCollinsPFD*>(pfd.get()) &&
                dynamic_cast<CCollinsRTU*>(tuning.get());
            std::_Exit(dependent && radio && relay && container && whole && fuel && fuelGauge && gear && gearHandle &&
                        displays
                    ? 0
                    : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

} // namespace
