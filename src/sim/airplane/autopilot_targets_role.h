#pragma once
// CAutopilotTargetsRole: what the airplane's key commands and its debug page
// ask of the autopilot manager of its control: engage a loop with a target,
// read a loop's target back, toggle a loop, and draw the loops' status lines.
// The autopilot manager implements it; the airplane knows only the role.
#include "foundation/streams/tag.h"

class CAutopilotTargetsRole {
public:
    virtual ~CAutopilotTargetsRole() = default;
    // Engages the loop ('aagl', 'aalt', 'ahdg', 'apit', 'ayaw', 'mach',
    // 'avrh' ...) with the target through its hold operation.
    virtual void Hold(STag loop, double target) = 0;
    // The loop's target, engaged or not; 0 without the loop.
    virtual double GetTarget(STag loop) = 0;
    // An engaged loop is disengaged, any other engaged with the value.
    virtual void Toggle(STag loop, double value) = 0;
    // The loops' status lines from (x, y); y moves down a line for each.
    virtual void DrawDebug(int& x, int& y) = 0;
};
