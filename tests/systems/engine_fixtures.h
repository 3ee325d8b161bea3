#pragma once
// Engine subsystems on the stand-in container: a real engine manager whose
// engines the test scripts (every value they report is a field the test
// sets, every setting they take is kept), the desk that hands the manager
// out as the vehicle's container does, and a listener that keeps the 'chan'
// messages the subsystems publish.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "container_fixture.h"
#include "sim/airplane/air_vehicle.h"
#include "sim/engines/engine.h"
#include "sim/engines/engine_manager.h"
#include "sim/sim_stream.h"
#include "systems_fakes.h"

namespace engine_test {

class ScriptedEngine : public CEngine {
public:
    ScriptedEngine() : CEngine('engC') { }

    double GetThrottle() override { return throttleSet; }
    void SetThrottle(double x) override { throttleSet = x; }
    double GetMixture() override { return mixtureSet; }
    void SetMixture(double x) override { mixtureSet = x; }
    double GetPropellerLever() override { return pitch; }
    void SetPropellerLever(double x) override { pitch = x; }
    double GetConditionLever() override { return condition; }
    void SetConditionLever(double x) override { condition = x; }
    double GetCarburetorIce() override { return carbHeat; }
    void SetCarburetorIce(double x) override { carbHeat = x; }
    void SetFeather(int on) override { feather = on; }
    void AddPrime(double x) override { prime += x; }
    void SetReverser(double x) override { reverserSet = x; }
    double GetReverser() override { return reverserSet; }
    double GetN1() override { return n1; }
    double GetN2() override { return n2; }
    double GetTorque() override { return torque; }
    double GetEGT() override { return egt; }
    double GetITT() override { return itt; }
    double GetCHT() override { return cht; }
    double GetManifoldPressure() override { return map; }
    double GetOilTemperature() override { return oilT; }
    double GetOilPressure() override { return oilP; }
    double GetFuelFlow() override { return fuel; }
    double GetAirflow() override { return air; }
    int GetBetaMode() override { return beta; }

    double throttleSet = 0.0;
    double mixtureSet = 0.0;
    double pitch = 0.0;
    double condition = 0.0;
    double carbHeat = 0.0;
    int feather = 0;
    double prime = 0.0;
    double reverserSet = 0.0;
    double n1 = 0.0, n2 = 0.0, torque = 0.0;
    double egt = 0.0, itt = 0.0, cht = 0.0, map = 0.0, oilT = 0.0, oilP = 0.0;
    double fuel = 0.0, air = 0.0;
    int beta = 0;
};

// Answers 'ENGM' with the engine manager as an untyped pointer, as the
// vehicle's system container does.
class EngineDesk : public CSubsystem {
public:
    explicit EngineDesk(CEngineManager* engines) : CSubsystem('desk'), mEngines(engines) { }
    int ReceiveMessage(int32_t id, int32_t group, EventMessage* message) override
    {
        if (id != 'refr' || group != 'ENGM' || !mEngines) return 0;
        message->SetVoid(mEngines, this);
        return 1;
    }

private:
    CEngineManager* mEngines;
};

// The 'chan' messages that reached it, with their address fields.
class ChangeListener : public CEventHandler {
public:
    struct SChange {
        int32_t group;
        double value;
        int32_t unit;
        int32_t hardware;
        int32_t engine;
    };
    int ReceiveMessage(int32_t id, int32_t group, EventMessage* message) override
    {
        if (id != 'chan' || !message) return 0;
        double value = 0.0;
        int32_t whole = 0;
        if (message->GetDataType() == EventMessage::kTypeReal) message->GetReal(value);
        else if (message->GetInt(whole)) value = whole;
        changes.push_back({group, value, message->GetUser(EventMessage::UNIT),
            message->GetUser(EventMessage::HARDWARE), message->GetUser(EventMessage::ENGINE)});
        return 0;
    }
    std::vector<SChange> changes;
};

// A vehicle (of the class given) on the stand-in container with `count`
// scripted engines.
template <class Vehicle = CVehicle> struct EngineBenchOf {
    explicit EngineBenchOf(int count = 1, bool withManager = true)
    {
        if (withManager) {
            manager = std::make_unique<CEngineManager>(&harness.vehicle);
            for (int i = 0; i < count; ++i) {
                auto* engine = new ScriptedEngine;
                manager->AddEngine(engine);
                engines.push_back(engine);
            }
        }
        harness.add(std::make_unique<EngineDesk>(manager.get()));
        asker = &harness.add(std::make_unique<CSubsystem>('askr'));
    }
    // A subsystem read from the items of a stream of the kind.
    template <class T> T& add(const std::string& items = "", STag kind = 'sveh')
    {
        auto made = std::make_unique<T>();
        sim_test::readObject(*made, "<bgno>\n" + items + "<endo>\n", kind);
        return harness.add(std::move(made));
    }
    ScriptedEngine& engine(int n = 1) { return *engines.at(static_cast<size_t>(n - 1)); }
    // A message of the asker with the address fields.
    EventMessage message(HardwareType hardware, uint32_t datum = 0, int32_t unit = 0, int32_t engine = 0)
    {
        EventMessage made(asker);
        made.SetUser(EventMessage::HARDWARE, hardware);
        made.SetUser(EventMessage::DATATAG, static_cast<int32_t>(datum));
        made.SetUser(EventMessage::UNIT, unit);
        made.SetUser(EventMessage::ENGINE, engine);
        return made;
    }
    // The real value answered to a 'getd' of the group, or -12345 when
    // nothing answered.
    double ask(uint32_t group, HardwareType hardware, uint32_t datum = 0, int32_t unit = 0, int32_t engine = 0)
    {
        EventMessage made = message(hardware, datum, unit, engine);
        made.SetReal(-12345.0);
        if (made.Broadcast('getd', static_cast<int32_t>(group), 0) != 1) return -12345.0;
        double value = 0.0;
        if (made.GetDataType() == EventMessage::kTypeReal) made.GetReal(value);
        else {
            int32_t whole = 0;
            made.GetInt(whole);
            value = whole;
        }
        return value;
    }
    int setReal(uint32_t group, HardwareType hardware, double value, uint32_t datum = 0, int32_t engine = 0)
    {
        EventMessage made = message(hardware, datum, 0, engine);
        made.SetReal(value);
        return made.Broadcast('setd', static_cast<int32_t>(group), 0);
    }
    int setInt(uint32_t group, HardwareType hardware, int32_t value, uint32_t datum = 0, int32_t engine = 0)
    {
        EventMessage made = message(hardware, datum, 0, engine);
        made.SetInt(value);
        return made.Broadcast('setd', static_cast<int32_t>(group), 0);
    }

    systems_test::SystemsHarnessOf<Vehicle> harness;
    std::unique_ptr<CEngineManager> manager;
    std::vector<ScriptedEngine*> engines; // owned by the manager
    CSubsystem* asker = nullptr;
};
using EngineBench = EngineBenchOf<>;

// The real container on a vehicle whose engine manager holds `count`
// scripted engines.
struct EngineVehicle {
    explicit EngineVehicle(int count = 1)
    {
        gVehicleEquipmentHooks.engine.create = [](CVehicle& owner, STag) -> CEquipment* {
            return new CEngineManager(&owner);
        };
        std::string text = "<bgno>\n<endo>\n";
        CMemoryStream stream(text.data(), static_cast<int32_t>(text.size()), 'sveh', false, kTextStream);
        fixture.vehicle->ReadTag('engm', stream);
        manager = engineManagerOf(*fixture.vehicle);
        for (int i = 0; i < count; ++i) {
            auto* engine = new ScriptedEngine;
            manager->AddEngine(engine);
            engines.push_back(engine);
        }
    }
    // Reads the block and starts it: initialize, connect, first states.
    container_test::TimedSystems& start(const std::string& items)
    {
        auto& systems = fixture.read(items);
        systems.Initialize();
        return systems;
    }
    template <class T> T& at(int32_t position) { return fixture.at<T>(position); }
    ScriptedEngine& engine(int n = 1) { return *engines.at(static_cast<size_t>(n - 1)); }
    void frames(int count, double dt)
    {
        fixture.systems().frameTime = dt;
        fixture.frames(count);
    }

    container_test::VehicleWithSystems fixture;
    CEngineManager* manager = nullptr;
    std::vector<ScriptedEngine*> engines; // owned by the manager
};

} // namespace engine_test
