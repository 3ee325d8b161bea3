#pragma once
// The sample's flight plan, world\sample.fpl: from SMP (runway 36) by the
// user waypoint MIDPT, halfway along the 25 nm between the fields, to SME
// (runway 36), SMP active. A situation's airplane flies by it when its
// object names the file: "<fplf>" and the line "world\sample.fpl". With it
// the user can file with flight service, be cleared as filed and talk to
// the centre on the sample.
#include <string>

inline constexpr const char* kSampleFlightPlanFile = "world\\sample.fpl";
// The waypoint between the fields, and the altitude the plan cruises at
// there (feet).
inline constexpr const char* kSampleFlightPlanFix = "MIDPT";
inline constexpr double kSampleFlightPlanCruise = 4500.0;

// The plan file's text (a 'none' stream, as a vehicle reads its plan).
std::string sampleFlightPlanText();

// Writes the file into the current folder (after the airport tables, whose
// records the airport waypoints take their places from); raises the
// engine's exception when it cannot.
void writeSampleFlightPlan();
