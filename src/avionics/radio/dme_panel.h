#pragma once
// The DME control heads. Neither owns a receiver: each borrows the station
// tuned on navigation radio 1 or 2 (found through the aircraft's radio
// manager), or a copy of it captured in a hold mode, and every 2 seconds
// measures the slant range to it, the closure speed and the time to the
// station. They compute and format; the cockpit's DME gauges draw them.
//
// CDMEPanel ('dmep'): a knob NAV1, HOLD (only with 'hold'), NAV2 and three
// read-outs. CDME2Panel ('dme2'): a channel knob (NAV1, hold of nav 1, NAV2,
// hold of nav 2), a SEL button (ground speed, time to station, station
// identifier), a power switch, the distance and one selected read-out.
//
// Distances are feet, speeds feet per second, times seconds; the read-outs
// show nautical miles, knots and minutes, truncated.
#include <cstdint>
#include <memory>

#include "systems/network/dependent.h"

class CBasicNavaid;
class CNavaid;
class CRadio;
class CRadioManager;
class VRKStr;

// The measurement both heads make, and its read-outs.
class CDMEMeasurement {
public:
    static constexpr float kPeriod = 2.0f;  // seconds between measurements

    // Adds the elapsed time; true when a measurement is due (one per call,
    // however long the step).
    bool Advance(double elapsed);
    // Measures the station from the aircraft's position, or loses the
    // reading when there is no station, it has no DME or is out of range.
    void Measure(CBasicNavaid* station, const CVehicle* aircraft);
    void Lose();
    // The other's reading, not its timer.
    void TakeReading(const CDMEMeasurement& other);

    void FormatDistance(VRKStr& out) const;
    void FormatSpeed(VRKStr& out) const;
    void FormatTime(VRKStr& out) const;

    float timer = 0.0f;          // seconds toward the next measurement
    float distance = -1.0f;      // slant range, feet; -1 none
    float timeToStation = -1.0f; // seconds; -1 none
    float groundSpeed = -1.0f;   // closure speed, feet per second; -1 none
};

// What both heads share: the knob's mode, the hold option, the measurement
// with its read-outs, the radio manager and radio they borrow, and the
// station they captured. The messages and stream items of the mode are
// theirs alike; each head says which station it measures and which radios
// its modes use.
class CDMEHead : public CDependent {
public:
    ~CDMEHead() override;

    // 'hold' (its presence) and 'mode'; reading sets no mode.
    int ReadTag(STag tag, CStream& stream) override;
    void WriteTags(CStream& stream) override;
    // Every 2 s while active, the station of the mode measured.
    void Update(double dt) override;
    // Finds the radio manager ('RADO') and the radios of the mode.
    void Connect() override;
    // 'getd' / 'setd' of 'mode', to this unit with hardware OTHER only.
    int ReceiveMessage(int32_t id, int32_t group, EventMessage* message) override;

    // Empty while the head is not active.
    virtual void GetDistanceText(VRKStr& out);
    virtual void GetSpeedText(VRKStr& out);
    virtual void GetTimeText(VRKStr& out);
    virtual void SetMode(int32_t value) = 0;
    virtual int32_t GetMode() const { return mode; }
    virtual bool IsActive() const { return IsOn() != 0; }

    bool HasHold() const { return hasHold != 0; }
    CRadioManager* GetRadioManager() const { return radioManager; }
    CRadio* GetRadio() const { return radio; }
    const CNavaid* GetHeldStation() const { return heldStation.get(); }
    const CDMEMeasurement& GetMeasurement() const { return measurement; }

protected:
    explicit CDMEHead(STag type);
    // The dependent and the head, a copy of the held station; not the
    // timer, and not the radios, which the copy finds at its Connect.
    CDMEHead& operator=(const CDMEHead& other);
    virtual const char* ModeComment() const = 0;
    virtual CBasicNavaid* MeasuredStation() const = 0;
    virtual void BindRadios() = 0;

    int32_t mode = 1;
    int32_t hasHold = 0;
    CDMEMeasurement measurement;
    CRadioManager* radioManager = nullptr;  // not owned
    CRadio* radio = nullptr;                // not owned
    std::unique_ptr<CNavaid> heldStation;
};

class CDMEPanel : public CDMEHead {
public:
    enum EMode : int32_t { kModeNav1 = 1, kModeNav2 = 2, kModeHold = 3 };

    CDMEPanel();
    CDMEPanel& operator=(const CDMEPanel& other);

    CSubsystem* Clone() override;
    // HOLD captures the station of the radio selected before it.
    void SetMode(int32_t value) override;
    // The knob one step left (resp. right); HOLD only when the panel has it
    // and the gauge allows it.
    virtual void StepTowardNav1(int32_t holdAllowed);
    virtual void StepTowardNav2(int32_t holdAllowed);
    virtual void SelectRadio();

protected:
    const char* ModeComment() const override { return "-- Default Mode --"; }
    // The selected radio's station, the held one in HOLD.
    CBasicNavaid* MeasuredStation() const override;
    void BindRadios() override { SelectRadio(); }
};

class CDME2Panel : public CDMEHead {
public:
    enum EMode : int32_t { kModeNav1 = 1, kModeHold1 = 2, kModeNav2 = 3, kModeHold2 = 4 };
    enum ESelect : int32_t { kSelectSpeed = 1, kSelectTime = 2, kSelectIdent = 3 };

    CDME2Panel();
    // The head, SEL and the power switch.
    CDME2Panel& operator=(const CDME2Panel& other);

    int ReadTag(STag tag, CStream& stream) override;
    void WriteTags(CStream& stream) override;
    CSubsystem* Clone() override;
    // And 'getd' / 'setd' of 'sel_'.
    int ReceiveMessage(int32_t id, int32_t group, EventMessage* message) override;

    // The read-out SEL picks.
    virtual void GetSelectText(VRKStr& out);
    // The hold modes capture the station of their radio; not gated by
    // power.
    void SetMode(int32_t value) override;
    virtual void SetSelect(int32_t value) { select = value; }
    virtual int32_t GetSelect() const { return select; }
    // The CH knob one step: 1, 2, 3, 4 with hold, 1, 3 without.
    virtual void StepMode(int32_t holdAllowed);
    virtual void StepSelect();
    // Works switched off too.
    virtual void TogglePower() { powerSwitch = 1 - powerSwitch; }
    virtual void SelectRadios();
    // The held station's identifier while a measurement of it exists.
    virtual void GetIdentText(VRKStr& out);
    // Powered and switched on.
    bool IsActive() const override { return IsOn() != 0 && powerSwitch != 0; }

    int32_t GetPowerSwitch() const { return powerSwitch; }
    CRadio* GetNav1() const { return nav1; }
    CRadio* GetNav2() const { return nav2; }

protected:
    const char* ModeComment() const override { return "-- Default CH Mode --"; }
    // The current radio's station, the held one in the hold modes.
    CBasicNavaid* MeasuredStation() const override;
    void BindRadios() override { SelectRadios(); }

private:
    int32_t select = kSelectSpeed;
    int32_t powerSwitch = 1;
    CRadio* nav1 = nullptr;  // not owned
    CRadio* nav2 = nullptr;  // not owned
};
