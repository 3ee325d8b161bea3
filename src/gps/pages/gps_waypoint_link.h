#pragma once
// What the direct-to, duplicate and flight plan pages ask of the airport,
// VOR and NDB pages: show a waypoint, offer or take the direct-to. By the
// waypoint page's type (6 airport, 7 VOR, 8 NDB); another type does
// nothing.
#include <cstdint>

#include "foundation/geodesy/position.h"

class CAirport;
class CKLN89GPSRadio;
class CNavaid;

namespace gps_waypoint_link {

void showWaypoint(CKLN89GPSRadio& gps, int32_t pageType, const char* ident, const SPosition* position);
void showAirportRecord(CKLN89GPSRadio& gps, const CAirport& airport);
void showNavaidRecord(CKLN89GPSRadio& gps, int32_t pageType, const CNavaid& navaid);
void setDirectToPrompt(CKLN89GPSRadio& gps, int32_t pageType);
void activateDirectTo(CKLN89GPSRadio& gps, int32_t pageType);

} // namespace gps_waypoint_link
