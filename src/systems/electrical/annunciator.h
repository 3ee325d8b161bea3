#pragma once
// Warning and caution indications of the panel. A CAnnunciator listens to
// one announcement of another subsystem (a battery's 'lowB', a voltmeter's
// 'LowV', any dependent's 'st8t' or 'actv') and takes the announced value as
// its own state. A CAnnunciatorLight is the lamp: while its wires are
// satisfied it lights steadily, after a delay, or blinking for a while
// before it turns steady.
#include <cstdint>

#include "systems/network/announcer.h"
#include "systems/network/dependent.h"

class CSystems;

class CAnnunciator : public CDependent {
public:
    static constexpr uint32_t kSignature = 'annr';

    CAnnunciator();

    int ReadTag(STag tag, CStream& stream) override;
    void WriteTags(CStream& stream) override;
    void Connect() override;
    void OnAnnouncement(CAnnouncer* announcer) override;
    CSubsystem* Clone() override;
    // A 'getd' to it is answered with its circuit state, whatever the datum.
    int ReceiveMessage(int32_t id, int32_t group, EventMessage* message) override;

    CSystems* GetStatus() const { return status; }
    const CAnnouncer& GetPattern() const { return pattern; }

private:
    CSystems* status = nullptr;
    // The id and message of the announcement to listen to.
    CAnnouncer pattern;
};

class CAnnunciatorLight : public CDependent {
public:
    static constexpr uint32_t kSignature = 'anlt';

    CAnnunciatorLight();

    int ReadTag(STag tag, CStream& stream) override;
    void WriteTags(CStream& stream) override;
    void Update(double dt) override;
    CSubsystem* Clone() override;
    virtual void SetLit(int32_t lit);

    double GetOnDelay() const { return onDelay; }
    double GetOffDelay() const { return offDelay; }
    double GetBlinkPeriod() const { return blinkPeriod; }
    double GetBlinkRate() const { return blinkRate; }
    double GetTimer() const { return timer; }

private:
    double onDelay = 0.0;     // s
    double offDelay = 0.0;    // s; kept, not used by the update
    double blinkPeriod = 0.0; // s of blinking before the lamp turns steady
    double blinkRate = 0.0;   // s; on for twice this, off for twice this
    double timer = 0.0;       // s
};
