#pragma once
// The AI goal classes: each names one step of the airplane control, which
// the goal hands itself to (PerformAirplane), and adds the few fields and
// stream items of its own. Registered with the object factory under 'goal'
// and the class's tag by registerAIGoalClasses.
#include <cstdint>
#include <memory>
#include <string>

#include "atc/ai_goals/goal.h"
#include "foundation/text/vrk_str.h"
#include "sim/navigation/segment.h"

class CAirplaneControl;

// The class frame of a goal: its tag, its label and its own Clone, which
// copies what the class's CopyClassInto copies (by default the CGoal fields).
template <class Self, class Base> class TGoalClass : public Base {
public:
    TGoalClass() : Base(STag(Self::kTag)) { }
    CGoal* Clone() const override
    {
        auto* copy = new Self;
        static_cast<const Self*>(this)->CopyClassInto(*copy);
        return copy;
    }
    const char* GetLabel() const override { return Self::kLabel; }

    void CopyClassInto(Self& into) const { this->CopyGoalFields(into); }
};

// A class whose step is one operation of the airplane control.
template <class Self, class Base> class TAirplaneGoal : public TGoalClass<Self, Base> {
public:
    void PerformAirplane(CVehicleControl& control) override;
};

// ---- the bases

// A leg flown by a radio (or dead reckoning): how it ends is the mode.
class CAGoalRadioNav : public CGoal {
public:
    explicit CAGoalRadioNav(STag type) : CGoal(type) { mode = 1; }
    int ReadTag(STag tag, CStream& stream) override;
    void WriteTags(CStream& stream) override;
    // CopyFrom, then the from flag and the crossing radial.
    virtual void CopyValues(const CGoal& other);
    virtual void SetCompletionMode2(int32_t value) { SetCompletionMode(value); }
    void CopyRadioInto(CAGoalRadioNav& into) const;

    int32_t from = 0;               // the navaid is passed outbound
    double crossingFrequency = 0.0; // MHz of the navaid whose radial ends the leg
    double crossingBearing = 0.0;   // degrees
    int32_t side = 0;               // side of the crossing radial when the leg began (+1/-1)
};

// An operation at an airport: takeoff, approach, pattern.
class CAGoalOps : public CGoal {
public:
    explicit CAGoalOps(STag type) : CGoal(type) { }
    int ReadTag(STag tag, CStream& stream) override;
    void WriteTags(CStream& stream) override;
    // CopyFrom, then airport, runway, visibility and gear.
    virtual void CopyValues(const CGoal& other);
    void CopyOpsInto(CAGoalOps& into) const;

    VRKStr airportId;
    VRKStr runwayId;
    double visibility = -1.0;       // -1: no condition
    int32_t gearDown = 0;
    int32_t afterApproach = 0;      // what the approach pushes once landed; never streamed or copied

protected:
    // "<name> <airport> <runway>"
    const char* OpsLabel(const char* name) const;

private:
    mutable std::string mLabel;
};

// ---- the registered classes

class CGoalRepeat : public TGoalClass<CGoalRepeat, CGoal> {
public:
    static constexpr uint32_t kTag = 'rept';
    static constexpr const char* kLabel = "Repeat";
    // The controller finishes it and reloads the goal file.
    void Perform(CVehicleControl& control) override;
};

#define ZAV_PLAIN_AIRPLANE_GOAL(Class, tag, label)                 \
    class Class : public TAirplaneGoal<Class, CGoal> {             \
    public:                                                        \
        static constexpr uint32_t kTag = tag;                      \
        static constexpr const char* kLabel = label;               \
    }
ZAV_PLAIN_AIRPLANE_GOAL(CAGoalEngines, 'mngn', "Airplane Monitor Engines");
ZAV_PLAIN_AIRPLANE_GOAL(CAGoalFuel, 'fuel', "Airplane Monitor Fuel");
ZAV_PLAIN_AIRPLANE_GOAL(CAGoalRefuel, 'refl', "Airplane Refuel");
ZAV_PLAIN_AIRPLANE_GOAL(CAGoalLandNow, 'lndn', "Airplane Land Now");
ZAV_PLAIN_AIRPLANE_GOAL(CAGoalLand, 'land', "Airplane Land");
ZAV_PLAIN_AIRPLANE_GOAL(CAGoalGroundService, 'gsrv', "Airplane Ground Service");
ZAV_PLAIN_AIRPLANE_GOAL(CAGoalStartEngines, 'seng', "Airplane Start Engiens");
ZAV_PLAIN_AIRPLANE_GOAL(CAGoalGoTo, 'goto', "Airplane Go To");
ZAV_PLAIN_AIRPLANE_GOAL(CAGoalTaxiToPark, 'ttpk', "Airplane Taxi to Park");
ZAV_PLAIN_AIRPLANE_GOAL(CAGoalRandom, 'arnd', "Airplane Random");
ZAV_PLAIN_AIRPLANE_GOAL(CAGoalSelfTerminate, 'aEnd', "Airplane Self Terminate");
#undef ZAV_PLAIN_AIRPLANE_GOAL

class CAGoalProcedureTurn : public TAirplaneGoal<CAGoalProcedureTurn, CGoal> {
public:
    static constexpr uint32_t kTag = 'ptrn';
    static constexpr const char* kLabel = "Airplane Procedure Turn";
    virtual void SetTurnMode(int32_t value) { SetCompletionMode(value); }
};

class CAGoalTaxi : public TAirplaneGoal<CAGoalTaxi, CGoal> {
public:
    static constexpr uint32_t kTag = 'taxi';
    static constexpr const char* kLabel = "Airplane Taxiing";
    int32_t taxiKind = 0; // 0 one method, 1 and 2 the other; not copied
};

class CAGoalTeleport : public TAirplaneGoal<CAGoalTeleport, CGoal> {
public:
    static constexpr uint32_t kTag = 'tele';
    static constexpr const char* kLabel = "Teleport";
    void CopyClassInto(CAGoalTeleport& into) const;

    double targetLatitude = 0.0;  // the target, as the waypoint
    double targetLongitude = 0.0;
    double targetAltitude = 0.0;  // the ground elevation there
    int32_t targetFlag = 0;
};

class CAGoalTaxiToTakeoff : public TAirplaneGoal<CAGoalTaxiToTakeoff, CGoal> {
public:
    static constexpr uint32_t kTag = 'ttto';
    static constexpr const char* kLabel = "Airplane Taxi To Takeoff";
    int ReadTag(STag tag, CStream& stream) override;
    void WriteTags(CStream& stream) override;

    VRKStr airportId;
    CSegmentManager route; // planned by the control; neither streamed nor copied
};

class CAGoalTaxiViaSegments : public TAirplaneGoal<CAGoalTaxiViaSegments, CGoal> {
public:
    static constexpr uint32_t kTag = 'txvs';
    static constexpr const char* kLabel = "Airplane Taxi Segments";
    int ReadTag(STag tag, CStream& stream) override;
    void WriteTags(CStream& stream) override;
    void CopyClassInto(CAGoalTaxiViaSegments& into) const;

    std::unique_ptr<CSegmentManager> path = std::make_unique<CSegmentManager>();
    int32_t teleport = 0;  // copied
    int32_t taxiKind = 0;  // handed to the next taxi sub-goal; not copied
};

// The radio navigation classes share CAGoalRadioNav's fields and its copy.

template <class Self> class TRadioNavGoal : public TAirplaneGoal<Self, CAGoalRadioNav> {
public:
    void CopyClassInto(Self& into) const { this->CopyRadioInto(into); }
};

class CAGoalDeadReckon : public TRadioNavGoal<CAGoalDeadReckon> {
public:
    static constexpr uint32_t kTag = 'drkn';
    static constexpr const char* kLabel = "Airplane Dead Reckon";
    virtual void SetCompletionMode3(int32_t value) { SetCompletionMode(value); }
};
class CAGoalVORNav : public TRadioNavGoal<CAGoalVORNav> {
public:
    static constexpr uint32_t kTag = 'vorn';
    static constexpr const char* kLabel = "Airplane VOR Nav";
};
class CAGoalVORSteer : public TRadioNavGoal<CAGoalVORSteer> {
public:
    static constexpr uint32_t kTag = 'vors';
    static constexpr const char* kLabel = "Airplane VOR Steer";
};
class CAGoalNDBNav : public TRadioNavGoal<CAGoalNDBNav> {
public:
    static constexpr uint32_t kTag = 'ndbn';
    static constexpr const char* kLabel = "Airplane NDB Nav";
};
class CAGoalNDBSteer : public TRadioNavGoal<CAGoalNDBSteer> {
public:
    static constexpr uint32_t kTag = 'ndbs';
    static constexpr const char* kLabel = "Airplane NDB Steer";
};
class CAGoalRNAVNav : public TRadioNavGoal<CAGoalRNAVNav> {
public:
    static constexpr uint32_t kTag = 'rnvn';
    static constexpr const char* kLabel = "Airplane RNAV Nav";
    CAGoalRNAVNav() { mode = 4; }
};
class CAGoalRNAVSteer : public TRadioNavGoal<CAGoalRNAVSteer> {
public:
    static constexpr uint32_t kTag = 'rnvs';
    static constexpr const char* kLabel = "Airplane RNAV Steer";
    CAGoalRNAVSteer() { mode = 4; }
};

class CAGoalTakeoff : public TAirplaneGoal<CAGoalTakeoff, CAGoalOps> {
public:
    static constexpr uint32_t kTag = 'tkof';
    static constexpr const char* kLabel = "Takeoff";
    const char* GetLabel() const override { return OpsLabel(kLabel); }
    void CopyClassInto(CAGoalTakeoff& into) const { CopyOpsInto(into); }
};

class CAGoalApproach : public TAirplaneGoal<CAGoalApproach, CAGoalOps> {
public:
    static constexpr uint32_t kTag = 'apro';
    static constexpr const char* kLabel = "Approach";
    const char* GetLabel() const override { return OpsLabel(kLabel); }
    void CopyClassInto(CAGoalApproach& into) const { CopyOpsInto(into); }
    virtual void SetApproachMode(int32_t value) { SetCompletionMode(value); }
};

class CAGoalStandardLandingPattern : public TAirplaneGoal<CAGoalStandardLandingPattern, CAGoalOps> {
public:
    static constexpr uint32_t kTag = 'stnd';
    static constexpr const char* kLabel = "Airplane Landing Pattern";
    // Only the CGoal items and the path: the airport items are not this
    // goal's.
    int ReadTag(STag tag, CStream& stream) override;
    void WriteTags(CStream& stream) override;
    void CopyClassInto(CAGoalStandardLandingPattern& into) const;

    std::unique_ptr<CSegmentManager> path = std::make_unique<CSegmentManager>();
    int32_t turnDirection = 0; // +1 or -1 while the pattern is flown; copied
};

// Sets the creators of the 27 goal classes.
void registerAIGoalClasses();
