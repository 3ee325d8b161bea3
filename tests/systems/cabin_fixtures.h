#pragma once
// Cabin and panel systems on the stand-in container: a vehicle in the
// standard atmosphere whose altitude, height above the ground, ground
// contact and airspeed the test sets, an engine manager with one scripted
// engine that the test starts and stops, and a listener that keeps the
// 'chan' messages the panels publish.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "controls_fixtures.h"
#include "engine_fixtures.h"
#include "sim/body/object_weather_base.h"

namespace cabin_test {

// The 'chan' messages that reached the vehicle, with their address fields.
class ChangeListener : public CEventHandler {
public:
    struct SChange {
        uint32_t group;
        double value;
        int32_t unit;
        int32_t hardware;
        uint32_t datum;
    };
    int ReceiveMessage(int32_t id, int32_t group, EventMessage* message) override
    {
        if (id != 'chan' || !message) return 0;
        double value = 0.0;
        int32_t whole = 0;
        if (!message->GetReal(value) && message->GetInt(whole)) value = whole;
        changes.push_back({static_cast<uint32_t>(group), value, message->GetUser(EventMessage::UNIT),
            message->GetUser(EventMessage::HARDWARE), static_cast<uint32_t>(message->GetUser(EventMessage::DATATAG))});
        return 0;
    }
    std::vector<SChange> changes;
};

// A vehicle with the standard day at its centre of gravity.
class CabinVehicle : public controls_test::GroundVehicle {
public:
    CabinVehicle() { weatherData = new CStandardDayWeather(mCGPosition); }
    ~CabinVehicle() override
    {
        // Ours, not the global weather's.
        delete weatherData;
        weatherData = nullptr;
    }
    CabinVehicle(const CabinVehicle&) = delete;
    CabinVehicle& operator=(const CabinVehicle&) = delete;

    // Altitude above sea level of the centre of gravity, with the ground at
    // sea level unless given.
    void FlyAt(double altitude, double ground = 0.0)
    {
        groundHeight = ground;
        PlaceAt(altitude, altitude - ground);
    }
    void SetLongitude(double arcSeconds)
    {
        mPosition.longitude = arcSeconds;
        mCGPosition.longitude = arcSeconds;
    }
    const SPosition& CGPosition() const { return mCGPosition; }
};

// The controls bench on a cabin vehicle, with an engine manager of one
// scripted engine handed out as the container does.
struct CabinBench : controls_test::ControlsBenchOf<CabinVehicle> {
    CabinBench()
    {
        manager = std::make_unique<CEngineManager>(&harness.vehicle);
        engine = new engine_test::ScriptedEngine;
        manager->AddEngine(engine);
        harness.add(std::make_unique<engine_test::EngineDesk>(manager.get()));
        harness.vehicle.AddReceiver(&listener);
    }
    CabinVehicle& vehicle() { return harness.vehicle; }
    void runEngine(bool on) { engine->SetRunningAt(on ? 1.0 : 0.0); }
    // The string answered to a 'getd', or "<none>".
    std::string askText(uint32_t group, HardwareType hardware, uint32_t datum)
    {
        EventMessage made = message(hardware, datum);
        if (made.Broadcast('getd', static_cast<int32_t>(group), 0) != 1) return "<none>";
        VRKStr* text = nullptr;
        if (!made.GetString(text) || !text) return "<not a string>";
        return text->getText();
    }

    std::unique_ptr<CEngineManager> manager;
    engine_test::ScriptedEngine* engine = nullptr; // owned by the manager
    ChangeListener listener;
};

// One subsystem of the class, read from vehicle items, on a started bench.
template <class T> struct Started {
    explicit Started(const std::string& items = "")
    {
        system = &bench.add<T>(items);
        bench.harness.start();
    }
    CabinBench bench;
    T* system = nullptr;
};

} // namespace cabin_test
