#pragma once
// The switching elements of the electrical network. CContactor is a relay:
// it polls other subsystems through up to three stored messages and closes
// or opens, after its delays, when a polled value rises. CFlasher toggles
// its own state at a fixed interval while its wires are satisfied, so that
// everything wired to it blinks.
#include <cstdint>

#include "systems/network/dependent.h"

class CContactor : public CDependent {
public:
    static constexpr uint32_t kSignature = 'cntr';
    // Pending actions.
    enum EAction : int32_t { kNone = 0, kClose = 1, kOpen = 2 };

    CContactor();
    ~CContactor() override;

    int ReadTag(STag tag, CStream& stream) override;
    void WriteTags(CStream& stream) override;
    void Connect() override;
    void Update(double dt) override;
    // Starts the delay toward the state; the state itself changes in Update.
    void SetState(int32_t state) override;
    CSubsystem* Clone() override;

    const EventMessage* GetCloser() const { return msgClose; }
    const EventMessage* GetOpener() const { return msgOpen; }
    const EventMessage* GetReseter() const { return msgReset; }
    double GetOpeningDelay() const { return openingDelay; }
    double GetClosingDelay() const { return closingDelay; }
    double GetDelayTimer() const { return delayTimer; }
    int32_t GetPendingAction() const { return pendingAction; }

private:
    // Sends a poll again; true with the int it was answered with.
    static bool Poll(EventMessage* message, int32_t& value);

    EventMessage* msgClose = nullptr;
    EventMessage* msgOpen = nullptr;
    EventMessage* msgReset = nullptr;
    double delayTimer = 0.0;   // s
    double openingDelay = 0.0; // s
    double closingDelay = 0.0; // s
    int32_t pendingAction = kNone;
    int32_t lastCloser = 0;
    int32_t lastOpener = 0;
};

class CFlasher : public CDependent {
public:
    static constexpr uint32_t kSignature = 'flsh';

    CFlasher();

    int ReadTag(STag tag, CStream& stream) override;
    void WriteTags(CStream& stream) override;
    void Update(double dt) override;
    CSubsystem* Clone() override;

    double GetInterval() const { return interval; }
    double GetCountdown() const { return countdown; }

private:
    double interval = 0.0;  // s
    double countdown = 0.0; // s
};
