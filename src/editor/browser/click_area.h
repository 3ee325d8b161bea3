#pragma once
// The model browser's buttons are the pilot windows' click areas: a tagged
// rectangle in the window's coordinates, moved by the window's place on the
// screen before a point is tested, edges included.
#include "sim/windows/click_area.h"

using CEditorClickArea = CClickArea;
