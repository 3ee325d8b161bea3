#pragma once
// A world for simulated objects: a running situation with fixed frames of
// 0.1 s, a plane through the origin tilted down towards north by a settable
// angle that the pick reports as terrain, a settable ground type, and a box
// model (one damage region, origin at its centre) for the bodies.
#include <cmath>
#include <memory>
#include <vector>

#include "foundation/math/transform.h"
#include "scenery/objects/world_globals.h"
#include "scenery/world_object_fakes.h"
#include "shell/startup/settings.h"
#include "sim/artic_part_model.h"
#include "sim/body/bounding_surface_manager.h"
#include "sim/body/simulated_object.h"
#include "sim/body/simulation_hooks.h"
#include "sim/damage_region.h"
#include "sim/situation.h"
#include "sim/situation_hooks.h"
#include "support/throwing_assertions.h"

namespace body_test {

constexpr double kPi = 3.14159265358979323846;
constexpr double kG = 32.174;
// The plane passes through this point.
inline const SPosition kOrigin(136000.0, 400000.0, 0.0);

struct SWorld {
    static inline double slope = 0.0;    // radians, down towards north
    static inline int32_t groundType = 0;
    static inline int picks = 0;
    // Height of the plane at an offset from the origin.
    static double PlaneHeight(const SVector& at) { return -at.z * std::tan(slope); }
    static SVector Normal() { return SVector(0.0, std::cos(slope), std::sin(slope)); }
};

inline int planePick(const SPosition& from, const SPosition& to, int32_t mask, SPickHit& hit, CWorldObject*, int)
{
    ++SWorld::picks;
    if (!(mask & kPickTerrain)) return 0;
    const SVector a = from.VectorFrom(kOrigin);
    const SVector b = to.VectorFrom(kOrigin);
    const double above = a.y - SWorld::PlaneHeight(a);
    const double below = b.y - SWorld::PlaneHeight(b);
    if (above < 0.0 || below > 0.0) return 0;
    hit.fraction = above == below ? 0.0 : above / (above - below);
    hit.normal = SWorld::Normal();
    hit.groundHeight = SWorld::PlaneHeight(a);
    hit.terrain = 1;
    return 1;
}

// A model of boxes: each region a damage region of the one part, which sits
// at the model origin.
class BoxModel : public world_test::FakeModelManager, public CArticDamageModel {
public:
    CDamageRegionList regions;
    CScrapePointList scrapePoints;

    void AddBox(const char* name, const int32_t minimum[3], const int32_t maximum[3])
    {
        auto* region = new CDamageRegion;
        region->name = name;
        region->SetBox(minimum, maximum);
        regions.add(region);
        for (int i = 0; i < 3; ++i) {
            boxMinimum[i] = std::min(boxMinimum[i], minimum[i]);
            boxMaximum[i] = std::max(boxMaximum[i], maximum[i]);
        }
    }
    CModelManagerInterface* Clone() const override { return nullptr; }
    bool HasBoundingSurfaces() const override { return !regions.isEmpty(); }
    void AddDamageRegionBoxes(CBoundingSurfaceManager& manager) override
    {
        const STransform identity;
        CDamageRegionIter walk(regions);
        while (CDamageRegion* region = walk.next()) manager.AddDamageRegionBox(*region, identity);
    }
    void ListScrapePoints(CScrapePointList& points) const override
    {
        CScrapePointIter walk(scrapePoints);
        while (CScrapePoint* point = walk.next()) points.add(point->Clone());
    }
};

// A body whose model the test gives.
class Body : public CSimulatedObject {
public:
    void SetModel(CModelManagerInterface* model)
    {
        mModelManager = model;
        SetGestalt(kGestaltHasModels);
    }
};

class WorldFixture {
public:
    WorldFixture()
        : mHooks(gSimulationHooks), mSituationHooks(gSituationHooks), mServices(gSituationServiceHooks),
          mObjectCollisions(objectCollisions), mMinFrameRate(minFrameRate), mWindMode(windMode),
          mPercent(percentOfWindOnGround), mIgnoreSlickness(ignoreSlickness)
    {
        gSituationHooks = SSituationHooks();
        gSituationServiceHooks = SSituationServiceHooks();
        gSimulationHooks = SSimulationHooks();
        mSituation = std::make_unique<CSituation>();
        mPreviousSituation = gSituation;
        gSituation = mSituation.get();
        gSituation->SetFrameSeconds(0.1f);
        gSimulationHooks.pick = &planePick;
        gSimulationHooks.groundTypeAt = [](const SPosition&) { return SWorld::groundType; };
        SWorld::slope = 0.0;
        SWorld::groundType = 0;
        SWorld::picks = 0;
        objectCollisions = 7;
        minFrameRate = 0;
        percentOfWindOnGround = 0;
        ignoreSlickness = 0;
        for (int i = 0; i < 3; ++i) {
            world_test::FakeModelManager::boxMinimum[i] = 0;
            world_test::FakeModelManager::boxMaximum[i] = 0;
        }
    }
    ~WorldFixture()
    {
        gSituation = mPreviousSituation;
        mSituation.reset();
        gSimulationHooks = mHooks;
        gSituationHooks = mSituationHooks;
        gSituationServiceHooks = mServices;
        objectCollisions = mObjectCollisions;
        minFrameRate = mMinFrameRate;
        windMode = mWindMode;
        percentOfWindOnGround = mPercent;
        ignoreSlickness = mIgnoreSlickness;
    }

    // A full-level body (the user's vehicle) of the given mass at an offset
    // from the plane's origin, pitched by the angle, moving at the body
    // velocity; with a box model of the given size when size > 0.
    static std::unique_ptr<Body> MakeBody(double size, double mass, const SVector& offset, double pitch = 0.0,
        const SVector& bodyVelocity = SVector())
    {
        auto body = std::make_unique<Body>();
        if (size > 0.0) {
            auto* model = new BoxModel;
            const int32_t half = static_cast<int32_t>(size * 128.0);
            const int32_t minimum[3] = {-half, -half, -half};
            const int32_t maximum[3] = {half, half, half};
            model->AddBox("hull", minimum, maximum);
            body->SetModel(model);
        }
        body->SetGestalt(kGestaltUserVehicle);
        body->SetEmptyMass(mass);
        const double inertia = mass * size * size / 6.0;
        body->SetInertia(SVector(inertia, inertia, inertia), SVector());
        body->SetPosition(kOrigin.OffsetBy(offset));
        body->SetAngles(SVector(pitch, 0.0, 0.0));
        body->SetBodyVelocity(bodyVelocity);
        body->Initialize();
        return body;
    }

    static void RunFrame(CSimulatedObject& body)
    {
        body.PreSimulate();
        body.Simulate();
        body.PostSimulate();
    }

    CSituation& Situation() { return *mSituation; }

private:
    // A failed internal check fails the test instead of ending the program.
    test_support::ThrowingAssertions mAssertions;
    SSimulationHooks mHooks;
    SSituationHooks mSituationHooks;
    SSituationServiceHooks mServices;
    std::unique_ptr<CSituation> mSituation;
    CSituation* mPreviousSituation = nullptr;
    int32_t mObjectCollisions;
    int32_t mMinFrameRate;
    int32_t mWindMode;
    int32_t mPercent;
    int32_t mIgnoreSlickness;
};

} // namespace body_test
