#include "gps/pages/gps_waypoint_link.h"

#include "gps/radio/kln89_radio.h"

// The waypoint pages come with their own classes; until then the links do
// nothing.
namespace gps_waypoint_link {

void showWaypoint(CKLN89GPSRadio&, int32_t, const char*, const SPosition*) {}
void showAirportRecord(CKLN89GPSRadio&, const CAirport&) {}
void showNavaidRecord(CKLN89GPSRadio&, int32_t, const CNavaid&) {}
void setDirectToPrompt(CKLN89GPSRadio&, int32_t) {}
void activateDirectTo(CKLN89GPSRadio&, int32_t) {}

} // namespace gps_waypoint_link
