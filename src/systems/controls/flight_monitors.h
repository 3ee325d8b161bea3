#pragma once
// Subsystems that watch the flight: the stall warning compares a wing's
// angle of attack with a fraction of its stall angle; the stall
// identification also works the airplane's stick shaker and pusher; the
// on-ground, altitude and speed monitors turn the vehicle's state into the
// on/off state of a dependent, so that others can be wired to it.
#include <cstdint>

#include "foundation/text/vrk_str.h"
#include "sim/airplane/aircraft_systems.h"
#include "systems/network/dependent.h"

class CAeroCenter;
class CAirplane;

class CStallWarning : public CDependent, public CStallWarningRole {
public:
    static constexpr uint32_t kSignature = 'stal';
    // Below 20 knots nothing flies, whatever the angle.
    static constexpr double kSilentBelow = 33.78; // ft/s

    CStallWarning();

    int ReadTag(STag tag, CStream& stream) override;
    void WriteTags(CStream& stream) override;
    void Connect() override;
    CSubsystem* Clone() override;
    int ReceiveMessage(int32_t messageId, int32_t group, EventMessage* message) override;

    virtual int32_t IsStalling();
    // 0 to 1 through the band from the onset to the stall angle.
    virtual double GetStallAmount();
    virtual int32_t IsOff() const { return hardwareState == 0 ? 1 : 0; }

    int IsOperating() override { return IsOff() ? 0 : 1; }
    double GetLevel(const CVehicle*) override { return GetStallAmount(); }

    const VRKStr& GetWingName() const { return wingName; }
    float GetNearStallFactor() const { return nearStallFactor; }
    float GetOnsetAngle() const { return onsetAngle; }
    CAeroCenter* GetWing() const { return wing; }

protected:
    explicit CStallWarning(STag signature);
    void CopyFrom(const CStallWarning& other);

    CAirplane* airplane = nullptr;
    CAeroCenter* wing = nullptr;
    VRKStr wingName;
    float nearStallFactor = 0.7f;
    // 1 / (stall - onset); 0 when the factor leaves no band.
    float bandScale = 0.0f;
    float onsetAngle = 0.0f;
};

class CStallIdent : public CStallWarning {
public:
    static constexpr uint32_t kSignature = 'stlI';
    // Once it pushes, the pusher holds this long.
    static constexpr float kPusherTime = 2.0f; // s
    static constexpr double kPusherAmount = 0.9;

    CStallIdent();
    ~CStallIdent() override;
    CStallIdent& operator=(const CStallIdent& other);

    void Connect() override;
    void Update(double dt) override;
    CSubsystem* Clone() override;

    float GetPusherTimer() const { return pusherTimer; }
    const CAnnouncer* GetShakerAnnouncer() const { return shaker; }
    const CAnnouncer* GetPusherAnnouncer() const { return pusher; }

private:
    void AnnounceBoth(int32_t value);

    float pusherTimer = 0.0f;
    CAnnouncer* shaker = nullptr;
    CAnnouncer* pusher = nullptr;
};

// The monitors' state changes only when the watched condition does.
class COnGroundMonitor : public CDependent {
public:
    static constexpr uint32_t kSignature = 'ognd';

    COnGroundMonitor();
    void Update(double dt) override;
    CSubsystem* Clone() override;
};

class CAltitudeMonitor : public CDependent {
public:
    static constexpr uint32_t kSignature = 'altm';
    enum EMode : int32_t { kAGL = 0, kMSL = 1 };

    CAltitudeMonitor();

    int ReadTag(STag tag, CStream& stream) override;
    void WriteTags(CStream& stream) override;
    void Update(double dt) override;
    CSubsystem* Clone() override;

    virtual void SetMode(int32_t value) { mode = value; }
    virtual int32_t GetMode() const { return mode; }
    virtual void SetLimit(int32_t feet) { limit = feet; }
    virtual int32_t GetLimit() const { return limit; }

private:
    int32_t mode = kMSL;
    int32_t limit = 0; // feet
};

class CSpeedMonitor : public CDependent {
public:
    static constexpr uint32_t kSignature = 'spdm';
    enum EMode : int32_t { kKIAS = 0, kKTAS = 1 };

    CSpeedMonitor();

    int ReadTag(STag tag, CStream& stream) override;
    void WriteTags(CStream& stream) override;
    void Update(double dt) override;
    CSubsystem* Clone() override;

    virtual void SetMode(int32_t value) { mode = value; }
    virtual int32_t GetMode() const { return mode; }
    virtual void SetLimit(double feetPerSecond) { limit = feetPerSecond; }
    virtual double GetLimit() const { return limit; }

private:
    int32_t mode = kKIAS;
    double limit = 0.0; // ft/s; the file gives knots
};
