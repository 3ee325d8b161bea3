#pragma once
// The panels beside the radios: the navigation gauge holds a course
// indicator's selected omni-bearing; the audio panel which receivers are
// heard on the speaker and the headphones and which microphone is chosen;
// the marker panel lights the outer, middle and inner marker lamps over the
// beacons of the loaded instrument landing systems; the emergency locator
// transmits after a hard deceleration.
#include <cstddef>
#include <cstdint>

#include "systems/network/dependent.h"

// The selector of a course indicator, degrees 0 to 359. Glass displays read
// and set it by this class.
class CNavigationGage : public CDependent {
public:
    static constexpr uint32_t kSignature = 'navg';

    CNavigationGage();
    CNavigationGage& operator=(const CNavigationGage& other);

    int ReadTag(STag tag, CStream& stream) override;
    void WriteTags(CStream& stream) override;
    CSubsystem* Clone() override;
    int ReceiveMessage(int32_t messageId, int32_t group, EventMessage* message) override;

    virtual int32_t GetObs() const { return obs; }
    // Any angle, brought into 0..359.
    virtual void SetObs(int32_t degrees);

private:
    int32_t obs = 0;
};

// Each selection is asked for and set under its own tag as GROUP, and
// published with 'chan' under it when it changes.
class CAudioPanel : public CDependent {
public:
    static constexpr uint32_t kSignature = 'audp';
    static constexpr size_t kSelections = 20;
    // The selections in their order; all but 'mics' (the microphone's
    // number) are on/off flags.
    struct SSelection {
        uint32_t tag;
        const char* comment;
    };
    static const SSelection kSelectionTable[kSelections];

    CAudioPanel();
    CAudioPanel& operator=(const CAudioPanel& other);

    int ReadTag(STag tag, CStream& stream) override;
    void WriteTags(CStream& stream) override;
    CSubsystem* Clone() override;
    int ReceiveMessage(int32_t messageId, int32_t group, EventMessage* message) override;

    // The selection of the tag; -1 for a tag the panel does not have.
    int32_t GetSelection(uint32_t selectionTag) const;

private:
    // The place of the tag in the table, or -1.
    static int IndexOf(uint32_t selectionTag);
    // The member of the tag, or null.
    int32_t* Find(uint32_t selectionTag);

    int32_t selections[kSelections] = {};
};

class CMarkerPanel : public CDependent {
public:
    static constexpr uint32_t kSignature = 'mark';
    // The beacon kinds of the ILS list.
    static constexpr int32_t kInnerMarker = 512;
    static constexpr int32_t kMiddleMarker = 1024;
    static constexpr int32_t kOuterMarker = 2048;
    // A beacon is heard within a square 8400 ft wide from 1000 ft above the
    // ground up, narrowing to the beacon at the ground.
    static constexpr double kHalfWidth = 4200.0;  // ft
    static constexpr double kFullWidthHeight = 1000.0;  // ft
    // The frame counter runs round past this.
    static constexpr int32_t kFrameWrap = 100000;

    CMarkerPanel();
    CMarkerPanel& operator=(const CMarkerPanel& other);

    // Counts the frame: the markers are worked out again at the first
    // request of the next.
    void Update(double dt) override;
    CSubsystem* Clone() override;
    int ReceiveMessage(int32_t messageId, int32_t group, EventMessage* message) override;

    virtual int32_t IsOuterMarker();
    virtual int32_t IsMiddleMarker();
    virtual int32_t IsInnerMarker();
    virtual void GetMarkers(int32_t* outer, int32_t* middle, int32_t* inner);
    virtual void Refresh() { ComputeMarkers(); }
    virtual void SetAnnounceChanges(int32_t on) { announceChanges = on ? 1 : 0; }
    // 0 when this frame's markers are already known, else 1.
    virtual int32_t ComputeMarkers();
    // Whether this frame was computed; marks it computed when not.
    virtual int32_t AlreadyComputed();

    int32_t GetFrameCounter() const { return frameCounter; }

private:
    int32_t frameCounter = 0;
    int32_t computedFrame = -1;
    int32_t outer = 0;
    int32_t middle = 0;
    int32_t inner = 0;
    int32_t announceChanges = 0;
};

class CEmergencyLocator : public CDependent {
public:
    static constexpr uint32_t kSignature = 'elts';
    enum ESwitch : int32_t { kOn = 0, kArmed = 1, kReset = 2 };
    static constexpr double kFeetPerSecondSquaredPerG = 32.174;

    CEmergencyLocator();
    CEmergencyLocator& operator=(const CEmergencyLocator& other);

    int ReadTag(STag tag, CStream& stream) override;
    void WriteTags(CStream& stream) override;
    // Armed, it starts transmitting when the forward airspeed drops faster
    // than the g limit.
    void Update(double dt) override;
    CSubsystem* Clone() override;
    int ReceiveMessage(int32_t messageId, int32_t group, EventMessage* message) override;

    virtual int32_t IsTransmitting() const { return transmitting; }
    // 0 on (stops a transmission), 1 armed, 2 reset (transmits); other
    // positions do not exist.
    virtual void SetSwitch(int32_t position);
    virtual void SetTransmitting(int32_t on);

    int32_t GetSwitch() const { return switchPosition; }
    float GetGLimit() const { return gLimit; }

private:
    // A 'chan' of the value under the own unit id.
    void Publish(int32_t value, HardwareType hardware);

    int32_t switchPosition = kArmed;
    // ft/s²; files give g.
    float gLimit = static_cast<float>(kFeetPerSecondSquaredPerG);
    int32_t transmitting = 0;
    float lastForwardSpeed = 0.0f;  // ft/s
};
