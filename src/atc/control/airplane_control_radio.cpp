// The airplane control's navigation radios and their course selectors.
#include <cmath>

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
constexpr int32_t kNavigationRadioKind = 2;

int radioNumber(STag radio) { return radio == 'nav2' ? 2 : 1; }

} // namespace

CRadio* CAirplaneControl::NavRadio(STag radio) const
{
    if (!mAirplane) return nullptr;
    return static_cast<CRadio*>(mAirplane->GetRadio(kNavigationRadioKind, radioNumber(radio)));
}

bool CAirplaneControl::TuneRadio(STag radio, double frequency)
{
    CRadio* receiver = NavRadio(radio);
    if (!receiver) return false;
    if (receiver->IsTunedTo(frequency)) return true;
    return receiver->SetFrequency(frequency) != 0.0;
}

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

bool CAirplaneControl::TuneRadioWithOBS(STag radio, double frequency, double course)
{
    if (!TuneRadio(radio, frequency)) return false;
    if (GetOBS(radio) != course) SetOBS(radio, course);
    return true;
}

bool CAirplaneControl::TuneRadioForILS(STag radio, double frequency)
{
    if (!TuneRadioWithOBS(radio, frequency, 0.0)) return false;
    CRadio* receiver = NavRadio(radio);
    const CILS* ils = receiver ? AsILS(receiver->GetStation()) : nullptr;
    if (!ils) return true;
    const double variation = ils->GetMagneticVariation();
    SetOBS(radio, variation != 0.0 ? ils->GetCourse()
                                   : WrapDegrees360(ils->GetCourse() + (mAirplane ? mAirplane->GetMagneticVariation() : 0.0)));
    return true;
}

void CAirplaneControl::GetNavaidRangeBearing(double& range, double& bearing) const
{
    range = 0.0;
    bearing = 0.0;
    CRadio* receiver = NavRadio('nav1');
    const CBasicNavaid* station = receiver ? receiver->GetStation() : nullptr;
    if (!station || !mAirplane) return;
    const SPolarVector to = mAirplane->GetPosition().PolarVectorTo(station->GetPosition());
    range = to.range;
    bearing = WrapRadiansPi(to.heading);
}
