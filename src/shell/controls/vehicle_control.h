#pragma once
// CVehicleControl: the controller of a vehicle (the airplane's derives from
// it). It holds the vehicle's flight-path segment manager and goal manager,
// both owned and both optional, and a word of flags. It is a control that
// is always available but never reports a key or an axis.
//
// The segment and goal managers belong to the AI and autopilot subsystem;
// this layer sees them through the bases below, and creates them through
// the hooks that subsystem installs.
#include <cstdint>

#include "shell/controls/controls.h"

class CVehicleControl;

// What a vehicle controller needs of its goal manager.
class CVehicleGoals : public CStreamableObject {
public:
    virtual int GetEntryCount() const = 0;
    virtual void SetOwner(CVehicleControl* owner) = 0;
    // A copy owned by the caller.
    virtual CVehicleGoals* Clone() const = 0;
    // One step of the current goal (also the first half of an update).
    virtual void Step() = 0;
    virtual void Update() = 0;
    // The three operations the controller passes an integer to.
    virtual void Operation1(int32_t value) = 0;
    virtual void Operation2(int32_t value) = 0;
    virtual void Operation3(int32_t value) = 0;
    // The active goal is finished and dropped; the next one becomes active.
    virtual void GoalDone() { }
    // Reads the goal file again into the list.
    virtual void LoadGoalFile() { }
    // Ends this frame's goal work.
    virtual void Yield() { }
};

// What a vehicle controller needs of its segment manager.
class CVehicleSegments : public CStreamableObject {
public:
    virtual int GetEntryCount() const = 0;
    virtual CVehicleSegments* Clone() const = 0;
};

// Creation of empty managers; unset hooks create nothing.
struct SVehicleControlHooks {
    CVehicleGoals* (*newGoals)(CVehicleControl& owner) = nullptr;
    CVehicleSegments* (*newSegments)() = nullptr;
};
extern SVehicleControlHooks gVehicleControlHooks;

class CVehicleControl : public CControl {
public:
    explicit CVehicleControl(STag type);
    ~CVehicleControl() override;

    bool IsInputDevice() const override;
    bool IsDeviceAvailable() const override;
    int IsBindingDown(const CKey* key) override;
    int IsKeyDown(int32_t value) override;
    bool IsAxisAvailable(int axis) override;

    // The goal step that StepGoals also runs, then the goals' own update.
    virtual void UpdateGoals();
    virtual void StepGoals();
    virtual void GoalOperation1(int32_t value);
    virtual void GoalOperation2(int32_t value);
    virtual void GoalOperation3(int32_t value);
    // The generic step of a goal this controller has no operation for: the
    // goal is finished at once.
    virtual void PerformGoal(CStreamableObject& goal);
    // A repeat goal: finished, the goal file read again, and the frame's
    // goal work ends (a file of goals that finish at once would otherwise
    // reload without end in one frame).
    virtual void RepeatGoals(CStreamableObject& goal);
    // Makes this controller the goal manager's owner.
    virtual void AttachGoals();
    // True when every bit of the mask is set.
    virtual bool TestFlags(int32_t mask) const;
    virtual void SetFlags(int32_t mask);
    // True when every bit of the mask was clear before.
    virtual bool ToggleFlags(int32_t mask);
    // Clears the bits only when all of them are set.
    virtual void ClearFlags(int32_t mask);

    // 'segm' (situation streams, 'levl', only) and 'gols'.
    int ReadTag(STag tag, CStream& stream) override;
    void WriteTags(CStream& stream) override;
    // A controller with goals and no segments gets empty segments.
    int EndRead() override;

    // Clones both managers; the copy's goals get this controller as owner.
    void CopyFrom(const CVehicleControl& other);

    CVehicleGoals* GetGoals() const { return mGoals; }
    CVehicleSegments* GetSegments() const { return mSegments; }
    int32_t GetFlags() const { return mFlags; }
    // Takes ownership (the previous one is deleted).
    void SetGoals(CVehicleGoals* goals);
    void SetSegments(CVehicleSegments* segments);

private:
    CVehicleSegments* mSegments = nullptr;
    CVehicleGoals* mGoals = nullptr;
    int32_t mFlags = 1;
};
