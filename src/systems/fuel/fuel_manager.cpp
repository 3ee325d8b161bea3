// The fuel model: consumption, pressure, the priority chains of the tanks,
// crossfeeds, filling and the fuel's mass.
#include "systems/fuel/fuel_manager.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <new>
#include <set>
#include <vector>

#include "foundation/errors/vrk_exception.h"
#include "foundation/math/gravity.h"
#include "platform/assertion.h"
#include "systems/fuel/fuel_lists.h"
#include "shell/startup/settings.h"

namespace {

// The mean of sums over `count` items: divided only from two items on, by
// the count as a 32-bit float, as the gauges have always shown it.
double meanOf(double sum, int32_t count)
{
    // A count of 0 or 1 returns the sum unchanged, which also keeps 0 from becoming a divisor. A
    // sum of 1.5 over two items gives 0.75.
    if (count < 2) return sum;
    return sum * (1.0 / static_cast<double>(static_cast<float>(count)));
}

} // namespace

// ---------------------------------------------------------------- CFuelPump

CFuelPump* CFuelPump::Clone() const { return new CFuelPump(*this); }

// ---------------------------------------------------------------- CFuel

double CFuel::GetFraction() const
{
    // A tank without capacity holds no fraction of anything.
    return capacity > 0.0 ? quantity / capacity : 0.0;
}

int32_t CFuel::IsPumpOn(int slot) const
{
    // A slot outside the array counts as a pump that is off, and SetPump ignores it, so callers
    // may pass unchecked slot numbers.
    if (slot < 0 || slot >= kPumpSlots) return 0;
    return pumps[slot].IsOn();
}

void CFuel::SetPump(int slot, int32_t on)
{
    if (slot < 0 || slot >= kPumpSlots) return;
    pumps[slot].SetOn(on);
}

int CFuel::Consume(double rate, double dt)
{
    // With finiteFuel at 0 nothing is drawn, and the tank reports that it fed even if it is
    // inactive or its valve is closed.
    if (finiteFuel == 0) return 1;
    if (!active || !valve) return 0;
    if (quantity <= 0.0) return 0;
    // The leak comes on top of the engine's share, but only here, so a closed or inactive tank
    // does not leak.
    quantity -= (rate + leakRate) * dt;
    if (quantity >= 0.0) return 1;
    quantity = 0.0;
    return -1;
}

int32_t CFuel::UpdatePressure()
{
    pressure = 0;
    if (valve && HasFuel()) {
        for (const CFuelPump& pump : pumps) {
            // Pumps do not add up; the strongest running one sets the pressure. Two at 20 and 28
            // give 28, and a closed valve or an empty tank gives 0.
            if (pump.IsOn()) pressure = std::max(pressure, pump.GetPressure());
        }
    }
    return pressure;
}

// Fields are copied one by one, so a new one must be added here. The transfer source pointer is
// left out because it would point at a tank of the original; CEngineFuel::Clone finds it again
// from the copied index.
CFuel* CFuel::Clone() const
{
    auto* copy = new CFuel;
    copy->capacity = capacity;
    copy->quantity = quantity;
    copy->valve = valve;
    // Slot 2 has no stream form: it starts anew.
    copy->pumps[0] = pumps[0];
    copy->pumps[1] = pumps[1];
    copy->pressure = pressure;
    copy->leakRate = leakRate;
    copy->position = position;
    copy->group = group;
    copy->priority = priority;
    copy->active = active;
    copy->fillOrder = fillOrder;
    copy->transferValve = transferValve;
    copy->transferIndex = transferIndex;
    copy->imageFile = imageFile;
    std::copy(std::begin(imageLocation), std::end(imageLocation), copy->imageLocation);
    std::copy(std::begin(sliderLocation), std::end(sliderLocation), copy->sliderLocation);
    return copy;
}

// ---------------------------------------------------------------- CEngineFuel

CEngineFuel::CEngineFuel(CVehicle* vehicle)
    : tanks(new CFuelList)
    , owner(vehicle)
{
}

CEngineFuel::~CEngineFuel() { delete tanks; }

// Copies the group's state and then its tanks in list order, which keeps the 1-based tank numbers
// valid. The crossfeed partner is not set here, since it is another group; CFuelManager::Clone
// resolves it once all groups exist.
CEngineFuel* CEngineFuel::Clone() const
{
    auto* copy = new CEngineFuel(owner);
    copy->feedingCount = feedingCount;
    copy->tanksDirty = tanksDirty;
    copy->pressureDirty = pressureDirty;
    copy->cutoff = cutoff;
    for (int slot = 0; slot < kPumpSlots; ++slot) copy->pumps[slot] = pumps[slot];
    copy->fuelFlow = fuelFlow;
    copy->crossfedFlow = crossfedFlow;
    copy->flowHandedOver = flowHandedOver;
    copy->averageFraction = averageFraction;
    copy->averageQuantity = averageQuantity;
    copy->pressure = pressure;
    copy->crossfeedValve = crossfeedValve;
    copy->crossfeedNumber = crossfeedNumber;
    copy->primeOverride = primeOverride;
    CFuelIter walk(tanks);
    while (!walk.isDone()) {
        if (const CFuel* tank = walk.next()) copy->AddTank(tank->Clone());
    }
    // This has to follow the loop: a tank may name a transfer source further down the list.
    copy->ResolveTransfers();
    return copy;
}

void CEngineFuel::AddTank(CFuel* tank) { fuel_lists::appendOwned(tanks, tank, "fuelList"); }

// A number outside the list gives null, so a transfer index of 0 means no source.
CFuel* CEngineFuel::GetTank(int n) const { return fuel_lists::elementAt(tanks, n); }

void CEngineFuel::Initialize()
{
    ResolveTransfers();
    Reset();
}

void CEngineFuel::ResolveTransfers()
{
    CFuelIter walk(tanks);
    while (!walk.isDone()) {
        if (CFuel* tank = walk.next()) tank->SetTransferSource(GetTank(tank->GetTransferIndex()));
    }
}

// Goes back to the start of each priority chain and evaluates everything anew. The order matters:
// pressures and averages come last because the averages count only tanks that are active after the
// empty ones have passed their turn on.
void CEngineFuel::Reset()
{
    CFuelIter walk(tanks);
    while (!walk.isDone()) {
        // Only tanks of priority 0 start active. If such a tank is empty and the one of priority 1
        // holds fuel, UpdateActiveTanks hands over to the latter straight away.
        if (CFuel* tank = walk.next()) tank->SetActive(tank->GetPriority() == 0);
    }
    UpdateActiveTanks();
    UpdatePressure();
    UpdateAverages();
}

// Looks for the next tank with fuel in the same tank group and returns 1 if it switched one on. If
// the chain ends first it returns 0 and changes nothing. Priorities must run without gaps: after
// 0, a tank of priority 2 is not found if there is no 1.
int CEngineFuel::SwitchToNextTank(CFuel* tank)
{
    // The chain is searched step by step: an empty tank passes the search on
    // to its own next priority, and the tank that ran dry stays as it is.
    CFuel* from = tank;
    while (from) {
        // The wider type keeps the sum from overflowing at the largest priority. As the wanted
        // number rises by one each round, the search must end.
        const int64_t wanted = static_cast<int64_t>(from->GetPriority()) + 1;
        CFuel* next = nullptr;
        CFuelIter walk(tanks);
        while (!walk.isDone() && !next) {
            CFuel* candidate = walk.next();
            // If two tanks share a group and priority, the first in the list is taken and the
            // other is never looked at.
            if (candidate && candidate->GetGroup() == from->GetGroup() && candidate->GetPriority() == wanted)
                next = candidate;
        }
        if (!next) return 0;
        if (next->HasFuel()) {
            from->SetActive(0);
            next->SetActive(1);
            return 1;
        }
        from = next;
    }
    return 0;
}

// Passes empty active tanks' turns on, then counts the tanks that can feed. Consume divides the
// flow by this count.
void CEngineFuel::UpdateActiveTanks()
{
    feedingCount = 0;
    CFuelIter walk(tanks);
    while (!walk.isDone()) {
        CFuel* tank = walk.next();
        if (tank && tank->IsActive() && !tank->HasFuel()) SwitchToNextTank(tank);
    }
    // Counting needs its own walk, because a switch in the first one may activate a tank that the
    // walk has already passed.
    CFuelIter count(tanks);
    while (!count.isDone()) {
        const CFuel* tank = count.next();
        if (tank && tank->IsActive() && tank->HasFuel() && tank->IsValveOn()) ++feedingCount;
    }
    tanksDirty = 0;
}

void CEngineFuel::UpdatePressure()
{
    int32_t highest = 0;
    CFuelIter walk(tanks);
    while (!walk.isDone()) {
        // Each tank is asked even when the highest value is already found, since the call also
        // renews the pressure stored in the tank.
        if (CFuel* tank = walk.next()) highest = std::max(highest, tank->UpdatePressure());
    }
    // The group's own pumps press whether or not there is fuel.
    for (const CFuelPump& pump : pumps) {
        if (pump.IsOn()) highest = std::max(highest, pump.GetPressure());
    }
    pressure = highest;
    pressureDirty = 0;
}

// Averages over active tanks, empty ones included. The mean of fractions is not weighted by size:
// 100 of 200 pounds and 30 of 40 give 0.5 and 0.75, so 0.625, with an average quantity of 65.
void CEngineFuel::UpdateAverages()
{
    double fraction = 0.0;
    double quantity = 0.0;
    int32_t count = 0;
    CFuelIter walk(tanks);
    while (!walk.isDone()) {
        const CFuel* tank = walk.next();
        if (!tank || !tank->IsActive()) continue;
        fraction += tank->GetFraction();
        quantity += tank->GetQuantity();
        ++count;
    }
    averageFraction = fraction;
    averageQuantity = quantity;
    AverageOver(count);
}

// Turns the sums held in the two fields into means in place, so it must run just once for each set
// of sums.
void CEngineFuel::AverageOver(int32_t count)
{
    averageFraction = meanOf(averageFraction, count);
    averageQuantity = meanOf(averageQuantity, count);
}

// SwitchToNextTank reports only success, so the tank it switched on is found by comparing: it was
// inactive before and is active afterwards. Null means there was no successor, or that it was
// active already and so is counted on its own turn.
CFuel* CEngineFuel::SwitchedOnFrom(CFuel* tank)
{
    std::vector<CFuel*> inactive;
    CFuelIter before(tanks);
    while (!before.isDone()) {
        CFuel* other = before.next();
        if (other && !other->IsActive()) inactive.push_back(other);
    }
    if (!SwitchToNextTank(tank)) return nullptr;
    for (CFuel* other : inactive) {
        if (other->IsActive()) return other;
    }
    return nullptr;
}

bool CEngineFuel::ComesAfter(const CFuel* tank, int32_t position) const
{
    // Positions count from 1. For position 2 in a list of four, tanks 3 and 4 are looked at.
    for (int32_t i = position + 1; i <= GetTankCount(); ++i) {
        if (GetTank(i) == tank) return true;
    }
    return false;
}

// Brings stale tank and pressure evaluations up to date before answering, so the setters need only
// raise the dirty flags. A partner counts as supply only while this group's crossfeed valve is
// open.
int32_t CEngineFuel::HasFuelSupply()
{
    if (tanksDirty) UpdateActiveTanks();
    if (pressureDirty) UpdatePressure();
    if (CanFeedItself()) return 1;
    const CEngineFuel* partner = crossfeedPartner;
    if (crossfeedValve && partner && partner->CanFeedItself()) return 1;
    return 0;
}

void CEngineFuel::DropFeedingTank()
{
    if (feedingCount > 0) --feedingCount;
}

// Advances the group by one step: settle the supply, split the flow over the feeding tanks, draw
// it, and rebuild the feeding count and averages on the way. Returns 0 if there is no supply.
int CEngineFuel::Consume(double dt)
{
    // The flow is read before the crossfeed fields are cleared below. They are cleared on every
    // call, even without supply, so a crossfeed arrangement lasts for one step.
    const double drain = GetDrainFlow();
    crossfedFlow = 0.0;
    flowHandedOver = 0;
    averageFraction = 0.0;
    averageQuantity = 0.0;
    if (!HasFuelSupply()) {
        // The group's gauges show what its tanks hold whether or not the
        // engine can draw on them (before start, cutoff closed, no pump).
        UpdateAverages();
        return 0;
    }
    // The count must be read after HasFuelSupply, which may have renewed it. The old count sets
    // this step's share while the loop builds the one for the next step.
    const int32_t feeding = feedingCount;
    feedingCount = 0;
    // Without a feeding tank of its own the group's supply comes through the
    // crossfeed, and none of its tanks can drain.
    const double rate = feeding > 0 ? drain / feeding : 0.0;
    int32_t counted = 0;
    const int32_t count = GetTankCount();
    for (int32_t i = 1; i <= count; ++i) {
        CFuel* tank = GetTank(i);
        if (!tank) continue;
        switch (tank->Consume(rate, dt)) {
        // If tank 3 runs dry and tank 1 takes over, the loop is already past tank 1, so it is
        // counted here. Tank 4 would still get its turn and count itself; counting it here too
        // would make two of one tank and halve the next step's share.
        case -1:
            // The tank that takes over feeds from the next step on; one
            // further down the list counts itself when its turn comes.
            if (CFuel* next = SwitchedOnFrom(tank); next && !ComesAfter(next, i)) ++feedingCount;
            UpdatePressure();
            UpdateAverages();
            break;
        case 1:
            ++feedingCount;
            // A tank with unlimited fuel reports 1 even when inactive, and the averages are meant
            // for active tanks only.
            if (tank->IsActive()) {
                averageFraction += tank->GetFraction();
                averageQuantity += tank->GetQuantity();
                ++counted;
            }
            break;
        default:
            break;
        }
    }
    AverageOver(counted);
    return 1;
}

// Only the pressure depends on the group's pumps, so the tanks need no new evaluation. The work
// itself waits for the next GetPressure or HasFuelSupply.
void CEngineFuel::SetPump(int slot, int32_t on)
{
    if (slot < 0 || slot >= kPumpSlots) return;
    pumps[slot].SetOn(on);
    pressureDirty = 1;
}

int32_t CEngineFuel::IsPumpOn(int slot) const
{
    if (slot < 0 || slot >= kPumpSlots) return 0;
    return pumps[slot].IsOn();
}

void CEngineFuel::SetCutoff(int32_t on)
{
    cutoff = on;
    tanksDirty = 1;
}

// The open valve takes effect in two places: as a source of supply in HasFuelSupply, and in
// CFuelManager::Update, which moves the flow to the partner.
void CEngineFuel::SetCrossfeedValve(int32_t open)
{
    crossfeedValve = open;
    tanksDirty = 1;
}

// While priming is in force, the engine's own demand is ignored and the prime flow stands.
void CEngineFuel::SetFuelFlow(double poundsPerSecond)
{
    if (primeOverride) return;
    fuelFlow = poundsPerSecond;
}

// Priming needs pressure, the engine-driven pump off and a flow above 0. If one of these fails,
// the override ends, but fuelFlow keeps its last value until SetFuelFlow is next called.
void CEngineFuel::SetPrimeFlow(double poundsPerSecond)
{
    if (GetPressure() > 0.0 && !pumps[kEngineDrivenPump].IsOn() && poundsPerSecond > 0.0) {
        primeOverride = 1;
        fuelFlow = poundsPerSecond;
        return;
    }
    primeOverride = 0;
}

double CEngineFuel::GetPressure()
{
    if (pressureDirty) UpdatePressure();
    return pressure;
}

double CEngineFuel::GetCapacity() const
{
    double sum = 0.0;
    CFuelIter walk(tanks);
    while (!walk.isDone()) {
        if (const CFuel* tank = walk.next()) sum += tank->GetCapacity();
    }
    return sum;
}

// Counts every tank, active or not, unlike averageQuantity.
double CEngineFuel::GetQuantity() const
{
    double sum = 0.0;
    CFuelIter walk(tanks);
    while (!walk.isDone()) {
        if (const CFuel* tank = walk.next()) sum += tank->GetQuantity();
    }
    return sum;
}

void CEngineFuel::SetTankValve(int n, int32_t on)
{
    // A number without a tank is ignored, and no evaluation is marked stale.
    CFuel* tank = GetTank(n);
    if (!tank) return;
    tank->SetValve(on);
    tanksDirty = 1;
    // A tank presses only while its valve is open: a valve opened again
    // must give its pressure back.
    pressureDirty = 1;
}

void CEngineFuel::SetTankPump(int n, int slot, int32_t on)
{
    CFuel* tank = GetTank(n);
    if (!tank) return;
    tank->SetPump(slot, on);
    pressureDirty = 1;
}

// Quantities are weights in pounds; dividing by gravity turns them into mass.
double CEngineFuel::GetMass() const { return GetQuantity() / kGravity; }

// Adds to the caller's totals without clearing them, so the groups can be summed one after
// another. Each tank counts as a point mass at its position.
void CEngineFuel::AddMassProperties(double& mass, SVector& moment, SVector& inertia) const
{
    CFuelIter walk(tanks);
    while (!walk.isDone()) {
        const CFuel* tank = walk.next();
        if (!tank) continue;
        const double m = tank->GetQuantity() / kGravity;
        const SVector position = tank->GetPosition();
        mass += m;
        // Moment is position times mass, so tanks on opposite sides cancel: 2 units of mass at -3
        // and 1 at 6 give 0.
        moment += position * m;
        inertia += PointMassInertia(position, m);
    }
}

// ---------------------------------------------------------------- CFuelManager

CFuelManager::CFuelManager(CVehicle* vehicle)
    : groups(new CEngineFuelList)
    , owner(vehicle)
{
}

CFuelManager::~CFuelManager() { delete groups; }

CFuelManager* CFuelManager::Clone() const
{
    auto* copy = new CFuelManager(owner);
    CEngineFuelIter walk(groups);
    while (!walk.isDone()) {
        if (const CEngineFuel* group = walk.next()) copy->AddEngineFuel(group->Clone());
    }
    // Partners are looked up by number only after all groups have been added, since the first
    // group may name the second. The lookup in the copy's own list keeps it from pointing at
    // groups of the original.
    copy->ResolveCrossfeeds();
    return copy;
}

void CFuelManager::AddEngineFuel(CEngineFuel* group) { fuel_lists::appendOwned(groups, group, "efList"); }

CEngineFuel* CFuelManager::GetEngineFuel(int n) const { return fuel_lists::elementAt(groups, n); }

// Each group settles its own tanks first; the links between groups follow.
void CFuelManager::Initialize()
{
    CEngineFuelIter walk(groups);
    while (!walk.isDone()) {
        if (CEngineFuel* group = walk.next()) group->Initialize();
    }
    ResolveCrossfeeds();
}

void CFuelManager::ResolveCrossfeeds()
{
    CEngineFuelIter walk(groups);
    while (!walk.isDone()) {
        // A crossfeed number outside the list leaves the group with a null partner, which Update
        // passes over.
        if (CEngineFuel* group = walk.next()) group->SetCrossfeedPartner(GetEngineFuel(group->GetCrossfeedNumber()));
    }
}

void CFuelManager::ResetAll()
{
    CEngineFuelIter walk(groups);
    while (!walk.isDone()) {
        if (CEngineFuel* group = walk.next()) group->Reset();
    }
}

// Runs in two passes. The first decides which groups hand their flow to a partner, and the second
// lets every group consume. They cannot be merged: a partner earlier in the list would have
// consumed before it was given the extra flow, and Consume clears the crossfeed fields.
int CFuelManager::Update(double dt)
{
    // Crossfeeds first, on the evaluations as they stand.
    CEngineFuelIter feeds(groups);
    while (!feeds.isDone()) {
        CEngineFuel* group = feeds.next();
        if (!group || !group->IsCrossfeedValveOn()) continue;
        CEngineFuel* partner = group->GetCrossfeedPartner();
        // A group that names itself would hand its demand to itself and lose it.
        if (!partner || partner == group) continue;
        // A partner with higher pressure takes the flow over. With group 1 at 0 and group 2 at 28,
        // an open valve on group 1 puts its flow on group 2. The strict comparison keeps two
        // groups that name each other from both handing over on pressure alone.
        const bool higher = partner->GetLastPressure() > group->GetLastPressure();
        // At equal or lower pressure the partner still steps in when this group cannot feed
        // itself, provided its cutoff is on, a tank of its own is feeding and it has a pressure of
        // at least 1.
        const bool needed = !group->CanFeedItself() && partner->IsCutoffOn() && partner->GetFeedingCount() >= 1 &&
            partner->GetLastPressure() >= 1;
        if (!higher && !needed) continue;
        partner->TakeOverFlow(group->GetDrainFlow());
        group->HandOverFlow();
    }
    CEngineFuelIter walk(groups);
    while (!walk.isDone()) {
        if (CEngineFuel* group = walk.next()) group->Consume(dt);
    }
    return 1;
}

double CFuelManager::GetMass() const
{
    double sum = 0.0;
    CEngineFuelIter walk(groups);
    while (!walk.isDone()) {
        if (const CEngineFuel* group = walk.next()) sum += group->GetMass();
    }
    return sum;
}

void CFuelManager::GetMassProperties(double& mass, SVector& moment, SVector& inertia) const
{
    // The totals start from 0 here because the groups only add to them.
    mass = 0.0;
    moment = SVector();
    inertia = SVector();
    CEngineFuelIter walk(groups);
    while (!walk.isDone()) {
        if (const CEngineFuel* group = walk.next()) group->AddMassProperties(mass, moment, inertia);
    }
}

void CFuelManager::SetOwner(CVehicle* vehicle)
{
    // The groups keep an owner pointer of their own, so they have to be moved along with the
    // manager.
    owner = vehicle;
    CEngineFuelIter walk(groups);
    while (!walk.isDone()) {
        if (CEngineFuel* group = walk.next()) group->SetOwner(vehicle);
    }
}

// Both setters replace the whole load and do not add to it. They drop Fill's result, so a caller
// is not told when the amount was cut to capacity.
void CFuelManager::SetTotalGallons(double gallons) { Fill(gallons * kFuelPoundsPerGallon); }
void CFuelManager::SetTotalPounds(double pounds) { Fill(pounds); }
double CFuelManager::GetCapacityGallons() const { return GetCapacityPounds() / kFuelPoundsPerGallon; }
double CFuelManager::GetQuantityGallons() const { return GetQuantityPounds() / kFuelPoundsPerGallon; }

double CFuelManager::GetFuelFlow() const
{
    double sum = 0.0;
    CEngineFuelIter walk(groups);
    while (!walk.isDone()) {
        if (const CEngineFuel* group = walk.next()) sum += group->GetFuelFlow();
    }
    return sum;
}

void CFuelManager::SetCrossfeedValve(int n, int32_t open)
{
    // Only a number above the group count is reported. One below 1 passes this test, but
    // GetEngineFuel returns null for it and nothing is set.
    if (GetGroupCount() < n) platform::checkFailed("efList->GetCount() >= n", ZAV_SOURCE_FILE, __LINE__);
    if (CEngineFuel* group = GetEngineFuel(n)) group->SetCrossfeedValve(open);
}

int32_t CFuelManager::GetCrossfeedValve(int n) const
{
    if (GetGroupCount() < n) platform::checkFailed("efList->GetCount() >= n", ZAV_SOURCE_FILE, __LINE__);
    const CEngineFuel* group = GetEngineFuel(n);
    return group ? group->IsCrossfeedValveOn() : 0;
}

void CFuelManager::FillInSteps()
{
    const double total = GetCapacityPounds();
    for (const double part : {0.25, 0.5, 0.75, 1.0}) {
        // Every step starts again from empty tanks, so the amounts do not add up. For a total of
        // 400 the loads are 100, 200, 300 and 400.
        SetTotalPounds(total * part);
        GetQuantityPounds();
    }
}

// Empties all tanks and spreads the amount over the fill orders, lowest first. Say order 1 holds
// 200 pounds, order 2 holds 300 and 350 are asked for: order 1 is filled, 150 are left, and each
// tank of order 2 is set to half. Returns 0 if the amount had to be cut to the total capacity,
// else 1.
int CFuelManager::Fill(double pounds)
{
    EmptyAll();
    const double total = GetTotalCapacityPounds();
    int fitted = 1;
    double left = pounds;
    // Written as a negation so that a value that is not a number is also replaced by the total. A
    // negative amount passes, and the loop below then leaves the tanks empty.
    if (!(left <= total)) {
        fitted = 0;
        left = total;
    }
    // Only the orders that tanks have, lowest first: orders below 1 are
    // never filled.
    std::set<int32_t> orders;
    ForEachTank([&orders](CFuel& tank) {
        // The set sorts the orders and drops duplicates: tanks with 3, 1 and 1 give 1 and then 3.
        if (tank.GetFillOrder() >= 1) orders.insert(tank.GetFillOrder());
    });
    for (const int32_t order : orders) {
        if (!(left > 0.0)) break;
        const double cap = GetOrderCapacity(order);
        // An order whose tanks have no capacity is skipped, since its capacity is the divisor in
        // the next step.
        if (!VRK_CHECK(cap > 0.0)) continue;
        SetOrderFraction(order, left > cap ? 1.0 : left / cap);
        // Subtracting the full capacity is right for a partly filled order too: what is left falls
        // to 0 or below, and the loop ends.
        left -= cap;
    }
    // Activity, pressure and averages still describe the old load at this point. The reset starts
    // each priority chain again at 0 with the new quantities.
    ResetAll();
    return fitted;
}

// Visits tanks group by group in list order. The method is const, yet the visitor gets tanks it
// may change, and both EmptyAll and SetOrderFraction rely on that.
void CFuelManager::ForEachTank(const std::function<void(CFuel&)>& visit) const
{
    CEngineFuelIter groupWalk(groups);
    while (!groupWalk.isDone()) {
        const CEngineFuel* group = groupWalk.next();
        if (!group) continue;
        CFuelIter tankWalk = group->GetTankIterator();
        while (!tankWalk.isDone()) {
            if (CFuel* tank = tankWalk.next()) visit(*tank);
        }
    }
}

double CFuelManager::GetOrderCapacity(int32_t order) const
{
    double sum = 0.0;
    ForEachTank([order, &sum](CFuel& tank) {
        if (tank.GetFillOrder() == order) sum += tank.GetCapacity();
    });
    return sum;
}

void CFuelManager::SetOrderFraction(int32_t order, double fraction)
{
    ForEachTank([order, fraction](CFuel& tank) {
        // Tanks of one order get the same fraction, not the same weight, so they fill evenly
        // across all groups.
        if (tank.GetFillOrder() == order) tank.SetFraction(fraction);
    });
}

// Changes quantities only. The groups' evaluations are stale afterwards until ResetAll runs, as it
// does at the end of Fill.
void CFuelManager::EmptyAll()
{
    ForEachTank([](CFuel& tank) { tank.SetQuantity(0.0); });
}

double CFuelManager::GetTotalCapacityPounds() const
{
    double sum = 0.0;
    CEngineFuelIter walk(groups);
    while (!walk.isDone()) {
        if (const CEngineFuel* group = walk.next()) sum += group->GetCapacity();
    }
    return sum;
}

double CFuelManager::GetTotalQuantityPounds() const
{
    double sum = 0.0;
    CEngineFuelIter walk(groups);
    while (!walk.isDone()) {
        if (const CEngineFuel* group = walk.next()) sum += group->GetQuantity();
    }
    return sum;
}
