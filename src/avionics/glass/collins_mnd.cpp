#include "avionics/glass/collins_mnd.h"

#include <algorithm>
#include <cstdio>

#include "avionics/radio/auto_direction_finder.h"
#include "avionics/radio/nav_radio.h"
#include "foundation/errors/vrk_exception.h"
#include "foundation/math/units.h"
#include "foundation/objects/event_message.h"
#include "scenery/navigation/navaid.h"
#include "sim/airplane/aircraft_systems.h"
#include "sim/vehicle/vehicle.h"
#include "systems/cabin/radio_panels.h"
#include "systems/instruments/gyros.h"

namespace {

constexpr float kFeetPerMile = static_cast<float>(kFeetPerNauticalMile);
// The radio kinds of the vehicle's radio look-up.
constexpr int32_t kNavKind = 2;
constexpr int32_t kDirectionFinderKind = 64;

// Whole degrees wrapped into 0..359 after one step either way.
int wrapCourse(int degrees)
{
    if (degrees < 0) return degrees + 360;
    if (degrees > 359) return degrees - 360;
    return degrees;
}

}  // namespace

CCollinsMND::CCollinsMND()
    : CHawkerCompassRoseDisplay(STag('cmnd'))
{
}

CCollinsMND::~CCollinsMND()
{
    delete obsMessage;
    delete gyroMessage;
    delete panelMessage;
}

int CCollinsMND::ReadTag(STag tag, CStream& stream)
{
    switch (tag.getCode()) {
    case 'ap__': ReadMessage(stream, &panelMessage); return kTagHandled;
    case 'gyro': ReadMessage(stream, &gyroMessage); return kTagHandled;
    case 'obs_': ReadMessage(stream, &obsMessage); return kTagHandled;
    default: return CHawkerCompassRoseDisplay::ReadTag(tag, stream);
    }
}

void CCollinsMND::Connect()
{
    CHawkerCompassRoseDisplay::Connect();
    gyro = dynamic_cast<CDirectionalGyro*>(AnswerOf(gyroMessage));
    navigationGage = dynamic_cast<CNavigationGage*>(AnswerOf(obsMessage));
    panel = dynamic_cast<CAutopilotPanelRole*>(AnswerOf(panelMessage));
    CVehicle* vehicle = GetOwner();
    auto radio = [vehicle](int32_t kind, int32_t unit) { return vehicle ? vehicle->GetRadio(kind, unit) : nullptr; };
    nav1 = dynamic_cast<CNavRadio*>(static_cast<CRadio*>(radio(kNavKind, 1)));
    nav2 = dynamic_cast<CNavRadio*>(static_cast<CRadio*>(radio(kNavKind, 2)));
    adf1 = dynamic_cast<CAutoDirectionFinder*>(static_cast<CRadio*>(radio(kDirectionFinderKind, 1)));
    adf2 = dynamic_cast<CAutoDirectionFinder*>(static_cast<CRadio*>(radio(kDirectionFinderKind, 2)));
}

CCollinsMND::SStationSolution CCollinsMND::SolveStation(const CNavRadio* radio) const
{
    SStationSolution solution;
    if (!radio || !radio->IsPowered() || !radio->GetStation()) return solution;
    solution.hasStation = true;
    const CBasicNavaid* station = radio->GetStation();
    solution.hasDme = station->HasDME();
    const auto* navaid = dynamic_cast<const CNavaid*>(station);
    if (!navaid) return solution;
    solution.ident = navaid->GetIdentifier().getText();
    if (const CVehicle* vehicle = GetOwner()) {
        vehicle->ComputeNavIndications(station, radio->GetStationILS(), radio->GetILSRecord(), course,
            solution.distance, solution.bearing, solution.reciprocal, solution.toFrom, solution.glideDeviation,
            solution.glideFlag, solution.courseDeviation, solution.courseFlag);
    }
    return solution;
}

void CCollinsMND::AdvanceClock()
{
    CHawkerCompassRoseDisplay::AdvanceClock();
    switch (mode) {
    case MODE_HSI_NAV1: SetHsiSource(HSI_VOR1); UpdateHsi(); break;
    case MODE_HSI_NAV2: SetHsiSource(HSI_VOR2); UpdateHsi(); break;
    case MODE_RMI: UpdateRmi(); break;
    default: UpdateDme(); break;
    }
}

void CCollinsMND::UpdateHsi()
{
    const CNavRadio* radio = hsiSource == HSI_VOR2 ? nav2 : nav1;
    // A first radio tuned to a localizer turns the HSI into "LOC1".
    if (radio && radio->GetStationILS() && hsiSource != HSI_VOR2) SetHsiSource(HSI_LOC1);
    const SStationSolution solution = SolveStation(radio);
    if (radio) {
        toFromValid = solution.toFrom >= 0;
        toFlag = solution.toFrom != 0;
    } else {
        toFromValid = 1;
        toFlag = 0;
    }
    ShowPointer1(1);
    pointer1Bearing = static_cast<float>(course * kGlassRadiansPerDegree);
    distanceA = static_cast<float>(solution.distance);
    hasDmeA = solution.hasDme;
    identA = solution.ident;
    SetDeviation(static_cast<float>(solution.courseDeviation));
    glideslopeDeviation = static_cast<float>(-solution.glideDeviation);
}

void CCollinsMND::ShowStation(const CNavRadio* radio, bool first)
{
    const SStationSolution solution = SolveStation(radio);
    (first ? showPointer1 : showPointer2) = solution.hasStation;
    (first ? pointer1Bearing : pointer2Bearing) = static_cast<float>(solution.bearing);
    (first ? distanceA : distanceB) = static_cast<float>(solution.distance);
    (first ? hasDmeA : hasDmeB) = solution.hasDme;
    (first ? identA : identB) = solution.ident;
}

void CCollinsMND::UpdateRmi()
{
    auto radioOf = [this](int source) -> const CNavRadio* {
        switch (source) {
        case 0: return nav1;
        case 1: return nav2;
        case 2: return adf1;
        case 3: return adf2;
        default: return nullptr;
        }
    };
    ShowStation(radioOf(rmiSourceA), true);
    ShowStation(radioOf(rmiSourceB), false);
}

void CCollinsMND::UpdateDme()
{
    ShowStation(dmeSourceA == 0 ? nav1 : dmeSourceA == 1 ? adf1 : nullptr, true);
    ShowStation(dmeSourceB == 0 ? nav2 : dmeSourceB == 1 ? adf2 : nullptr, false);
}

void CCollinsMND::NextMode() { mode = mode + 1 >= MODE_COUNT ? 0 : mode + 1; }
void CCollinsMND::PreviousMode() { mode = mode - 1 < 0 ? MODE_COUNT - 1 : mode - 1; }

void CCollinsMND::TurnHeadingBug(int degrees)
{
    if (panel) panel->SetHeadingBug(wrapCourse(panel->GetHeadingBug() + degrees));
}

int CCollinsMND::HeadingKnobDown(int step)
{
    switch (mode) {
    case MODE_HSI_NAV1:
    case MODE_HSI_NAV2: TurnHeadingBug(-step); return 1;
    case MODE_RMI: rmiSourceA = rmiSourceA == 0 ? 2 : 0; return 0;
    default: dmeSourceA = dmeSourceA == 0 ? 1 : 0; return 0;
    }
}

int CCollinsMND::HeadingKnobUp(int step)
{
    switch (mode) {
    case MODE_HSI_NAV1:
    case MODE_HSI_NAV2: TurnHeadingBug(step); return 1;
    default: return HeadingKnobDown(step);
    }
}

int CCollinsMND::CourseKnobDown(int step)
{
    switch (mode) {
    case MODE_HSI_NAV1:
    case MODE_HSI_NAV2: course = wrapCourse(course - step); return 1;
    case MODE_RMI: rmiSourceB = rmiSourceB == 1 ? 3 : 1; return 0;
    default: dmeSourceB = dmeSourceB == 0 ? 1 : 0; return 0;
    }
}

int CCollinsMND::CourseKnobUp(int step)
{
    switch (mode) {
    case MODE_HSI_NAV1:
    case MODE_HSI_NAV2: course = wrapCourse(course + step); return 1;
    default: return CourseKnobDown(step);
    }
}

void CCollinsMND::SetHsiSource(int enumMode)
{
    CheckOnce(enumMode < MODE_HSI_COUNT, "enumMode < MODE_HSI_COUNT", ZAV_SOURCE_FILE, __LINE__);
    hsiSource = enumMode;
}

const char* CCollinsMND::RmiSourceName(int source)
{
    switch (source) {
    case 0: return "VOR1";
    case 1: return "VOR2";
    case 2: return "ADF1";
    case 3: return "ADF2";
    default: return "";
    }
}

const char* CCollinsMND::GetHsiSourceName() const
{
    switch (hsiSource) {
    case HSI_VOR1: return "VOR1";
    case HSI_VOR2: return "VOR2";
    case HSI_LOC1: return "LOC1";
    default: return "";
    }
}

const char* CCollinsMND::GetDmeSourceAName() const { return dmeSourceA == 0 ? "VOR1" : dmeSourceA == 1 ? "ADF1" : ""; }
const char* CCollinsMND::GetDmeSourceBName() const { return dmeSourceB == 0 ? "VOR2" : dmeSourceB == 1 ? "ADF2" : ""; }

void CCollinsMND::FormatHsiDistance(float feet, char* text, size_t size)
{
    std::snprintf(text, size, "%.1f NM", std::min(feet / kFeetPerMile, 799.99f));
}

void CCollinsMND::FormatDmeDistance(float feet, char* text, size_t size)
{
    const float miles = std::min(feet / kFeetPerMile, 799.9f);
    if (miles < 9.9f) std::snprintf(text, size, "%3.1f", miles);
    else if (miles <= 99.9f) std::snprintf(text, size, "%3d", static_cast<int>(miles));
    else std::snprintf(text, size, "%2d", static_cast<int>(miles));
}
