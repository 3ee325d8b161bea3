#pragma once
// Sets up what the navigation classes give the rest of the simulator: the
// vehicle controllers' segment managers, the vehicles' flight plans, the
// route-graph elements' creation and the airway-cell builder of the
// navigation database.
void installNavigation();
