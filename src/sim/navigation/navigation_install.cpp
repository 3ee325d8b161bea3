/*
 * Runs the installers of the segments, flight plans, route graph and airway cells in that order.
 */
#include "sim/navigation/navigation_install.h"

#include "sim/navigation/airway_cells.h"
#include "sim/navigation/flight_plan.h"
#include "sim/navigation/route_graph.h"
#include "sim/navigation/segment.h"

void installNavigation()
{
    installSegments();
    installFlightPlans();
    installRouteGraph();
    installAirwayCells();
}
