#pragma once
// Selectors over lists of other subsystems, each member named by a stored
// message. A CSubsystemSet keeps an index that is set, stepped and read
// through messages and published as a change. A CSwitchSet drives its
// members like a multi-position switch (the selected member on, the others
// off, or all together); a CIndicatorSet shows the value of the selected
// member, like a meter with a source selector.
#include <cstdint>

#include "systems/network/dependent.h"

class CSubsystemSet : public CDependent {
public:
    ~CSubsystemSet() override;

    virtual void AddMessage(EventMessage* message);
    // The external index (0-based when zero-based), clamped to the members.
    virtual void SetIndex(int32_t external);
    virtual void Next();
    virtual void Previous();
    virtual void Toggle();
    virtual int32_t GetIndex() const;
    virtual int32_t GetCount() const;
    void SetState(int32_t state) override { SetIndex(state); }
    void ToggleState() override { Toggle(); }

    int ReadTag(STag tag, CStream& stream) override;
    void WriteTags(CStream& stream) override;
    void Connect() override;
    void Update(double dt) override;
    // Not meant to be cloned: reported, then copied.
    CSubsystem* Clone() override;
    int ReceiveMessage(int32_t id, int32_t group, EventMessage* message) override;

    int32_t GetInternalIndex() const { return index; }
    int32_t IsZeroBased() const { return zeroBased; }
    int32_t GetDefaultIndex() const { return defaultIndex; }
    int32_t GetPendingIndex() const { return pendingIndex; }
    int32_t GetCountdown() const { return countdown; }
    const EventMessage* GetMessage(int32_t position) const;

protected:
    explicit CSubsystemSet(STag signature);
    void CopySetInto(CSubsystemSet& copy) const;
    // The index as a 'chan' from the set's own address.
    void PublishIndex();
    // Whether the message is addressed to this set.
    bool IsAddressed(int32_t group, const EventMessage& message) const;

    EventMessageList* emList = nullptr;
    int32_t index = 0; // 1-based; 0 selects nothing
    int32_t zeroBased = 0;
    int32_t pendingIndex = 0;
    int32_t countdown = 0;
    int32_t defaultIndex = 0;
    // A saved position was read since the set last connected.
    bool savedIndexRead = false;
};

class CSwitchSet : public CSubsystemSet {
public:
    static constexpr uint32_t kSignature = 'swst';

    CSwitchSet();

    void SetIndex(int32_t external) override;
    int ReadTag(STag tag, CStream& stream) override;
    void WriteTags(CStream& stream) override;
    CSubsystem* Clone() override;

    int32_t IsSynchronized() const { return sync; }
    int32_t GetOnValue() const { return onValue; }
    int32_t GetOffValue() const { return offValue; }

private:
    int32_t sync = 0;
    int32_t onValue = 1;
    int32_t offValue = 0;
};

class CIndicatorSet : public CSubsystemSet {
public:
    static constexpr uint32_t kSignature = 'inds';

    CIndicatorSet();

    // The selected member's value; 0 without one or without an answer.
    virtual double GetSelectedValue();
    virtual double GetScaledValue() { return GetSelectedValue() * scale; }
    virtual double GetScaledIndication() const { return scale * indication; }
    virtual float GetScale() const { return scale; }
    virtual void SetScale(float value) { scale = value; }

    int ReadTag(STag tag, CStream& stream) override;
    void WriteTags(CStream& stream) override;
    void Update(double dt) override;
    CSubsystem* Clone() override;
    int ReceiveMessage(int32_t id, int32_t group, EventMessage* message) override;

private:
    float scale = 1.0f;
};
