#pragma once
// CAirplaneControl: the controller through which the AI pilot and the
// co-pilot fly an airplane, with its autopilot manager. This is the thin
// controller the airplane needs until the AI control brings its own: the
// autopilot's holds and toggles are only recorded.
#include <cstdint>
#include <vector>

#include "foundation/streams/tag.h"
#include "sim/airplane/autopilot_targets_role.h"
#include "foundation/text/string_list.h"
#include "shell/controls/vehicle_control.h"

class CAirplane;

// The stand-in for the autopilot manager the thin controller holds: the
// holds and toggles are recorded, a target is the last one held.
class CRecordingAutopilotTargets : public CAutopilotTargetsRole {
public:
    struct SRequest {
        uint32_t loop;
        double value;
    };
    void Hold(STag loop, double target) override { holds.push_back({loop.getCode(), target}); }
    // The loop's target: the last one held, 0 when none.
    double GetTarget(STag loop) override
    {
        for (auto held = holds.rbegin(); held != holds.rend(); ++held)
            if (held->loop == loop.getCode()) return held->value;
        return 0.0;
    }
    void Toggle(STag loop, double value) override { toggles.push_back({loop.getCode(), value}); }
    // Its lines of the airplane's debug page; none.
    void DrawDebug(int& /*x*/, int& /*y*/) override { }

    std::vector<SRequest> holds;
    std::vector<SRequest> toggles;
};

class CAirplaneControl : public CVehicleControl {
public:
    static constexpr uint32_t kType = 'airc';

    CAirplaneControl() : CVehicleControl(STag(kType)), mTag(kType) { }

    // The controller's own tag once its airplane gave it one.
    STag GetId() const override { return mTag; }
    void SetTag(STag tag) { mTag = tag; }
    virtual void SetAirplane(CAirplane* airplane) { mAirplane = airplane; }
    CAirplane* GetAirplane() const { return mAirplane; }
    virtual void CopyContents(const CAirplaneControl& other) { CopyFrom(other); }
    virtual void RunGoals() { UpdateGoals(); }
    // The automatic side of the controls; nothing to drive yet.
    virtual void DriveControls() { }
    virtual void DropAutopilotLoops() { }
    virtual void BeginAutomaticSequence() { }
    virtual void ReleaseAutomaticControls() { ++releases; }
    // The targets the debug page shows: the navigation radio's (0) and the
    // current flight segment's (1), bearing in degrees and distance in feet.
    // Nothing to steer for yet: both 0.
    virtual void GetNavigationTarget(int /*which*/, double& bearing, double& distance)
    {
        bearing = 0.0;
        distance = 0.0;
    }
    // The current goal's label; null without a goal.
    virtual const char* GetGoalLabel() { return nullptr; }
    virtual CAutopilotTargetsRole& GetAutopilot() { return mAutopilot; }
    // The goal manager's data files, in the passes of the airplane's own; the
    // goals of this controller need none.
    virtual void AddGoalFiles(StringList&, int /*pass*/) { }

    int32_t releases = 0;

private:
    STag mTag;
    CAirplane* mAirplane = nullptr;
    CRecordingAutopilotTargets mAutopilot;
};

// Registers the controller's creator ('cont', 'airc').
void registerAirplaneControl();
