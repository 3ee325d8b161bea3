#pragma once
// CGoal: one step of an AI airplane's plan (taxi, take off, fly a radial,
// land ...), a record of parameters that the airplane control works on a
// frame at a time, using the phase as its state. CreateGoal makes one from
// its four-character type through the object factory.
#include <cstdint>

#include "foundation/geodesy/position.h"
#include "foundation/streams/streamable_object.h"
#include "foundation/streams/tag.h"

class CVehicleControl;
class VRKStr;

// Feet per second in a knot and feet in a nautical mile: the stream holds
// knots and miles, the goal feet per second and feet.
inline constexpr double kGoalKnot = 1.689;
inline constexpr double kGoalNauticalMile = 6076.0;

class CGoal : public CStreamableObject {
public:
    explicit CGoal(STag type) : type(type) { }
    ~CGoal() override = default;

    int ReadTag(STag tag, CStream& stream) override;
    void WriteTags(CStream& stream) override;
    // A goal of the same class with every field copied; the caller owns it.
    virtual CGoal* Clone() const;
    // The step when the controller is an airplane control; by default the
    // generic step.
    virtual void PerformAirplane(CVehicleControl& control);
    // The generic step: the controller finishes the goal.
    virtual void Perform(CVehicleControl& control);
    // The targets only: not the type, the phase or the mode.
    virtual void CopyFrom(const CGoal& other);
    virtual void SetCompletionMode(int32_t value) { mode = value; }
    virtual const char* GetLabel() const { return "Not Labeled"; }
    // "## <label> Goal ##"
    virtual void GetDescription(VRKStr& out) const;

    STag GetType() const { return type; }

    int32_t phase = 1;
    SPosition waypoint;
    double altitude = 0.0;        // feet, pressure altitude
    double speed = 0.0;           // feet per second
    double bearing = 0.0;         // degrees, 0 to 360
    double frequency = 0.0;       // MHz
    double range = 0.0;           // feet
    double time = 0.0;            // seconds
    int32_t mode = 0;             // how the step ends the goal
    double secondAltitude = 0.0;  // feet; the procedure turn's, never streamed

    // Copies every CGoal field (type excepted) into a new goal of a class.
    void CopyGoalFields(CGoal& into) const;

private:
    STag type;
};

// Throws "AI goal is not registered" or "CreateGoal: wrong goal type
// returned"; never null.
CGoal* CreateGoal(STag type);

// Throws one of the goal system's errors (source "core/goal").
[[noreturn]] void throwGoalError(const char* message);
