// The airplane control's progress as a situation keeps it. Besides its goals
// and segments (the vehicle control's own items), a situation holds what the
// steps chose and engaged on earlier frames and do not choose again: the
// airport and runway end, the engaged autopilot loops with their targets and
// segments, and the speed a controller set. Read back, the airplane flies on
// from where it was, at the speed it had.
#include "atc/ai_goals/ai_fault_report.h"
#include "atc/control/airplane_control.h"

#include <string>

#include "foundation/streams/tagged_stream.h"
#include "scenery/objects/world_object.h"
#include "sim/airplane/airplane.h"
#include "sim/navigation/segment.h"

int CAirplaneControl::ReadProgressTag(STag tag, CStream& stream)
{
    switch (tag.getCode()) {
    case 'kept': ForgetProgress(); return kTagHandled;
    case 'cApt': {
        VRKStr key;
        stream.ReadString(key);
        // The airport as the navigation data gives it now; one no longer
        // there is not taken.
        if (key.getLength() > 0 && key.compare(mAirport.GetKey(), true) != 0) {
            const CAirport loaded(key.getText(), true);
            if (key.compare(loaded.GetKey(), true) == 0) SetAirport(loaded);
        }
        return kTagHandled;
    }
    case 'cRwy': {
        VRKStr designator;
        stream.ReadString(designator);
        ChooseRunwayEnd(designator.getText());
        return kTagHandled;
    }
    case 'hold': {
        STag type;
        double target = 0.0;
        CSegment segment;
        stream.ReadTagValue(type);
        const bool finite = ReadProgressNumber(stream, "hold", target);
        segment.ReadObject(stream, true);
        // The loop of the type, if the airplane still carries one, engaged
        // as it was; a target that is no number leaves it as it is.
        const CAutopilot* loop = finite ? mAutopilot.Find(type) : nullptr;
        if (loop) {
            CAutopilot engaged(*loop);
            engaged.SetTarget(target);
            engaged.SetSegment(segment);
            mAutopilot.Engage(engaged);
        }
        return kTagHandled;
    }
    case 'tSpd': ReadProgressNumber(stream, "tSpd", mTargetSpeed); return kTagHandled;
    default: return kTagNotHandled;
    }
}

bool CAirplaneControl::ReadProgressNumber(CStream& stream, const char* item, double& field)
{
    if (readFiniteDouble(stream, field)) return true;
    VRKStr name;
    if (mAirplane) name = mAirplane->HasName() ? mAirplane->GetName() : mAirplane->GetTailNumber();
    reportAIFault(std::string("AI airplane ") + name.getText() + ": '" + item +
                  "' refused, it is not a number; the old value is kept");
    return false;
}

void CAirplaneControl::ForgetProgress()
{
    if (CGoalManager* goals = GetGoalManager()) goals->Clear();
    SetSegments(nullptr);
    mAutopilot.DisengageAll();
    ClearRunwayChoice();
    mTargetSpeed = 0.0;
}

void CAirplaneControl::WriteTags(CStream& stream)
{
    if (stream.GetStreamTag().getCode() != kSituationStream) {
        CAirplaneControlRole::WriteTags(stream);
        return;
    }
    // First: read back, it drops what the airplane's own file gave (the goal
    // file's goals from their start), so the situation's progress replaces it.
    stream.WriteTag('kept', "---- AI progress follows ----");
    CAirplaneControlRole::WriteTags(stream);
    if (mAirport.GetKey().getLength() > 0) {
        stream.WriteTag('cApt', "---- airport key ----");
        stream.WriteString(mAirport.GetKey());
    }
    if (mRunwayEnd) {
        stream.WriteTag('cRwy', "---- runway end ----");
        stream.WriteString(mRunwayEnd->identifier);
    }
    for (int i = 1; i <= mAutopilot.GetLoopCount(); ++i) {
        const CAutopilot* loop = mAutopilot.GetLoop(i);
        if (!loop->IsActive()) continue;
        stream.WriteTag('hold', "---- engaged loop, its target and segment ----");
        stream.WriteTagValue(loop->GetType());
        stream.WriteDouble(loop->GetTarget());
        CSegment segment(loop->GetSegment());
        segment.WriteObject(stream);
    }
    if (mTargetSpeed != 0.0) {
        stream.WriteTag('tSpd', "---- target speed (ft/s) ----");
        stream.WriteDouble(mTargetSpeed);
    }
}

bool CAirplaneControl::HasProgress() const
{
    return CAirplaneControlRole::HasProgress() || mAutopilot.GetEngagedMask() != 0;
}
