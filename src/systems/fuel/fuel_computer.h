#pragma once
// The fuel subsystems that work on the aircraft's fuel as a whole: the fuel
// management computer (endurance, fuel used, the figures to a destination),
// the crossfeed selector (a rotary switch whose positions are sets of
// crossfeed valve states) and the imbalance monitor (an announcement while
// the fuel's lateral moment passes a limit).
#include <cstdint>

#include "foundation/containers/ds_list.h"
#include "systems/fuel/fuel_subsystem.h"

class CFuelManager;

class CFuelManagement : public CFuelSubsystem {
public:
    CFuelManagement();
    CFuelManagement& operator=(const CFuelManagement& other);

    // 'dist', 'ifob' and 'rsrv', limited to 0 or more, in any stream.
    int ReadTag(STag tag, CStream& stream) override;
    // Into situations, the values above 0.
    void WriteTags(CStream& stream) override;
    // Fuel used counts from here, unless the situation brought its start.
    void Connect() override;
    CSubsystem* Clone() override;
    int ReceiveMessage(int32_t id, int32_t group, EventMessage* message) override;

    // Pounds, pounds per second, seconds, feet, feet per pound.
    virtual double GetFuelRemaining() const;
    virtual double GetFuelFlow() const;
    virtual double GetEndurance() const;
    virtual double GetFuelUsed() const;
    virtual double GetFuelToDestination() const;
    virtual double GetReserveAtDestination() const;
    virtual double GetTimeToDestination() const;
    virtual double GetEconomy() const;
    virtual void SetDistance(double feet);
    virtual double GetDistance() const { return distance; }
    virtual void SetReserve(double pounds);
    virtual double GetReserve() const { return reserve; }
    virtual void SetInitialFuel(double pounds);
    virtual double GetInitialFuel() const { return initialFuel; }
    // Horizontal speed over the ground, feet per second.
    virtual double GetGroundSpeed() const;

private:
    double distance = 0.0;    // feet
    double reserve = 0.0;     // pounds
    double initialFuel = 0.0; // pounds
    // 'ifob' came from a situation: the flight's fuel used goes on.
    bool initialFuelSaved = false;
};

// One valve setting of a selector position: group 'uNum' (from 1) gets its
// crossfeed valve set to 'st8t'.
class USelectAct : public CStreamableObject {
public:
    int ReadTag(STag tag, CStream& stream) override;
    void WriteTags(CStream& stream) override;
    virtual USelectAct* Clone() const;

    int32_t unitNumber = 0;
    int32_t switchState = 0;
};

class USelectActList : public DSTypedList<USelectAct> {
public:
    USelectActList() : DSTypedList<USelectAct>(false) { }
};
using USelectActIter = DSTypedIterator<USelectAct>;

// One position of the crossfeed selector.
class USelection : public CStreamableObject {
public:
    USelection() = default;
    ~USelection() override;
    USelection(const USelection&) = delete;
    USelection& operator=(const USelection&) = delete;

    int ReadTag(STag tag, CStream& stream) override;
    void WriteTags(CStream& stream) override;
    virtual USelection* Clone() const;

    // A null action is passed over.
    virtual void AddAction(USelectAct* action);
    virtual int32_t GetStatus() const { return status; }
    virtual void Apply(CFuelManager* manager);
    // 1 when every action's valve stands as it sets it (always for a
    // position without actions); 0 without a manager.
    virtual int32_t Matches(CFuelManager* manager) const;

    STag GetTag() const { return selectionTag; }
    void SetTag(STag tag) { selectionTag = tag; }
    void SetStatus(int32_t value) { status = value; }
    int32_t GetActionCount() const { return actions ? actions->count() : 0; }

private:
    STag selectionTag;
    int32_t status = 0;
    USelectActList* actions = nullptr; // made on the first add
};

class USelectionList : public DSTypedList<USelection> {
public:
    USelectionList() : DSTypedList<USelection>(false) { }
};
using USelectionIter = DSTypedIterator<USelection>;

class CCrossfeedControl : public CFuelSubsystem {
public:
    CCrossfeedControl();
    ~CCrossfeedControl() override;
    CCrossfeedControl& operator=(const CCrossfeedControl& other);

    // 'posn': one position.
    int ReadTag(STag tag, CStream& stream) override;
    void WriteTags(CStream& stream) override;
    void Initialize() override;
    CSubsystem* Clone() override;
    int ReceiveMessage(int32_t id, int32_t group, EventMessage* message) override;

    virtual void AddPosition(USelection* position);
    virtual USelection* FindPosition(STag tag) const;
    // The first position whose valves stand as they are now, or null: the
    // selector follows valves changed elsewhere.
    virtual USelection* CurrentPosition() const;
    virtual void Select(STag tag);
    virtual STag GetCurrentTag() const;

    int32_t GetPositionCount() const { return positions ? positions->count() : 0; }
    const CAnnouncer* GetCrossfeedAnnouncer() const { return crossfeedAnnouncer; }

private:
    USelectionList* positions = nullptr; // made on the first add
    CAnnouncer* crossfeedAnnouncer = nullptr;
};

class CFuelImbalance : public CFuelSubsystem {
public:
    // Seconds of update time between two checks.
    static constexpr float kCheckInterval = 69.0f;

    CFuelImbalance();
    ~CFuelImbalance() override;
    CFuelImbalance& operator=(const CFuelImbalance& other);

    int ReadTag(STag tag, CStream& stream) override;
    void WriteTags(CStream& stream) override;
    void Initialize() override;
    void Update(double dt) override;
    CSubsystem* Clone() override;
    int ReceiveMessage(int32_t id, int32_t group, EventMessage* message) override;

    double GetMaxMoment() const { return maxMoment; }
    float GetCheckTimer() const { return checkTimer; }
    const CAnnouncer* GetImbalanceAnnouncer() const { return imbalanceAnnouncer; }

private:
    CAnnouncer* imbalanceAnnouncer = nullptr;
    double maxMoment = 0.0; // slug·ft
    float checkTimer = 0.0f;
};
