/*
 * Registers two ways of making goals. The type creators are found by a 'goal' tag and make a goal
 * that has no subscription yet, while the service makers build one around the subscription they
 * are handed. Clearance, flight service and ATIS goals are in both tables.
 */
#include "atc/goals/goals_install.h"

#include <memory>

#include "atc/goals/atc_top.h"
#include "atc/goals/atis.h"
#include "atc/goals/clearance.h"
#include "atc/goals/flight_following.h"
#include "atc/goals/flight_service.h"
#include "atc/goals/follow_segment.h"
#include "atc/goals/squawk_nag.h"
#include "atc/goals/transmit_wait_ack.h"
#include "foundation/objects/type_registry.h"

namespace {

template <class Service> std::unique_ptr<CATCGoal> makeATCService(CATCSubscription& subscription)
{
    // The service constructor takes a pointer, so the reference guarantees that it is never null
    // here.
    return std::make_unique<Service>(&subscription);
}

} // namespace

void installATCGoals()
{
    const STag goal('goal');
    // Each tag has to equal what the class returns from GetTag, as 'tack' and 'snag' do.
    setTypeCreator(goal, STag('atop'), &createOfType<CGoalATCTop>);
    setTypeCreator(goal, STag('tack'), &createOfType<CGoalTransmitWaitAck>);
    setTypeCreator(goal, STag('traf'), &createOfType<CGoalSendTrafficUpdate>);
    setTypeCreator(goal, STag('flfl'), &createOfType<CFlightFollowing>);
    setTypeCreator(goal, STag('fllw'), &createOfType<CGoalFollowSegment>);
    setTypeCreator(goal, STag('snag'), &createOfType<CGoalSquawkNag>);
    setTypeCreator(goal, STag('fss_'), &createOfType<CGoalFlightService>);
    setTypeCreator(goal, STag('cler'), &createOfType<CGoalClearance>);
    setTypeCreator(goal, STag('atis'), &createOfType<CGoalATIS>);

    setATCServiceMaker(kCommClearance, &makeATCService<CGoalClearance>);
    setATCServiceMaker(kCommFlightService, &makeATCService<CGoalFlightService>);
    setATCServiceMaker(kCommATIS, &makeATCService<CGoalATIS>);
}
