#pragma once
// The flight instruments on the real system container: a vehicle (or an
// airplane) whose motion the test scripts - attitude, velocities, rates,
// acceleration, latitude, height above the ground and the air at an
// altitude - with real pitot-static ports the test feeds as the vehicle's
// step does, real engines whose rpm the test sets, and the messages a gauge
// sends to ask and set values.
#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "container_fixture.h"
#include "engine_fixtures.h"
#include "foundation/streams/memory_stream.h"
#include "sim/air.h"
#include "sim/airplane/airplane.h"
#include "sim/ports/port.h"
#include "sim/situation.h"
#include "sim/vehicle_fakes.h"
#include "support/restored_value.h"

namespace instrument_test {

constexpr double kDegree = 0.017453292519943334; // radians
constexpr double kKnot = 1.0 / 0.5920663114268798; // ft/s

// What the test sets of a vehicle beyond its public setters.
class MotionScript {
public:
    virtual ~MotionScript() = default;
    // Standard air at the altitude, and the vehicle there.
    virtual void placeAt(double feet) = 0;
    virtual void setLatitude(double degrees) = 0;
    // Degrees.
    virtual void setAttitude(double pitch, double heading, double bank) = 0;
    virtual void setAcceleration(const SVector& acceleration) = 0;
    // Every port senses the air as the vehicle's weather step has it sense.
    virtual void feedPorts() = 0;
    double heightAboveGround = 0.0;
};

// A vehicle of the class whose state the test sets directly.
template <class Base> class Scripted : public Base, public MotionScript {
public:
    Scripted() { this->CreateWeatherData(); }
    void placeAt(double feet) override
    {
        this->mPosition.altitude = feet;
        this->mCGPosition.altitude = feet;
        this->Air()->SetAltitude(feet);
    }
    void setLatitude(double degrees) override { this->mPosition.latitude = degrees * 3600.0; }
    void setAttitude(double pitch, double heading, double bank) override
    {
        this->SetAngles(SVector(pitch * kDegree, heading * kDegree, bank * kDegree));
    }
    void setAcceleration(const SVector& acceleration) override { this->mBodyAcceleration = acceleration; }
    double GetHeightAboveGround() const override { return heightAboveGround; }
    void feedPorts() override
    {
        if (this->GetPorts() && this->Air())
            this->GetPorts()->UpdatePressure(this->Air()->GetPressure(), this->Air()->GetDensity(),
                this->GetBodyAirVelocity(), this->GetBodyAngularVelocity());
    }
};

// How often the check of the expression was reported while a
// vehicle_test::RecordingChecks is installed.
inline int reported(const std::string& expression)
{
    const auto& failed = vehicle_test::RecordingChecks::failed();
    return static_cast<int>(std::count(failed.begin(), failed.end(), expression));
}

// A scripted engine that keeps its propeller heat.
class InstrumentEngine : public engine_test::ScriptedEngine {
public:
    void SetDeice(int on) override { propellerHeat = on; }
    int propellerHeat = 0;
};

// One pitot port and one static port in group 1 (ports 1 and 2).
inline const char kTwoPorts[] = "<bgno>\n"
                                "<port>\n<bgno>\n<type>\nPITOT\n<grup>\n1\n<endo>\n"
                                "<port>\n<bgno>\n<type>\nSTATIC\n<grup>\n1\n<endo>\n"
                                "<endo>\n";

struct InstrumentBench {
    // An airplane, or a plain vehicle.
    explicit InstrumentBench(bool airplane = true)
    {
        if (airplane) {
            auto& made = fixture.useAirplane<Scripted<CAirplane>>();
            vehicle = &made;
            script = &made;
        } else {
            auto plain = std::make_unique<Scripted<CVehicle>>();
            plain->SetFullSimulation();
            vehicle = plain.get();
            script = plain.get();
            fixture.vehicle = std::move(plain);
        }
        script->placeAt(0.0);
        vehicle->AddReceiver(&changes);
    }
    // The 'chan' messages published under the group.
    int changesOf(uint32_t group) const
    {
        int n = 0;
        for (const auto& change : changes.changes) n += change.group == static_cast<int32_t>(group);
        return n;
    }
    // The vehicle's port manager, read from the object text.
    void ports(std::string text = kTwoPorts)
    {
        CMemoryStream stream(text.data(), static_cast<int32_t>(text.size()), 'sveh', false, kTextStream);
        vehicle->ReadTag('psys', stream);
    }
    CPort& port(int n) { return *portManager().GetPorts()->at(static_cast<uint16_t>(n)); }
    CPortManager& portManager() { return *vehicle->GetPorts(); }
    // Real engines whose rpm the test sets.
    void engines(int count)
    {
        gVehicleEquipmentHooks.engine.create = [](CVehicle& owner, STag) -> CEquipment* {
            return new CEngineManager(&owner);
        };
        std::string text = "<bgno>\n<endo>\n";
        CMemoryStream stream(text.data(), static_cast<int32_t>(text.size()), 'sveh', false, kTextStream);
        vehicle->ReadTag('engm', stream);
        manager = engineManagerOf(*vehicle);
        for (int i = 0; i < count; ++i) {
            auto* engine = new InstrumentEngine;
            manager->AddEngine(engine);
            scripted.push_back(engine);
        }
    }
    void setRpm(int n, double rpm) { scripted.at(static_cast<size_t>(n - 1))->SetRPM(rpm); }
    // Reads the 'elec' block's subsystems and starts them.
    container_test::TimedSystems& start(const std::string& items)
    {
        auto& systems = fixture.read(items);
        systems.Initialize();
        return systems;
    }
    template <class T> T& at(int32_t position) { return fixture.at<T>(position); }
    void frames(int count, double dt)
    {
        fixture.systems().frameTime = dt;
        fixture.frames(count);
    }
    void simulate(int count, double dt)
    {
        fixture.systems().frameTime = dt;
        for (int i = 0; i < count; ++i) fixture.systems().SimulateSystems();
    }
    EventMessage message(HardwareType hardware, int32_t unit = 0, uint32_t datum = 0, int32_t engine = 0)
    {
        EventMessage made(vehicle);
        made.SetUser(EventMessage::ENGINE, engine);
        made.SetUser(EventMessage::HARDWARE, hardware);
        made.SetUser(EventMessage::UNIT, unit);
        made.SetUser(EventMessage::DATATAG, static_cast<int32_t>(datum));
        return made;
    }
    // The value a 'getd' of the group answers, or NaN when none answers.
    double ask(uint32_t group, HardwareType hardware = HW::GAUGE, int32_t unit = 0, uint32_t datum = 0, int32_t engine = 0)
    {
        EventMessage made = message(hardware, unit, datum, engine);
        made.SetReal(0.0);
        made.Broadcast('getd', static_cast<int32_t>(group), 0);
        if (!made.GetReceiver()) return std::nan("");
        double value = 0.0;
        int32_t whole = 0;
        if (made.GetReal(value)) return value;
        made.GetInt(whole);
        return whole;
    }
    int setReal(uint32_t group, double value, HardwareType hardware = HW::GAUGE, uint32_t datum = 0, int32_t engine = 0)
    {
        EventMessage made = message(hardware, 0, datum, engine);
        made.SetReal(value);
        return made.Broadcast('setd', static_cast<int32_t>(group), 0);
    }
    int setInt(uint32_t group, int32_t value, HardwareType hardware = HW::GAUGE, uint32_t datum = 0, int32_t engine = 0)
    {
        EventMessage made = message(hardware, 0, datum, engine);
        made.SetInt(value);
        return made.Broadcast('setd', static_cast<int32_t>(group), 0);
    }

    test_support::RestoredValue<int32_t> simulateFlag{gSimulateFlag};
    engine_test::ChangeListener changes;
    container_test::VehicleWithSystems fixture;
    // Owned by the fixture.
    CVehicle* vehicle = nullptr;
    MotionScript* script = nullptr;
    CEngineManager* manager = nullptr;
    std::vector<InstrumentEngine*> scripted; // owned by the manager
};

// A vacuum pump block holding the items.
inline std::string pump(const std::string& items = "") { return "<pump>\n<bgno>\n" + items + "<endo>\n"; }

} // namespace instrument_test
