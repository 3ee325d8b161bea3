#include "atc/services/services_install.h"

#include <memory>

#include "atc/atc_subscription.h"
#include "atc/goals/atc_top.h"
#include "atc/services/ground_control.h"
#include "atc/services/landing.h"
#include "atc/services/tower.h"
#include "foundation/objects/type_registry.h"

namespace {

template <class Service> std::unique_ptr<CATCGoal> makeService(CATCSubscription& subscription)
{
    return std::make_unique<Service>(&subscription);
}

} // namespace

void installATCServices()
{
    const STag goal('goal');
    setTypeCreator(goal, STag('gndc'), &createOfType<CGoalGroundControl>);
    setTypeCreator(goal, STag('towr'), &createOfType<CGoalTower>);
    setTypeCreator(goal, STag('vfrl'), &createOfType<CGoalVFRLanding>);
    setTypeCreator(goal, STag('ifrl'), &createOfType<CGoalIFRLanding>);
    setTypeCreator(goal, STag('mult'), &createOfType<CGoalMulticom>);

    setATCServiceMaker(kATCServiceTower, &makeService<CGoalTower>);
    setATCServiceMaker(kATCServiceGround, &makeService<CGoalGroundControl>);
    setATCServiceMaker(kATCServiceMulticom, &makeService<CGoalMulticom>);
}
