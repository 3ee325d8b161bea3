#pragma once
// The fuel model of a vehicle: the tanks (CFuel), the fuel pumps (CFuelPump),
// one engine fuel group per engine (CEngineFuel: its tanks, three pumps, the
// cutoff and crossfeed valves and the engine's demand) and the manager that
// holds the groups (CFuelManager, the vehicle's 'fman' item).
//
// Quantities and capacities are pounds; vehicle and situation streams give
// them in US gallons of 6 pounds. Flows and leaks are pounds per second,
// pump pressures whole psi, masses slugs (pounds / 32.174). Positions are
// feet from the centre of gravity, x right, y up, z forward. Every list
// index (tanks of a group, groups of the manager) counts from 1.
//
// The fuel subsystems (gauges, pump switches, valves, the engine's fuel
// source) reach the manager through the systems container's 'FUEL' answer;
// the engines set each group's flow through their fuel source, and the
// vehicle steps the manager and adds its mass every frame.
#include <cstdint>
#include <functional>

#include "foundation/containers/ds_list.h"
#include "foundation/math/vector.h"
#include "foundation/streams/streamable_object.h"
#include "foundation/text/vrk_str.h"

class CStream;
class CVehicle;

// Streams and gauges give fuel in US gallons of 6 pounds.
inline constexpr double kFuelPoundsPerGallon = 6.0;

// One pump: on or off, and the pressure it gives when on.
class CFuelPump : public CStreamableObject {
public:
    // 'pres' (psi) and the presence 'st8t' (on). A situation's object
    // starts off: it writes the pump only with its items that are on.
    int ReadTag(STag tag, CStream& stream) override;
    // Vehicle streams: 'pres'; situation streams: 'st8t'.
    void WriteTags(CStream& stream) override;
    virtual CFuelPump* Clone() const;
    virtual int32_t IsOn() const { return on; }
    virtual void SetOn(int32_t value) { on = value; }

    int32_t GetPressure() const { return pressure; }
    void SetPressure(int32_t psi) { pressure = psi; }

private:
    int32_t on = 0;
    int32_t pressure = 0; // psi
};

// One tank.
class CFuel : public CStreamableObject {
public:
    static constexpr int kPumpSlots = 3;

    int ReadTag(STag tag, CStream& stream) override;
    void WriteTags(CStream& stream) override;
    // Every field but the transfer source (resolved again by the group) and
    // pump slot 2, which no stream carries.
    virtual CFuel* Clone() const;

    virtual int32_t HasFuel() const { return quantity > 0.0; }
    virtual int32_t IsValveOn() const { return valve; }
    virtual void SetFraction(double fraction) { quantity = fraction * capacity; }
    virtual double GetCapacity() const { return capacity; }
    virtual double GetQuantity() const { return quantity; }
    virtual double GetQuantityPounds() const { return quantity; }
    virtual int32_t IsValveOpen() const { return valve; }
    virtual SVector GetPosition() const { return position; }
    // quantity / capacity; 0 for a tank without capacity.
    virtual double GetFraction() const;
    // Slots outside 0 to 2: off.
    virtual int32_t IsPumpOn(int slot) const;
    virtual double GetPressure() const { return pressure; }
    virtual void SetLeakRate(double poundsPerSecond) { leakRate = poundsPerSecond; }
    // No upper limit: a tank may hold more than its capacity.
    virtual void AddQuantity(double pounds) { quantity += pounds; }
    // Draws rate (and the leak) for dt seconds: 1 when it fed, 0 when it
    // could not (inactive, valve closed, empty), -1 when it ran dry in this
    // step (the quantity is then 0). With fuel not finite, 1 at once.
    virtual int Consume(double rate, double dt);
    virtual void SetValve(int32_t on) { valve = on; }
    // Slots outside 0 to 2 are passed over.
    virtual void SetPump(int slot, int32_t on);
    // The highest pressure of the pumps that are on, 0 while the valve is
    // closed or the tank empty; kept and returned.
    virtual int32_t UpdatePressure();

    CFuelPump& GetPump(int slot) { return pumps[slot]; }
    const CFuelPump& GetPump(int slot) const { return pumps[slot]; }
    double GetLeakRate() const { return leakRate; }
    void SetCapacity(double pounds) { capacity = pounds; }
    void SetQuantity(double pounds) { quantity = pounds; }
    void SetPosition(const SVector& feet) { position = feet; }
    int32_t GetGroup() const { return group; }
    void SetGroup(int32_t number) { group = number; }
    int32_t GetPriority() const { return priority; }
    void SetPriority(int32_t number) { priority = number; }
    int32_t IsActive() const { return active; }
    void SetActive(int32_t on) { active = on; }
    int32_t GetFillOrder() const { return fillOrder; }
    void SetFillOrder(int32_t order) { fillOrder = order; }
    CFuel* GetTransferSource() const { return transferSource; }
    void SetTransferSource(CFuel* tank) { transferSource = tank; }
    int32_t IsTransferValveOn() const { return transferValve; }
    int32_t GetTransferIndex() const { return transferIndex; }
    const VRKStr& GetImageFile() const { return imageFile; }

private:
    double capacity = 0.0; // pounds
    double quantity = 0.0; // pounds
    int32_t valve = 0;
    CFuelPump pumps[kPumpSlots];
    int32_t pressure = 0; // psi
    double leakRate = 0.0; // pounds per second
    SVector position;
    int32_t group = 0;
    int32_t priority = 0;
    int32_t active = 0;
    int32_t fillOrder = 1;
    CFuel* transferSource = nullptr; // not owned
    int32_t transferValve = 0;
    int32_t transferIndex = 0; // 1-based, within the same engine fuel group
    // Kept for a fuel display; nothing here opens the file.
    VRKStr imageFile;
    int32_t imageLocation[2] = {0, 0};
    int32_t sliderLocation[3] = {0, 0, 0};
};

class CFuelList : public DSTypedList<CFuel> {
public:
    CFuelList() : DSTypedList<CFuel>(false) { }
};
using CFuelIter = DSTypedIterator<CFuel>;

// The fuel system of one engine.
class CEngineFuel : public CStreamableObject {
public:
    // Pump slots of the group.
    static constexpr int kEngineDrivenPump = 0;
    static constexpr int kPumpSlots = 3;

    explicit CEngineFuel(CVehicle* owner = nullptr);
    ~CEngineFuel() override;
    CEngineFuel(const CEngineFuel&) = delete;
    CEngineFuel& operator=(const CEngineFuel&) = delete;

    int ReadTag(STag tag, CStream& stream) override;
    void WriteTags(CStream& stream) override;
    // Resolves the tanks' transfer sources.
    int EndRead() override;
    // Clones of the tanks; the crossfeed partner is left for the manager.
    virtual CEngineFuel* Clone() const;

    // Appends; a null tank is refused.
    virtual void AddTank(CFuel* tank);
    // ResolveTransfers, then Reset.
    virtual void Initialize();
    // Whether fuel reaches the engine: cutoff on, a tank feeding and
    // pressure, of this group or of an open crossfeed's partner.
    virtual int32_t HasFuelSupply();
    virtual void DropFeedingTank();
    // Draws the flow for dt seconds from the feeding tanks.
    virtual int Consume(double dt);
    virtual void SetPump(int slot, int32_t on);
    virtual void SetCutoff(int32_t on);
    // Ignored while a prime flow overrides it.
    virtual void SetFuelFlow(double poundsPerSecond);
    virtual int32_t IsPumpOn(int slot) const;
    virtual int32_t IsCutoffOn() const { return cutoff; }
    virtual double GetAverageFraction() const { return averageFraction; }
    virtual double GetAverageQuantity() const { return averageQuantity; }
    virtual double GetFuelFlow() const { return fuelFlow; }
    virtual double GetPressure();
    virtual void SetPrimeFlow(double poundsPerSecond);
    virtual double GetCapacity() const;
    virtual double GetQuantity() const;
    // Tank numbers outside 1 to the count are passed over.
    virtual void SetTankValve(int n, int32_t on);
    virtual void SetTankPump(int n, int slot, int32_t on);
    virtual double GetMass() const;
    virtual void AddMassProperties(double& mass, SVector& moment, SVector& inertia) const;
    virtual void SetOwner(CVehicle* vehicle) { owner = vehicle; }
    virtual CFuelIter GetTankIterator() const { return CFuelIter(tanks); }
    // Hands feeding on along the tank's priority chain: 1 when a tank with
    // fuel took over.
    virtual int SwitchToNextTank(CFuel* tank);
    virtual void UpdateActiveTanks();
    virtual void UpdatePressure();
    virtual void UpdateAverages();
    virtual void ResolveTransfers();
    // Priority 0 tanks feed; then the evaluations.
    virtual void Reset();

    // Tank n (from 1), or null.
    CFuel* GetTank(int n) const;
    int32_t GetTankCount() const { return tanks ? tanks->count() : 0; }
    CFuelPump& GetPump(int slot) { return pumps[slot]; }
    int32_t GetFeedingCount() const { return feedingCount; }
    int32_t IsPrimeOverride() const { return primeOverride; }
    CEngineFuel* GetCrossfeedPartner() const { return crossfeedPartner; }
    void SetCrossfeedPartner(CEngineFuel* partner) { crossfeedPartner = partner; }
    int32_t IsCrossfeedValveOn() const { return crossfeedValve; }
    void SetCrossfeedValve(int32_t open);
    int32_t GetCrossfeedNumber() const { return crossfeedNumber; }
    void SetCrossfeedNumber(int32_t number) { crossfeedNumber = number; }
    CVehicle* GetOwner() const { return owner; }
    // The crossfeed moves demands between groups whatever a prime holds:
    // the demand this group's tanks meet in the next `Consume`, its own
    // engine's flow unless it was handed over, plus what partners handed it.
    // The engine's flow itself (what its gauge shows) stays.
    double GetDrainFlow() const { return (flowHandedOver ? 0.0 : fuelFlow) + crossfedFlow; }
    void TakeOverFlow(double poundsPerSecond) { crossfedFlow += poundsPerSecond; }
    void HandOverFlow()
    {
        flowHandedOver = 1;
        crossfedFlow = 0.0;
    }
    // The pressure of the last evaluation, psi.
    int32_t GetLastPressure() const { return pressure; }
    // Whether this group could feed its engine from its own tanks, by the
    // last evaluation.
    bool CanFeedItself() const { return cutoff && feedingCount > 0 && pressure > 0; }

private:
    // What `Consume` and `UpdateAverages` share: the sums over the counted
    // tanks, divided by their number when there are two or more.
    void AverageOver(int32_t count);
    // SwitchToNextTank, answering the tank it switched on (or null).
    CFuel* SwitchedOnFrom(CFuel* tank);
    // Whether the tank lies after list position `position`.
    bool ComesAfter(const CFuel* tank, int32_t position) const;
    // The tank that this group's situation object refers to by index.
    void ReadSituationTank(CStream& stream);

    CFuelList* tanks = nullptr;
    int32_t feedingCount = 0;
    int32_t tanksDirty = 1;
    int32_t pressureDirty = 1;
    CVehicle* owner = nullptr; // not owned
    int32_t cutoff = 0;
    CFuelPump pumps[kPumpSlots];
    double fuelFlow = 0.0; // pounds per second, what the engine burns
    // This step's crossfeed, cleared by `Consume`: partners' demands taken
    // over (pounds per second) and whether the own demand went to a partner.
    double crossfedFlow = 0.0;
    int32_t flowHandedOver = 0;
    double averageFraction = 0.0;
    double averageQuantity = 0.0; // pounds
    int32_t pressure = 0;         // psi
    CEngineFuel* crossfeedPartner = nullptr; // not owned
    int32_t crossfeedValve = 0;
    int32_t crossfeedNumber = 0; // 1-based group of the manager
    int32_t primeOverride = 0;
};

class CEngineFuelList : public DSTypedList<CEngineFuel> {
public:
    CEngineFuelList() : DSTypedList<CEngineFuel>(false) { }
};
using CEngineFuelIter = DSTypedIterator<CEngineFuel>;

class CFuelManager : public CStreamableObject {
public:
    explicit CFuelManager(CVehicle* owner = nullptr);
    ~CFuelManager() override;
    CFuelManager(const CFuelManager&) = delete;
    CFuelManager& operator=(const CFuelManager&) = delete;

    int ReadTag(STag tag, CStream& stream) override;
    void WriteTags(CStream& stream) override;
    // Resolves the crossfeed partners.
    int EndRead() override;
    virtual CFuelManager* Clone() const;

    // Appends; a null group is refused.
    virtual void AddEngineFuel(CEngineFuel* group);
    virtual int32_t IsEmpty() const { return GetGroupCount() == 0; }
    virtual void Initialize();
    // Crossfeeds move demands, then every group draws its flow.
    virtual int Update(double dt);
    virtual double GetMass() const;
    virtual void GetMassProperties(double& mass, SVector& moment, SVector& inertia) const;
    virtual void SetOwner(CVehicle* vehicle);
    virtual void SetTotalGallons(double gallons);
    virtual void SetTotalPounds(double pounds);
    virtual double GetCapacityPounds() const { return GetTotalCapacityPounds(); }
    virtual double GetQuantityPounds() const { return GetTotalQuantityPounds(); }
    virtual double GetCapacityGallons() const;
    virtual double GetQuantityGallons() const;
    virtual double GetFuelFlow() const;
    // Group numbers outside 1 to the count are passed over (0 for the getter).
    virtual void SetCrossfeedValve(int n, int32_t open);
    virtual int32_t GetCrossfeedValve(int n) const;
    virtual CEngineFuelIter GetEngineFuelIterator() const { return CEngineFuelIter(groups); }
    virtual void FillInSteps();
    // Fills the tanks by fill order with the pounds given: 1 when they
    // fitted, 0 when they did not (every tank is then full).
    virtual int Fill(double pounds);
    virtual double GetOrderCapacity(int32_t order) const;
    virtual void SetOrderFraction(int32_t order, double fraction);
    virtual void EmptyAll();
    virtual double GetTotalCapacityPounds() const;
    virtual double GetTotalQuantityPounds() const;
    virtual void ResolveCrossfeeds();
    virtual void ResetAll();

    // Group n (from 1), or null.
    CEngineFuel* GetEngineFuel(int n) const;
    int32_t GetGroupCount() const { return groups ? groups->count() : 0; }
    CVehicle* GetOwner() const { return owner; }

private:
    void ReadSituationGroup(CStream& stream);
    // Every tank of every group, in list order.
    void ForEachTank(const std::function<void(CFuel&)>& visit) const;

    CEngineFuelList* groups = nullptr;
    CVehicle* owner = nullptr; // not owned
};
