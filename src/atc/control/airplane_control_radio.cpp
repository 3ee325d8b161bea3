// The airplane control's navigation radios and their course selectors.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "atc/ai_goals/ai_fault_report.h"
#include "atc/control/airplane_control.h"
#include "avionics/radio/radio.h"
#include "foundation/math/math_util.h"
#include "foundation/objects/event_message.h"
#include "scenery/navigation/ils.h"
#include "scenery/navigation/navaid.h"
#include "sim/airplane/airplane.h"
#include "systems/container/systems.h"

namespace {

// The hardware kind of a course selector, as the navigation gauge asks it.
constexpr int32_t kCourseSelectorHardware = 6;

// Any tag other than nav2 and adf2 counts as set 1, so an unexpected tag selects the first radio
// instead of failing.
int radioNumber(STag radio) { return radio == 'nav2' || radio == 'adf2' ? 2 : 1; }

// An NDB is received by the direction finder, whose band (kHz) no VHF
// navigation radio has.
bool isDirectionFinder(STag radio) { return radio == 'adf1' || radio == 'adf2'; }

const char* radioName(STag radio)
{
    if (isDirectionFinder(radio)) return "ADF";
    return radio == 'nav2' ? "nav 2 radio" : "nav 1 radio";
}

} // namespace

// The receiver is looked up afresh at each call, so no pointer to it outlives the call. Callers
// must test for null, which is the answer without an airplane.
CRadio* CAirplaneControl::NavRadio(STag radio) const
{
    if (!mAirplane) return nullptr;
    const int32_t kind = static_cast<int32_t>(isDirectionFinder(radio) ? CRadio::kDirectionFinder : CRadio::kNav);
    return static_cast<CRadio*>(mAirplane->GetRadio(kind, radioNumber(radio)));
}

CBasicNavaid* CAirplaneControl::GetTunedStation(STag radio) const
{
    CRadio* receiver = NavRadio(radio);
    return receiver ? receiver->GetStation() : nullptr;
}

void CAirplaneControl::ReportMissingRadio(STag radio, const CGoal& goal)
{
    // The list belongs to the control and not to the goal, so a second goal that needs the same
    // radio adds no second report.
    if (std::find(mMissingRadiosTold.begin(), mMissingRadiosTold.end(), radio) != mMissingRadiosTold.end()) return;
    mMissingRadiosTold.push_back(radio);
    VRKStr name;
    // The situation's name of the airplane: traffic gets a call sign of
    // chance.
    if (mAirplane) name = mAirplane->HasName() ? mAirplane->GetName() : mAirplane->GetTailNumber();
    char text[256];
    std::snprintf(text, sizeof text, "AI airplane %s has no %s for its goal \"%s\"; the goal ends", name.getText(),
        radioName(radio), goal.GetLabel());
    reportAIFault(text);
}

// An already tuned receiver is left alone and counts as success. Otherwise a result of 0.0 from
// SetFrequency is the failure, as is a missing radio.
bool CAirplaneControl::TuneRadio(STag radio, double frequency)
{
    CRadio* receiver = NavRadio(radio);
    if (!receiver) return false;
    if (receiver->IsTunedTo(frequency)) return true;
    return receiver->SetFrequency(frequency) != 0.0;
}

// Serves both directions: 'getd' overwrites value with the answer, 'setd' only reads it. False
// means that no selector took the message, and GetOBS and SetOBS then use the course kept by the
// airplane.
bool CAirplaneControl::SendObs(STag radio, int32_t id, int32_t& value)
{
    auto* systems = mAirplane ? dynamic_cast<CSystems*>(mAirplane->GetSystems()) : nullptr;
    if (!systems) return false;
    EventMessage message;
    message.SetInt(value);
    message.SetUser(EventMessage::DATATAG, static_cast<int32_t>('obs_'));
    message.SetUser(EventMessage::HARDWARE, kCourseSelectorHardware);
    if (systems->Distribute(id, static_cast<int32_t>(radio.getCode()), &message) != 1) return false;
    if (id == 'getd') message.GetInt(value);
    return true;
}

double CAirplaneControl::GetOBS(STag radio)
{
    int32_t value = 0;
    if (SendObs(radio, 'getd', value)) return value;
    return mAirplane ? mAirplane->GetKeptCourse(radioNumber(radio)) : 0.0;
}

void CAirplaneControl::SetOBS(STag radio, double course)
{
    int32_t value = static_cast<int32_t>(std::lround(course));
    if (SendObs(radio, 'setd', value)) return;
    if (mAirplane) mAirplane->SetKeptCourse(radioNumber(radio), value);
}

// The course is touched only once the radio is tuned. A course of 87.4 is compared as 87, so a
// selector already at 87 is not set again.
bool CAirplaneControl::TuneRadioWithOBS(STag radio, double frequency, double course)
{
    if (!TuneRadio(radio, frequency)) return false;
    // The selector holds whole degrees: a fractional course is set once.
    if (GetOBS(radio) != static_cast<double>(std::lround(course))) SetOBS(radio, course);
    return true;
}

bool CAirplaneControl::TuneRadioForILS(STag radio, double frequency)
{
    // Course 0 stands when the tuned station is missing or is not an ILS. The result is still
    // true, because it tells only whether the radio was tuned.
    if (!TuneRadioWithOBS(radio, frequency, 0.0)) return false;
    const CILS* ils = AsILS(GetTunedStation(radio));
    if (!ils) return true;
    const double variation = ils->GetMagneticVariation();
    // An ILS with a variation of its own gives its course as it stands. With a variation of 0 the
    // airplane's is added and the sum wrapped: 355 plus 10 gives 5.
    SetOBS(radio, variation != 0.0 ? ils->GetCourse()
                                   : WrapDegrees360(ils->GetCourse() + (mAirplane ? mAirplane->GetMagneticVariation() : 0.0)));
    return true;
}

void CAirplaneControl::GetNavaidRangeBearing(double& range, double& bearing) const
{
    // Both results are cleared first, so a caller gets 0 and 0 without a station and never a stale
    // value.
    range = 0.0;
    bearing = 0.0;
    const CBasicNavaid* station = GetTunedStation('nav1');
    if (!station || !mAirplane) return;
    const SPolarVector to = mAirplane->GetPosition().PolarVectorTo(station->GetPosition());
    range = to.range;
    // This is the direction from the airplane to the station; the airplane's own heading is not
    // taken off.
    bearing = WrapRadiansPi(to.heading);
}
