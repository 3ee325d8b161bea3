/*
 * Fills the near-object entry of the situation's service table: create makes a CNearListCache, and
 * each other hook casts the untyped service pointer back to that class before using it.
 */
#include "sim/near_list_service.h"

#include "scenery/navigation/nearby_list.h"
#include "sim/situation.h"
#include "sim/situation_services.h"

namespace {

// The cache receives this function, not a list; it answers null while there is no situation.
const CWorldObjectList* situationWorldObjects() { return gSituation ? &gSituation->GetWorldObjects() : nullptr; }

CNearListCache* cache(void* service) { return static_cast<CNearListCache*>(service); }

}  // namespace

void installNearListService()
{
    SSituationService& entry = gSituationServiceHooks[ESituationService::kNearObjects];
    entry.create = []() -> void* { return new CNearListCache(situationWorldObjects); };
    entry.reset = [](void* service) { cache(service)->Reset(); };
    entry.destroy = [](void* service) { delete cache(service); };
    entry.forgetObject = [](void* service, CWorldObject* object) { cache(service)->RemoveObject(object); };
    entry.update = [](void* service) { cache(service)->Refresh(); };
}
