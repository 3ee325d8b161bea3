#pragma once
// The controller through which the AI pilot and the co-pilot fly an
// airplane, as the airplane sees it.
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

// The airplane's side of its controller: what CAirplane calls each frame and
// on its keys. The AI control (installed by the ATC subsystem) implements it
// with its goal dispatch and autopilot manager; the placeholder below stands
// in where none is installed.
class CAirplaneControlRole : public CVehicleControl {
public:
    static constexpr uint32_t kType = 'airc';

    CAirplaneControlRole() : CVehicleControl(STag(kType)), mTag(kType) { }

    // The controller's own tag once its airplane gave it one.
    STag GetId() const override { return mTag; }
    void SetTag(STag tag) { mTag = tag; }
    virtual void SetAirplane(CAirplane* airplane) { mAirplane = airplane; }
    CAirplane* GetAirplane() const { return mAirplane; }
    // Takes the other controller's contents (this one keeps its airplane).
    virtual void CopyContents(const CAirplaneControlRole& other) { CopyFrom(other); }
    virtual void RunGoals() { UpdateGoals(); }
    // The automatic side of the controls.
    virtual void DriveControls() { }
    virtual void DropAutopilotLoops() { }
    virtual void BeginAutomaticSequence() { }
    virtual void ReleaseAutomaticControls() { }
    // The targets the debug page shows: the navigation radio's (0) and the
    // current flight segment's (1), bearing in degrees and distance in feet.
    virtual void GetNavigationTarget(int /*which*/, double& bearing, double& distance)
    {
        bearing = 0.0;
        distance = 0.0;
    }
    // The current goal's label; null without a goal.
    virtual const char* GetGoalLabel() { return nullptr; }
    virtual CAutopilotTargetsRole& GetAutopilot() = 0;
    // The goal manager's data files, in the passes of the airplane's own.
    virtual void AddGoalFiles(StringList&, int /*pass*/) { }
    // Whether the controller is flying the airplane somewhere (goals,
    // segments): a situation then keeps its progress in the airplane's
    // 'apAI' item.
    virtual bool HasProgress() const { return GetGoals() || GetSegments(); }

private:
    STag mTag;
    CAirplane* mAirplane = nullptr;
};

// The thin controller used when no AI control is installed: the autopilot's
// holds and toggles are only recorded.
class CPlaceholderAirplaneControl : public CAirplaneControlRole {
public:
    void ReleaseAutomaticControls() override { ++releases; }
    CAutopilotTargetsRole& GetAutopilot() override { return mAutopilot; }

    int32_t releases = 0;

private:
    CRecordingAutopilotTargets mAutopilot;
};

// Gives the controller row ('cont', 'airc') the placeholder's creator when it
// has none: the AI control's, installed at start-up, is kept.
void registerAirplaneControl();
