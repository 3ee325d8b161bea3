#pragma once
// A bare vehicle that the engine-model tests set to the speed, altitude,
// contact state and load factor of a case, recording fuel supplies, and the
// reading, stepping and debug-text capture every engine-model test uses.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "foundation/containers/lookup_table.h"
#include "foundation/math/gravity.h"
#include "foundation/math/math_util.h"
#include "foundation/streams/memory_stream.h"
#include "shell/startup/settings.h"
#include "sim/air.h"
#include "sim/engines/engine.h"
#include "sim/engines/engine_controls.h"
#include "sim/engines/engine_model_support.h"
#include "sim/body/bounding_surface_manager.h"
#include "sim/vehicle/vehicle.h"
#include "sim/wheels/suspension_manager.h"
#include "engine_fakes.h"
#include "sim_stream.h"

namespace engine_model_test {

// Bounding surfaces whose contact state the test sets.
class SurfacesInContact : public CBoundingSurfaceManager {
public:
    explicit SurfacesInContact(int32_t state) : mState(state) { }
    int32_t GetContactState() const override { return mState; }

private:
    int32_t mState;
};

class EngineVehicle : public CVehicle {
public:
    EngineVehicle()
    {
        CreateWeatherData();
        mTotalMass = 100.0;
        mTotalWeight = mTotalMass * kGravity;
    }
    void SetFull(bool full)
    {
        if (full) SetFullSimulation();
        else SetSimpleSimulation();
    }
    // Standard air at the altitude.
    void PlaceAt(double feet)
    {
        mPosition.altitude = feet;
        mCGPosition.altitude = feet;
        Air()->SetAltitude(feet);
    }
    // 0 none; 1 a surface of the airframe; 4 floating: the airframe's
    // bounding surfaces answer it at the full level.
    void SetContact(int32_t contact)
    {
        mGroundContact = contact != 0;
        delete mBoundingSurfaces;
        mBoundingSurfaces = new SurfacesInContact(contact);
        SetFullSimulation();
    }
    void SetLoadFactor(double g)
    {
        mGravityForce = SVector();
        mBodyAcceleration = SVector(0.0, g * kGravity, 0.0);
    }
};

// The APU's supply: always fuel, and a record of what is burnt.
class CRecordingAPUFuel : public CAPUFuelSourceRole {
public:
    int IsFuelAvailable() override { return available; }
    void Consume(double pps) override
    {
        consumed = pps;
        ++calls;
    }
    int available = 1;
    double consumed = -1.0;
    int calls = 0;
};

inline std::string table(const std::vector<std::pair<double, double>>& points)
{
    CTable t;
    for (auto [x, y] : points) t.AddPoint(x, y);
    return sim_test::writeObject(t, 'sveh');
}

// A small propeller: two 6 ft blades at a fixed 20° pitch, CL = 5 α held
// beyond ±0.5 rad, no interference.
inline std::string propellerBody()
{
    return "<bgno>\n<facT>\n0.25\n<facQ>\n0.25\n<blad>\n2\n<cord>\n0.5\n<diam>\n6\n<mnbd>\n20\n<mxbd>\n20\n<lift>\n" +
        table({{-0.5, -2.5}, {0.5, 2.5}}) + "<drag>\n" + table({{0.0, 0.02}}) + "<rift>\n" + table({{0.0, 0.0}}) +
        "<pirt>\n" + table({{0.0, 1.0}}) + "<endo>\n";
}

// A new engine of the subtype read from a text vehicle body ("<bgno>" … ).
template <class E> std::unique_ptr<E> readEngine(uint32_t type, const std::string& items)
{
    std::unique_ptr<CEngine> made(CreateEngine(type));
    auto* engine = dynamic_cast<E*>(made.get());
    if (!engine) return nullptr;
    made.release();
    sim_test::readObject(*engine, "<bgno>\n" + items + "<endo>\n", 'sveh');
    return std::unique_ptr<E>(engine);
}

// Written into a vehicle stream in each form, the engine reads back, and
// clones, to the same bytes.
inline void expectVehicleRoundTrip(CEngine& engine)
{
    for (int32_t mode : sim_test::kModes) {
        const std::string written = sim_test::writeObject(engine, 'sveh', mode);
        std::unique_ptr<CEngine> back(CreateEngine(engine.GetTypeTag()));
        sim_test::readObject(*back, written, 'sveh', mode);
        EXPECT_EQ(sim_test::writeObject(*back, 'sveh', mode), written) << mode;
        std::unique_ptr<CEngine> copy(engine.Clone());
        EXPECT_EQ(sim_test::writeObject(*copy, 'sveh', mode), written) << mode;
    }
}

// The items the engine writes into a situation stream.
inline std::set<std::string> levelTags(CEngine& engine)
{
    const std::string level = sim_test::writeObject(engine, kSituationStream);
    std::set<std::string> tags;
    for (size_t at = level.find('<'); at != std::string::npos; at = level.find('<', at + 1)) {
        const std::string tag = level.substr(at + 1, 4);
        if (tag != "bgno" && tag != "endo") tags.insert(tag);
    }
    return tags;
}

inline std::vector<std::string> gLines;

// The engine's debug text, line by line.
inline std::vector<std::string> debugLines(CEngine& engine)
{
    gLines.clear();
    const PrintTextDrawHook previous = gPrintTextDraw;
    gPrintTextDraw = [](int, int, const char* text) { gLines.push_back(text); };
    int x = 0;
    int y = 0;
    engine.DrawDebugText(&x, &y);
    gPrintTextDraw = previous;
    return gLines;
}

inline bool hasLine(const std::vector<std::string>& lines, const std::string& line)
{
    for (const std::string& l : lines)
        if (l == line) return true;
    return false;
}

// The factory knows the models, failed checks are collected and the setting
// comes back.
class EngineModelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        registerEngineTypes();
        registerEngineModels();
        mAutoMixture = autoMixture;
    }
    void TearDown() override
    {
        autoMixture = mAutoMixture;
    }
    // Steps the engine n frames of dt seconds.
    static void Run(CEngine& engine, int n, double dt = 1.0 / 30.0)
    {
        engine.SetTimeStep(dt);
        for (int i = 0; i < n; ++i) engine.Simulate();
    }

    engine_test::SCheckCollector checks;
    int32_t mAutoMixture = 15;
};

} // namespace engine_model_test
