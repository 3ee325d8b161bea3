#pragma once
// The gyroscopic and magnetic flight instruments, computed from the
// vehicle's attitude and motion: the air-driven attitude indicator (spin-up,
// tumbling, erection, a sluggish horizon on low suction) and directional
// gyro (drift, automatic alignment), the turn coordinator with its needle
// and ball, and the magnetic compass with its acceleration and turning
// errors. Angles degrees unless named otherwise.
#include <cstdint>

#include "systems/instruments/vacuum.h"

class CAttitudeIndicator : public CPneumaticSubsystem {
public:
    CAttitudeIndicator();
    CAttitudeIndicator& operator=(const CAttitudeIndicator& other);

    void Update(double dt) override;
    int ReadTag(STag tag, CStream& stream) override;
    void WriteTags(CStream& stream) override;
    CSubsystem* Clone() override;
    int ReceiveMessage(int32_t id, int32_t group, EventMessage* message) override;

    // Whether the gyro's air source runs: with wires, its circuit; else its
    // suction gauge is there and on. (Whether the pressure suffices is
    // IsDriven.)
    virtual int IsSourceRunning();

    double GetIndicatedPitch() const { return pitch; }
    double GetIndicatedRoll() const { return roll; }
    // 1 stopped, 0 erect and at speed, between them spinning up or down;
    // from 0 to -1 erecting (driven) or slowing (drive lost).
    double GetSpinState() const { return spin; }
    double GetTumbleAngle() const { return tumble; }

private:
    double pitch = 45.0;
    double roll = 45.0;
    double spin = 1.0;
    double tumble = 0.0;
    double precessionRate = 0.0; // degrees per second
};

class CDirectionalGyro : public CPneumaticSubsystem {
public:
    CDirectionalGyro();
    CDirectionalGyro& operator=(const CDirectionalGyro& other);

    // Then the next update aligns the card with the vehicle.
    void Initialize() override;
    void Update(double dt) override;
    int ReadTag(STag tag, CStream& stream) override;
    void WriteTags(CStream& stream) override;
    CSubsystem* Clone() override;
    int ReceiveMessage(int32_t id, int32_t group, EventMessage* message) override;

    virtual double GetIncrement() { return increment; }
    virtual void SetIncrement(double degrees) { increment = degrees; }
    virtual double GetGyroHeading() { return gyroHeading; }
    virtual void AdjustGyroHeading(double delta);
    virtual void SetAutoAlign(int on) { autoAlign = on; }
    virtual int GetAutoAlign() { return autoAlign; }

    double GetIndicatedHeading() const { return indicatedHeading; }
    double GetAlignmentRate() const { return alignmentRate; }

private:
    double indicatedHeading = 0.0;
    double gyroHeading = 0.0;
    double increment = 1.0;
    double lastHeading = 0.0;
    int32_t autoAlign = 0;
    double alignmentRate = 20.0; // degrees per second
    int32_t started = 0;
};

// The indication is the ball; the needle is the turn rate in multiples of
// the standard rate (3 degrees per second). It needs no power.
class CTurnCoordinater : public CDependent {
public:
    CTurnCoordinater();
    CTurnCoordinater& operator=(const CTurnCoordinater& other);

    void Update(double dt) override;
    int ReadTag(STag tag, CStream& stream) override;
    void WriteTags(CStream& stream) override;
    CSubsystem* Clone() override;
    int ReceiveMessage(int32_t id, int32_t group, EventMessage* message) override;

    double GetTurnRate() const { return turnRate; }
    double GetBall() const { return indication; }

private:
    double turnRate = 0.0;
    double tiltLagRate = 0.0;
};

// Runs in the container's simulation list; it needs no power and answers
// only at its own unit id.
class CMagneticCompass : public CDependent {
public:
    CMagneticCompass();
    CMagneticCompass& operator=(const CMagneticCompass& other);

    void Simulate(double dt) override;
    int ReadTag(STag tag, CStream& stream) override;
    void WriteTags(CStream& stream) override;
    CSubsystem* Clone() override;
    int ReceiveMessage(int32_t id, int32_t group, EventMessage* message) override;

    double GetHeading() const { return indication; }
    double GetRollFader() const { return rollFader; }
    double GetAccelerationFader() const { return accelerationFader; }

private:
    double rollFader;                 // radians: the bank of the full turning error
    double accelerationFader = 10.0;  // ft/s²: the acceleration of the full error
};
