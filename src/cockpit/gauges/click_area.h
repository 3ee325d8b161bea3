#pragma once
// Gauges use the one click area of the program, which pilot windows share;
// its pictures come from the cockpit's packed-bitmap manager (installed by
// installCockpit).
#include "sim/windows/click_area.h"
