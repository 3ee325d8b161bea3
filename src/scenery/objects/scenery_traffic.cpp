// The scenery manager's traffic: the pool of idle airplanes, the launched
// ones, and the budget of launches per half tile.
#include <cstdint>

#include "scenery/objects/model_object.h"
#include "scenery/objects/scenery_manager.h"
#include "shell/startup/settings.h"

namespace {

// Both words are zeroed before the hook is tried. Without a hook an airplane therefore has no
// category or size bits: FindPooledAirplane rejects it for a non-zero want mask and never excludes
// it.
void trafficFlags(const CWorldObject* airplane, uint32_t& category, uint32_t& size)
{
    category = 0;
    size = 0;
    if (gSceneryManagerHooks.trafficFlags) gSceneryManagerHooks.trafficFlags(airplane, category, size);
}

void resetVehicle(CWorldObject* airplane)
{
    if (gSceneryManagerHooks.resetVehicle) gSceneryManagerHooks.resetVehicle(airplane);
}

} // namespace

// Goes round the names until numDynamicScenery turns are done. The list counts from 1, hence i %
// names + 1: with 3 names and 5 turns the names taken are 1, 2, 3, 1, 2. A name that yields no
// airplane uses up its turn, so the pool can end up smaller than asked. Nothing is cleared first;
// a second call adds to the pool.
void CSceneryManager::LoadTraffic()
{
    const int names = mTrafficNames.count();
    if (names == 0) return;
    for (int i = 0; i < numDynamicScenery; ++i) {
        const VRKStr& name = *mTrafficNames.at(static_cast<uint16_t>(i % names + 1));
        CWorldObject* airplane = nullptr;
        // A name that already has a model object in the pool is cloned, so the load hook is asked
        // only when no such airplane is found.
        if (CWorldObject* pooled = FindPooledAirplaneByName(name.getText()))
            airplane = pooled->Clone();
        else if (gSceneryManagerHooks.loadTrafficAirplane)
            airplane = gSceneryManagerHooks.loadTrafficAirplane(name.getText());
        if (airplane) mTrafficPool.add(airplane);
    }
}

void CSceneryManager::StopTrafficIfDisabled()
{
    if (useDynamicScenery == 0) RemoveAllTraffic();
}

// Airplanes are moved to the pool, not deleted. The active list is emptied after the walk, not
// inside it, so the iterator does not lose entries under it.
void CSceneryManager::RemoveAllTraffic()
{
    CWorldObjectIter walk(mActiveTraffic);
    while (CWorldObject* airplane = walk.next()) {
        RemoveFromSituation(airplane, false);
        resetVehicle(airplane);
        mTrafficPool.add(airplane);
    }
    mActiveTraffic.removeAll();
}

// The result of the removal decides about the pool: an airplane that was not active, for instance
// one already pooled, is not added a second time. It is still taken out of the situation and
// reset.
void CSceneryManager::DeactivateTraffic(CWorldObject* airplane)
{
    if (!airplane) return;
    RemoveFromSituation(airplane, false);
    if (mActiveTraffic.remove(airplane)) mTrafficPool.add(airplane);
    resetVehicle(airplane);
}

// Only a pooled airplane can become active. A repeated call fails at the pool removal and returns,
// so the airplane is neither listed nor handed to the world twice.
void CSceneryManager::ActivateTraffic(CWorldObject* airplane)
{
    if (!airplane) return;
    if (!mTrafficPool.remove(airplane)) return;
    mActiveTraffic.add(airplane);
    if (gSceneryManagerHooks.addWorldObject) gSceneryManagerHooks.addWorldObject(airplane);
}

void CSceneryManager::RemoveTrafficInArea(int x, int z)
{
    // DeactivateTraffic takes airplanes out of mActiveTraffic, the list walked here, so the
    // matches are collected first and deactivated after the walk.
    std::vector<CWorldObject*> leaving;
    CWorldObjectIter walk(mActiveTraffic);
    while (CWorldObject* airplane = walk.next())
        if (IsInHalfTile(*airplane, x, z)) leaving.push_back(airplane);
    for (CWorldObject* airplane : leaving) DeactivateTraffic(airplane);
}

// A negative divisor is ignored and the earlier one stays. Zero is accepted, and GetTrafficBudget
// then divides by 1.
void CSceneryManager::SetTrafficDivisor(int32_t divisor)
{
    if (divisor >= 0) mTrafficDivisor = divisor;
}

int CSceneryManager::GetPooledCount() const { return mTrafficPool.count(); }
int CSceneryManager::GetActiveCount() const { return mActiveTraffic.count(); }

// Returns the first match in pool order and leaves it in the pool. A zero mask switches its test
// off, and one shared bit is enough for the others: wantCategory 0x6 accepts category 0x2, while
// excludeCategory 0x2 rejects it.
CWorldObject* CSceneryManager::FindPooledAirplane(
    uint32_t wantCategory, uint32_t wantSize, uint32_t excludeCategory, uint32_t excludeSize) const
{
    CWorldObjectIter walk(mTrafficPool);
    while (CWorldObject* airplane = walk.next()) {
        uint32_t category = 0;
        uint32_t size = 0;
        trafficFlags(airplane, category, size);
        if (excludeCategory && (category & excludeCategory)) continue;
        if (excludeSize && (size & excludeSize)) continue;
        if (wantCategory && !(category & wantCategory)) continue;
        if (wantSize && !(size & wantSize)) continue;
        return airplane;
    }
    return nullptr;
}

CWorldObject* CSceneryManager::FindPooledAirplaneByName(const char* name) const
{
    CWorldObjectIter walk(mTrafficPool);
    while (CWorldObject* airplane = walk.next()) {
        // This test must come before the cast below, which is valid only for a CModelObject.
        if (!airplane->TestGestalt(kGestaltModelObject)) continue;
        if (static_cast<CModelObject*>(airplane)->GetStaticDataFile() == name) return airplane;
    }
    return nullptr;
}

STrafficBudget CSceneryManager::GetTrafficBudget() const
{
    // A divisor of 0 (no half tile waiting to load) shares nothing out: the
    // whole budget goes to the one half tile.
    const int32_t divisor = mTrafficDivisor > 0 ? mTrafficDivisor : 1;
    // Worked example: 20 airplanes and a divisor of 2 give 10 per tile, so 6 large (6.6 cut), 3
    // medium (3.3 cut) and 1 small. The minimums can exceed the share: 3 airplanes over 4 tiles
    // give 0 per tile, yet the budget is 1, 1 and 1.
    const int32_t perTile = numDynamicScenery / divisor;
    STrafficBudget budget;
    budget.large = static_cast<int32_t>(perTile * 0.66);
    budget.medium = static_cast<int32_t>(perTile * 0.33);
    if (budget.large < 1) budget.large = 1;
    if (budget.medium < 1) budget.medium = 1;
    budget.small = 1;
    return budget;
}

void CSceneryManager::PopulateTraffic(int x, int z)
{
    if (useDynamicScenery == 0 || GetActiveCount() >= numDynamicScenery) return;
    if (gSceneryManagerHooks.launchAreaTraffic) gSceneryManagerHooks.launchAreaTraffic(*this, x, z, GetTrafficBudget());
}

// The caller gives up both airports in either case: they go to the hook, or are deleted here when
// there is no airplane or no hook. They must not be used after the call.
void CSceneryManager::LaunchTraffic(
    CWorldObject* airplane, CWorldObject* origin, CWorldObject* destination, bool startOnGround)
{
    if (airplane && gSceneryManagerHooks.launchTraffic) {
        gSceneryManagerHooks.launchTraffic(airplane, origin, destination, startOnGround);
        return;
    }
    delete origin;
    delete destination;
}

CWorldObject* CSceneryManager::LaunchTestTraffic(const SPosition& position, const char* name)
{
    CWorldObject* airplane = FindPooledAirplaneByName(name);
    if (!airplane || !gSceneryManagerHooks.copyAirport) return nullptr;
    CWorldObject* start = gSceneryManagerHooks.copyAirport("SJC");
    CWorldObject* end = gSceneryManagerHooks.copyAirport("HWD");
    // Without both airports there is no route: nothing is launched.
    if (!start || !end) {
        delete start;
        delete end;
        return nullptr;
    }
    LaunchTraffic(airplane, start, end, false);
    if (gSceneryManagerHooks.placeTestTraffic) gSceneryManagerHooks.placeTestTraffic(airplane, position);
    // Activation comes last, so the airplane is still in the pool during launch and placement and
    // is handed to the world only afterwards.
    ActivateTraffic(airplane);
    return airplane;
}
