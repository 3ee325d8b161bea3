#pragma once
// The situation's ground-type database: fills the kGroundTypes entry of the
// service table, publishing the database as gGroundTypeDatabase while it
// lives. Without a readable data\tileType.pck the database is made without
// its coarse layer (one line on the standard error stream): open country then
// reads as dirt, and the situation still starts.

#include "sim/situation_services.h"

void installGroundTypeService(SSituationServiceHooks& hooks);
