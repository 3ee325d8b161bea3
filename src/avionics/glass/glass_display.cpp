/*
 * Gives glass displays their flight data, several values coming from a connected instrument if one
 * answered, else from the owning vehicle, or 0 with neither. ReadTag stores a message for each
 * instrument, Connect broadcasts those messages and keeps the replies of the expected type, and
 * the getters test the resulting pointers on every call. Tags must therefore be read before
 * Connect for an instrument to be used. The display also answers the same 'getd' broadcast, which
 * is how others can find it.
 */
#include "avionics/glass/glass_display.h"

#include <cmath>

#include "foundation/errors/vrk_exception.h"
#include "foundation/objects/event_message.h"
#include "sim/airplane/aircraft_systems.h"
#include "sim/vehicle/vehicle.h"
#include "systems/instruments/pitot_static.h"

namespace {

// Feet per second in a knot, as the displays are calibrated.
constexpr double kGlassFeetPerSecondPerKnot = 1.689;

// Corrects by one turn only, so the input must be less than a turn out of range: -5 gives 355 and
// 370 gives 10, while exactly 360 stays 360.
float wrapDegrees(double degrees)
{
    if (degrees < 0.0) degrees += 360.0;
    else if (degrees > 360.0) degrees -= 360.0;
    return static_cast<float>(degrees);
}

}  // namespace

CGlassDisplay::CGlassDisplay(STag type)
    : CDependent(type)
{
    hardwareType = kHardware;
}

CGlassDisplay::~CGlassDisplay()
{
    // The messages belong to the display; the instruments found through them do not and are left
    // alone.
    delete verticalSpeedMessage;
    delete autopilotMessage;
    delete airspeedMessage;
    delete altimeterMessage;
}

void CGlassDisplay::Initialize()
{
    CDependent::Initialize();
    CGlassSurface::Initialize();
}

void CGlassDisplay::Draw()
{
    CGlassSurface::Draw();
    CheckOnce(initializeFlag != 0, "initializeFlag", ZAV_SOURCE_FILE, __LINE__);
}

int CGlassDisplay::ReadTag(STag tag, CStream& stream)
{
    switch (tag.getCode()) {
    case 'alti': ReadMessage(stream, &altimeterMessage); return kTagHandled;
    case 'aspd': ReadMessage(stream, &airspeedMessage); return kTagHandled;
    case 'ap__': ReadMessage(stream, &autopilotMessage); return kTagHandled;
    case 'vs__': ReadMessage(stream, &verticalSpeedMessage); return kTagHandled;
    default: return CDependent::ReadTag(tag, stream);
    }
}

void CGlassDisplay::Update(double)
{
    const int32_t active = IsOn();
    // Switching either on or off sets the clock to a third of the warm-up time, so a time of 9
    // gives 3.
    if (active != lastActiveState) {
        lastActiveState = active;
        warmUpClock = warmUpTime / 3.0f;
    }
    AdvanceClock();
}

CEventHandler* CGlassDisplay::AnswerOf(EventMessage* message)
{
    // A display whose data has no tag for this instrument has no message to send.
    if (!message) return nullptr;
    message->Broadcast('getd', message->GetGroup(), message->GetSystem());
    // The receiver counts only if somebody handled the broadcast.
    return message->WasHandled() ? message->GetReceiver() : nullptr;
}

void CGlassDisplay::Connect()
{
    CDependent::Connect();
    // The cast yields null for no answer or for an object of another type, and the getters then
    // fall back.
    altimeter = dynamic_cast<CAltimeter*>(AnswerOf(altimeterMessage));
    airspeedIndicator = dynamic_cast<CAirspeedIndicator*>(AnswerOf(airspeedMessage));
    autopilotPanel = dynamic_cast<CAutopilotPanelRole*>(AnswerOf(autopilotMessage));
    verticalSpeedIndicator = dynamic_cast<CVerticalSpeedIndicator*>(AnswerOf(verticalSpeedMessage));
    CGlassSurface::Initialize();
}

int CGlassDisplay::ReceiveMessage(int32_t id, int32_t group, EventMessage* message)
{
    if (id != 'getd' || !message) return CDependent::ReceiveMessage(id, group, message);
    const int32_t unit = message->GetUser(EventMessage::UNIT);
    // Unit 0 in the request matches any unit; otherwise the number must be this display's own.
    if (unit != 0 && unit != unitNumber) return 0;
    if (group != static_cast<int32_t>(unitId.getCode())) return 0;
    if (message->GetUser(EventMessage::HARDWARE) != hardwareType) return 0;
    message->SetInt(0, this);
    return 1;
}

float CGlassDisplay::GetIndicatedAirspeed() const
{
    if (airspeedIndicator) return static_cast<float>(airspeedIndicator->GetIndicatedAirspeed());
    // Body z is the forward axis, in feet per second: 168.9 becomes 100 knots.
    return owner ? static_cast<float>(owner->GetBodyAirVelocity().z / kGlassFeetPerSecondPerKnot) : 0.0f;
}

float CGlassDisplay::GetTrueAirspeed() const
{
    if (airspeedIndicator) return static_cast<float>(airspeedIndicator->GetTrueAirspeed());
    return owner ? static_cast<float>(owner->GetSpeed() / kGlassFeetPerSecondPerKnot) : 0.0f;
}

float CGlassDisplay::GetSpeedTrend() const
{
    // Knots gained per second along the same axis.
    return owner ? static_cast<float>(owner->GetBodyAcceleration().z / kGlassFeetPerSecondPerKnot) : 0.0f;
}

// Angles come in radians and leave as 0..360 degrees, so -5 degrees reads as 355 and callers get
// no sign.
float CGlassDisplay::GetPitch() const { return owner ? wrapDegrees(owner->GetAngles().x * kGlassDegreesPerRadian) : 0.0f; }
float CGlassDisplay::GetBank() const { return owner ? wrapDegrees(owner->GetAngles().z * kGlassDegreesPerRadian) : 0.0f; }
float CGlassDisplay::GetTrueHeading() const { return owner ? wrapDegrees(owner->GetAngles().y * kGlassDegreesPerRadian) : 0.0f; }

float CGlassDisplay::GetMagneticVariation() const
{
    return owner ? static_cast<float>(owner->GetMagneticVariation()) : 0.0f;
}

float CGlassDisplay::GetMagneticHeading() const { return wrapDegrees(GetTrueHeading() - GetMagneticVariation()); }
float CGlassDisplay::GetMach() const { return owner ? static_cast<float>(owner->GetMachNumber()) : 0.0f; }

float CGlassDisplay::GetIndicatedAltitude() const
{
    if (altimeter) return static_cast<float>(altimeter->GetIndicatedAltitude());
    return owner ? static_cast<float>(owner->GetAltitude()) : 0.0f;
}

float CGlassDisplay::GetHeightAboveGround() const
{
    if (altimeter) return static_cast<float>(altimeter->GetRadioAltitude());
    return owner ? static_cast<float>(owner->GetHeightAboveGround()) : 0.0f;
}

float CGlassDisplay::GetVerticalSpeed() const
{
    double feetPerMinute = 0.0;
    if (verticalSpeedIndicator) feetPerMinute = verticalSpeedIndicator->GetVerticalSpeed();
    else if (owner) feetPerMinute = owner->GetVerticalAirVelocity() * 60.0;
    // Rates under one foot per minute read as exactly 0; -0.6 gives 0, while -1.0 passes.
    return std::fabs(feetPerMinute) < 1.0 ? 0.0f : static_cast<float>(feetPerMinute);
}

float CGlassDisplay::GetSelectedVerticalSpeed() const
{
    if (autopilotPanel) return static_cast<float>(autopilotPanel->GetSelectedVerticalSpeed());
    // Without an autopilot panel the selected rate follows the actual one.
    return GetVerticalSpeed();
}
