#pragma once
// A world for AI traffic: a running situation with frames of 0.1 s, flat
// ground at 197 ft that both the ground pick and the globe's elevation report
// (no globe otherwise), the sample field (SMP, runway 36/18, 4000 x 150 ft,
// threshold 18 4000 ft north of threshold 36), a station beside it whose
// declination of 1e-6 degrees makes magnetic true, and a kinematic airplane
// flown by its AI control: cruise 120 kt, approach 70 kt, stall 50 kt, best
// climb 700 fpm, one engine, a 40-ft box and the Ez loops the sample AI
// airplane carries.
//
// AIWorld is plain (no test framework), so that fuzz targets and benchmarks
// can build the same world; a test makes one its member or base.
#include <cmath>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>

#include "atc/ai_goals/ai_goals_install.h"
#include "atc/ai_goals/goal_manager.h"
#include "atc/autopilot/autopilot_loops.h"
#include "atc/control/airplane_control.h"
#include "foundation/math/vector.h"
#include "foundation/streams/memory_stream.h"
#include "foundation/streams/tagged_stream.h"
#include "scenery/airports/airport.h"
#include "scenery/objects/world_globals.h"
#include "sim/airplane/air_vehicle.h"
#include "sim/airplane/airplane.h"
#include "sim/body/object_weather_base.h"
#include "sim/body/simulation_hooks.h"
#include "sim/engines/engine.h"
#include "sim/engines/engine_manager.h"
#include "sim/navigation/segment.h"
#include "sim/sample_airport.h"
#include "sim/sample_traffic.h"
#include "sim/situation.h"
#include "sim/situation_hooks.h"
#include "sim/vehicle/vehicle_equipment.h"
#include "sim/nearby_station.h"
#include "support/throwing_assertions.h"

namespace ai_world {

inline constexpr double kGround = 197.0;          // ft
inline constexpr float kFrameSeconds = 0.1f;
inline constexpr double kKnot = 1.689;            // ft/s
inline constexpr double kCruise = 120 * kKnot;    // 202.68 ft/s
inline constexpr double kApproach = 70 * kKnot;   // 118.23 ft/s
inline constexpr double kStall = 50 * kKnot;      // 84.45 ft/s
inline constexpr double kBoxFeet = 40.0;
inline constexpr double kPi = 3.14159265358979323846;
inline constexpr double kDegree = kPi / 180.0;

// The ground is a level plane at kGround everywhere.
inline int flatGroundPick(const SPosition& from, const SPosition& to, int32_t mask, SPickHit& hit, CWorldObject*, int)
{
    if (!(mask & kPickTerrain)) return 0;
    if (from.altitude < kGround || to.altitude > kGround) return 0;
    const double span = from.altitude - to.altitude;
    hit.fraction = span > 0.0 ? (from.altitude - kGround) / span : 0.0;
    hit.normal = SVector(0.0, 1.0, 0.0);
    hit.groundHeight = kGround;
    hit.terrain = 1;
    return 1;
}

// The kinematic airplane. A test may make it answer a ground-contact state
// of its choosing (some wheels on the ground, which the simple level never
// reports itself).
class AIAirplane : public CAirplane {
public:
    AIAirplane()
    {
        SetSimpleSimulation();
        SetTimeStep(kFrameSeconds);
        const int32_t half = static_cast<int32_t>(kBoxFeet * 128.0);
        for (int i = 0; i < 3; ++i) {
            mOwnBoxMin[i] = -half;
            mOwnBoxMax[i] = half;
        }
    }
    std::optional<int> contactState;
    int GetGroundContactState() override
    {
        return contactState ? *contactState : CAirplane::GetGroundContactState();
    }
    // At the position (its altitude ignored) that high above the ground,
    // heading (degrees true) at the speed (ft/s), level.
    void Place(const SPosition& at, double height, double headingDegrees, double speed)
    {
        SPosition position = at;
        position.altitude = kGround + height;
        SetPosition(position);
        SetAngles(SVector(0.0, headingDegrees * kDegree, 0.0));
        SetBodyAirVelocity(SVector(0.0, 0.0, speed));
        mAirspeed = speed;
        PlacementChanged();
        UpdateMagneticVariation();
    }
    // The airplane reads the radio manager the radio hooks' create gives
    // (the caller sets them); it owns it from then on.
    void ReadRadioManager()
    {
        std::string empty = "<bgno>\n<endo>\n";
        CMemoryStream stream(empty.data(), static_cast<int32_t>(empty.size()), STag('sveh'), false, kTextStream);
        ReadTag('rdmn', stream);
    }
    void SetSpeed(double speed)
    {
        SetBodyAirVelocity(SVector(0.0, 0.0, speed));
        mAirspeed = speed;
    }
    // A wind of the knots blowing from the direction (degrees true) in the
    // airplane's own air; calm until set.
    void SetWindFrom(double knots, double fromDegrees)
    {
        auto* air = dynamic_cast<CStandardDayWeather*>(weatherData);
        if (!air) {
            DeleteWeatherData();
            air = new CStandardDayWeather(GetPosition());
            weatherData = air;
        }
        air->SetWind(SVector(knots * std::sin(fromDegrees * kDegree), 0.0, knots * std::cos(fromDegrees * kDegree)));
    }
};

class AIWorld {
public:
    // Failed internal checks throw (and fail a test) unless the caller keeps
    // its own handler (fuzz targets, benchmarks).
    explicit AIWorld(bool throwingChecks = true)
        : mSimulationHooks(gSimulationHooks), mSituationHooks(gSituationHooks), mServices(gSituationServiceHooks),
          mGlobeHooks(gWorldGlobeHooks), mEngineEntry(gVehicleEquipmentHooks.engine)
    {
        if (throwingChecks) mAssertions.emplace();
        gSituationHooks = SSituationHooks();
        gSituationServiceHooks = SSituationServiceHooks();
        gSimulationHooks = SSimulationHooks();
        mSituation = std::make_unique<CSituation>();
        mPreviousSituation = gSituation;
        gSituation = mSituation.get();
        gSituation->SetFrameSeconds(kFrameSeconds);
        gSimulationHooks.pick = &flatGroundPick;
        gSimulationHooks.groundTypeAt = [](const SPosition&) { return 0; };
        gWorldGlobeHooks = SWorldGlobeHooks();
        gWorldGlobeHooks.getElevation = [](const SPosition&, bool) { return kGround; };
        installAutopilotLoops();
        installAIGoals();
        airport = makeSampleAirport();
        const CRunway* runway = FirstRunway();
        threshold36 = runway->GetBaseEnd().position;
        threshold18 = runway->GetReciprocalEnd().position;
        mStation.emplace(threshold36.OffsetBy(SVector(2000.0, 0.0, 2000.0)), 1e-6f);
        airplane = MakeAirplane();
        control = ControlOf(*airplane);
        airplane->Place(threshold36, 0.0, 0.0, 0.0);
    }
    ~AIWorld()
    {
        airplane.reset();
        mStation.reset();
        gSituation = mPreviousSituation;
        mSituation.reset();
        gVehicleEquipmentHooks.engine = mEngineEntry;
        gWorldGlobeHooks = mGlobeHooks;
        gSimulationHooks = mSimulationHooks;
        gSituationHooks = mSituationHooks;
        gSituationServiceHooks = mServices;
    }
    AIWorld(const AIWorld&) = delete;
    AIWorld& operator=(const AIWorld&) = delete;

    // Another airplane like the world's own: its figures, one engine, the Ez
    // loops, new goal and segment managers, flown by the computer; on the
    // ground at threshold 36 until placed.
    std::unique_ptr<AIAirplane> MakeAirplane()
    {
        auto made = std::make_unique<AIAirplane>();
        std::string figures = "<bgno>\n<043a>\n120\n<044a>\n70\n<stal>\n50\n<045a>\n700\n<endo>\n";
        CMemoryStream items(figures.data(), static_cast<int32_t>(figures.size()), STag('sveh'), false, kTextStream);
        made->ReadObject(items, true);
        AddEngine(*made);
        CAirplaneControl* ai = ControlOf(*made);
        if (ai) {
            std::string loops = sampleTrafficAutopilotText();
            CMemoryStream stream(loops.data(), static_cast<int32_t>(loops.size()), STag('sveh'), false, kTextStream);
            ai->GetAutopilotManager().ReadObject(stream, true);
            // The holds of the first frame's goals already pick the Ez loops.
            ai->GetAutopilotManager().SetEzMode();
            ai->ResetManagers();
        }
        made->SetAIPilot(1);
        made->Place(threshold36, 0.0, 0.0, 0.0);
        return made;
    }
    static CAirplaneControl* ControlOf(CAirplane& plane)
    {
        return dynamic_cast<CAirplaneControl*>(plane.GetAirplaneControl());
    }

    // One frame of the airplane: its goals, the outputs, the motion.
    static void Frame(CAirplane& plane)
    {
        plane.PreSimulate();
        plane.Simulate();
        plane.PostSimulate();
    }
    void Frame() { Frame(*airplane); }
    void Frames(int count)
    {
        for (int i = 0; i < count; ++i) Frame();
    }

    CGoalManager& Goals() const { return *control->GetGoalManager(); }
    CSegmentManager& Segments() const { return *control->GetSegmentManager(); }
    // A goal of the type at the end of the list.
    template <class TGoal> TGoal& AddGoal(uint32_t type)
    {
        return dynamic_cast<TGoal&>(*Goals().AddGoal(type, 0, 0));
    }
    // The same for another airplane's control.
    template <class TGoal> static TGoal& AddGoalTo(CAirplaneControl& other, uint32_t type)
    {
        return dynamic_cast<TGoal&>(*other.GetGoalManager()->AddGoal(type, 0, 0));
    }
    CRunway* FirstRunway() const
    {
        CRunwayIter walk(airport->GetRunways());
        return walk.next();
    }
    CEngineManager& Engines() const { return *engineManagerOf(*airplane); }

    std::unique_ptr<CAirport> airport;
    SPosition threshold36;
    SPosition threshold18;
    std::unique_ptr<AIAirplane> airplane;
    CAirplaneControl* control = nullptr;

private:
    void AddEngine(CAirplane& plane)
    {
        gVehicleEquipmentHooks.engine.create = [](CVehicle& owner, STag) -> CEquipment* {
            return new CEngineManager(&owner);
        };
        // The engine joins after the manager is read empty.
        gVehicleEquipmentHooks.engine.holdsNothing = nullptr;
        std::string empty = "<bgno>\n<endo>\n";
        CMemoryStream stream(empty.data(), static_cast<int32_t>(empty.size()), STag('sveh'), false, kTextStream);
        plane.ReadTag('engm', stream);
        if (CEngineManager* manager = engineManagerOf(plane)) manager->AddEngine(new CEngine(STag('aiwe')));
    }

    std::optional<test_support::ThrowingAssertions> mAssertions;
    SSimulationHooks mSimulationHooks;
    SSituationHooks mSituationHooks;
    SSituationServiceHooks mServices;
    SWorldGlobeHooks mGlobeHooks;
    SEngineEntry mEngineEntry;
    std::unique_ptr<CSituation> mSituation;
    CSituation* mPreviousSituation = nullptr;
    std::optional<vehicle_test::NearbyStation> mStation;
};

} // namespace ai_world
