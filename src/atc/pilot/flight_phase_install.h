#pragma once
// The object factory's creators ('plgl') of the departure and arrival goals,
// which reading a saved pilot needs.
void installPilotGoalCreators();
