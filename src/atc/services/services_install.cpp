/*
 * Registers each goal class under its tag, its facility type, or both. The two lists differ on
 * purpose: the landing goals have a creator but no maker, because the tower starts them itself as
 * sub-goals. A maker hands back a goal already started on the subscription it was given.
 */
#include "atc/services/services_install.h"

#include <memory>

#include "atc/atc_subscription.h"
#include "atc/goals/atc_top.h"
#include "atc/services/approach.h"
#include "atc/services/enroute.h"
#include "atc/services/ground_control.h"
#include "atc/services/landing.h"
#include "atc/services/tower.h"
#include "foundation/objects/type_registry.h"
#include "scenery/navigation/comm.h"

namespace {

// One instance per goal class gives makers of a single signature, so their addresses can be
// registered alike.
template <class Service> std::unique_ptr<CATCGoal> makeService(CATCSubscription& subscription)
{
    return std::make_unique<Service>(&subscription);
}

// Approach facilities serve VFR and IFR flights differently.
std::unique_ptr<CATCGoal> makeApproach(CATCSubscription& subscription)
{
    // The flight rules are read once, when the goal is made; changing the flag later does not turn
    // one goal into the other.
    if (subscription.vfr) return std::make_unique<CGoalVFRApproach>(&subscription);
    return std::make_unique<CGoalIFRApproach>(&subscription);
}

} // namespace

void installATCServices()
{
    // Each tag must equal what the class's GetTag returns, as 'towr' does for CGoalTower, or a
    // stored goal would find no creator.
    const STag goal('goal');
    setTypeCreator(goal, STag('gndc'), &createOfType<CGoalGroundControl>);
    setTypeCreator(goal, STag('towr'), &createOfType<CGoalTower>);
    setTypeCreator(goal, STag('vfrl'), &createOfType<CGoalVFRLanding>);
    setTypeCreator(goal, STag('ifrl'), &createOfType<CGoalIFRLanding>);
    setTypeCreator(goal, STag('mult'), &createOfType<CGoalMulticom>);
    setTypeCreator(goal, STag('ifra'), &createOfType<CGoalIFRApproach>);
    setTypeCreator(goal, STag('vfra'), &createOfType<CGoalVFRApproach>);
    setTypeCreator(goal, STag('dprt'), &createOfType<CGoalDeparture>);

    setATCServiceMaker(kCommTower, &makeService<CGoalTower>);
    setATCServiceMaker(kCommGround, &makeService<CGoalGroundControl>);
    setATCServiceMaker(kCommMulticom, &makeService<CGoalMulticom>);
    setATCServiceMaker(kCommApproach, &makeApproach);
    setATCServiceMaker(kCommDeparture, &makeService<CGoalDeparture>);
    // The centre is made only by the root: it has no creator and writes
    // nothing, so a restored root starts it afresh.
    setATCServiceMaker(kCommCenter, &makeService<CGoalCenter>);
}
