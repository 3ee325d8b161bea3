#pragma once
// The situation's navigation lists: fills the kNavigationData entry of the
// service table with a CNavDataManager (published as gNavDataManager) and,
// while it exists, connects it with the layers around it: the globe tells it
// where the viewer is, the ground-type lookup and the taxiway editor find the
// situation's airports, and the lists reach the situation through the
// navigation situation hooks.

void installNavDataService();
