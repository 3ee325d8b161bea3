#pragma once
// A glass display that is also an aircraft subsystem: created from the
// vehicle's subsystem list by its type tag, powered through the electrical
// wiring, linked to the air-data instruments and the autopilot panel it
// shows, and found by its cockpit gauge through a 'getd' answered with
// itself. Without an instrument every reading falls back to the owning
// vehicle's own state.
#include <cstdint>

#include "avionics/glass/glass_surface.h"
#include "systems/network/dependent.h"

class CAltimeter;
class CAirspeedIndicator;
class CAutopilotPanelRole;
class CVerticalSpeedIndicator;
class EventMessage;

class CGlassDisplay : public CGlassSurface, public CDependent {
public:
    static constexpr HardwareType kHardware = HW::OTHER;

    ~CGlassDisplay() override;
    CGlassDisplay(const CGlassDisplay&) = delete;
    CGlassDisplay& operator=(const CGlassDisplay&) = delete;

    // Both bases' set-up: the subsystem's and the surface's flag.
    void Initialize() override;
    // The surface's fit, then the check that the display was set up.
    void Draw() override;

    // 'alti', 'aspd', 'ap__' and 'vs__' address the instruments read.
    int ReadTag(STag tag, CStream& stream) override;
    // A power change restarts the warm-up at a third; then the clocks run.
    void Update(double dt) override;
    // Links the instruments whose addresses were read and answer.
    void Connect() override;
    // 'getd' to this display (unit 0 or its own, its group, hardware 7)
    // answers with the display itself.
    int ReceiveMessage(int32_t id, int32_t group, EventMessage* message) override;

    // Knots.
    float GetIndicatedAirspeed() const;
    float GetTrueAirspeed() const;
    // Knots per second.
    float GetSpeedTrend() const;
    // Degrees in [0, 360].
    float GetPitch() const;
    float GetBank() const;
    float GetTrueHeading() const;
    float GetMagneticVariation() const;
    float GetMagneticHeading() const;
    float GetMach() const;
    // Feet.
    float GetIndicatedAltitude() const;
    float GetHeightAboveGround() const;
    // Feet per minute; below 1 ft/min in size reads 0.
    float GetVerticalSpeed() const;
    float GetSelectedVerticalSpeed() const;

    CAltimeter* GetAltimeter() const { return altimeter; }
    CAirspeedIndicator* GetAirspeedIndicator() const { return airspeedIndicator; }
    CAutopilotPanelRole* GetAutopilotPanel() const { return autopilotPanel; }
    CVerticalSpeedIndicator* GetVerticalSpeedIndicator() const { return verticalSpeedIndicator; }

protected:
    explicit CGlassDisplay(STag type);

    // The handler that answers a 'getd' on an address read from the stream;
    // null when the address was not read or nothing answered.
    static CEventHandler* AnswerOf(EventMessage* message);

    int32_t lastActiveState = 1;
    EventMessage* altimeterMessage = nullptr;
    CAltimeter* altimeter = nullptr;
    EventMessage* airspeedMessage = nullptr;
    CAirspeedIndicator* airspeedIndicator = nullptr;
    EventMessage* autopilotMessage = nullptr;
    CAutopilotPanelRole* autopilotPanel = nullptr;
    EventMessage* verticalSpeedMessage = nullptr;
    CVerticalSpeedIndicator* verticalSpeedIndicator = nullptr;
};
