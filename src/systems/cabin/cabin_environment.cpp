/*
 * Runs the cabin's heating, oxygen, cowl flap and wiper state in four classes that share no state
 * with one another. Messages read values with 'getd' and change them with 'setd'; the first three
 * classes also advance in Update, which starts from whatever a message last set. The tag methods
 * split what is stored by the kind of stream: a vehicle holds settings, a situation holds the
 * oxygen left and its open valve. The cowl flap alone acts on another object, passing its opening
 * to the engine manager.
 */
#include "systems/cabin/cabin_environment.h"

#include <algorithm>
#include <cmath>

#include "foundation/errors/vrk_exception.h"
#include "foundation/math/math_util.h"
#include "foundation/streams/tagged_stream.h"
#include "sim/engines/engine_manager.h"
#include "sim/vehicle/vehicle.h"
#include "systems/cabin/panel_address.h"
#include "systems/controls/control_support.h"

namespace {

// The temperature without weather data.
constexpr double kCabinStandardTemperature = 59.0;
// The duct warms ten times and cools twice as fast as the cabin.
constexpr double kCabinDuctWarming = 10.0;
constexpr double kCabinDuctCooling = 2.0;

// Moves the value toward the target by at most up (rising) or down
// (falling), stopping at the target.
double approachTemperature(double value, double target, double up, double down)
{
    // The limit at the target stops an overshoot when the step is larger than the gap: from 69
    // toward 70 with a step of 5 the result is 70, not 74.
    if (value < target) return std::min(value + up, target);
    if (value > target) return std::max(value - down, target);
    return value;
}

double toCelsius(double fahrenheit) { return (fahrenheit - 32.0) * 5.0 / 9.0; }

// (value − low) ÷ (high − low); 0 for a span of nothing.
double spanShare(double value, double low, double high) { return high != low ? (value - low) / (high - low) : 0.0; }

} // namespace

// ---------------------------------------------------------------- CTempControl

CTempControl::CTempControl()
    : CDependent(STag(kSignature))
{
    hardwareType = HW::OTHER;
}

CTempControl& CTempControl::operator=(const CTempControl& other)
{
    if (this == &other) return *this;
    CDependent::operator=(other);
    // Fields are copied one by one, so a field added to the class must be added here as well, or
    // the assigned object keeps its old value.
    cabinTemperature = other.cabinTemperature;
    ductTemperature = other.ductTemperature;
    targetTemperature = other.targetTemperature;
    heaterCommand = other.heaterCommand;
    rate = other.rate;
    minimum = other.minimum;
    maximum = other.maximum;
    return *this;
}

CSubsystem* CTempControl::Clone() { return cloneSubsystem(*this); }

double CTempControl::OutsideTemperature() const { return owner ? owner->GetAirTemperature() : kCabinStandardTemperature; }

void CTempControl::Initialize()
{
    CDependent::Initialize();
    cabinTemperature = OutsideTemperature();
    ductTemperature = cabinTemperature;
}

// The cabin heads straight for its goal; the duct temperature is computed beside it and does not
// feed back into the cabin.
void CTempControl::Update(double dt)
{
    double cabinGoal = 0.0;
    double ductGoal = 0.0;
    if (IsOn()) {
        // The gap is taken before the cabin moves in this update. Target 70 and cabin 60 give a
        // heater command of 90; a cabin at 80 gives 50, so the duct then runs cooler than the
        // target.
        cabinGoal = targetTemperature;
        // The heater overshoots the target in proportion to the gap.
        heaterCommand = targetTemperature + (targetTemperature - cabinTemperature) * 2.0;
        ductGoal = heaterCommand;
    } else {
        // Switched off, both drift to the outside temperature, while heaterCommand keeps its last
        // value.
        cabinGoal = ductGoal = OutsideTemperature();
    }
    // With the default rate of 0.066 degrees per second and a dt of 1, the cabin moves by up to
    // 0.066, the duct by up to 0.66 when warming and 0.132 when cooling.
    const double step = rate * dt;
    cabinTemperature = approachTemperature(cabinTemperature, cabinGoal, step, step);
    ductTemperature = approachTemperature(ductTemperature, ductGoal, kCabinDuctWarming * step, kCabinDuctCooling * step);
}

int CTempControl::ReceiveMessage(int32_t messageId, int32_t group, EventMessage* message)
{
    // A message for another address ends here with 0, whereas COxygen and CCowlFlap still pass one
    // on to the base class.
    if (!message || !isAddressedTo(*this, group, *message)) return 0;
    const uint32_t datum = static_cast<uint32_t>(message->GetUser(EventMessage::DATATAG));
    if (messageId == 'getd') {
        double value = 0.0;
        switch (datum) {
        case 'tmpF':
        case 'temp': value = cabinTemperature; break;
        case 'tmpC': value = toCelsius(cabinTemperature); break;
        case 'dctF':
        case 'duct': value = ductTemperature; break;
        case 'dctC': value = toCelsius(ductTemperature); break;
        case 'trgF':
        case 'targ': value = targetTemperature; break;
        case 'trgC': value = toCelsius(targetTemperature); break;
        // The target's place between the limits: 25 with limits 0 and 100 gives 0.25. It returns
        // before the int conversion below, which would cut such a share to 0.
        case 'tpct':
            message->SetReal(spanShare(targetTemperature, minimum, maximum), this);
            return 1;
        default: return CDependent::ReceiveMessage(messageId, group, message);
        }
        // A gauge that asks with an int gets whole degrees.
        if (message->GetDataType() == EventMessage::kTypeInt) message->SetInt(TruncateToInt32(value), this);
        else message->SetReal(value, this);
        return 1;
    }
    if (messageId == 'setd') {
        const double value = messageNumber(*message);
        switch (datum) {
        case 'duct': ductTemperature = value; break;
        case 'targ': targetTemperature = value; break;
        case 'temp': cabinTemperature = value; break;
        // The reverse of the 'tpct' reading: 0.25 with limits 0 and 100 sets a target of 25.
        case 'tpct': targetTemperature = minimum + (maximum - minimum) * value; break;
        default: return CDependent::ReceiveMessage(messageId, group, message);
        }
        message->SetReceiver(this);
        return 1;
    }
    return CDependent::ReceiveMessage(messageId, group, message);
}

int CTempControl::ReadTag(STag tagRead, CStream& stream)
{
    switch (tagRead.getCode()) {
    case 'max_': stream.ReadDouble(maximum); return kTagHandled;
    case 'min_': stream.ReadDouble(minimum); return kTagHandled;
    case 'targ': stream.ReadDouble(targetTemperature); return kTagHandled;
    case 'rate':
        stream.ReadDouble(rate);
        // A file value of 3.96 degrees per minute becomes 0.066 per second. WriteTags multiplies
        // by 60 again, so the two must change together.
        rate /= 60.0;
        return kTagHandled;
    default: return CDependent::ReadTag(tagRead, stream);
    }
}

void CTempControl::WriteTags(CStream& stream)
{
    CDependent::WriteTags(stream);
    // The target, the rate and the limits go to the vehicle file. The running temperatures are not
    // written, as Initialize takes them from the outside air.
    if (stream.GetStreamTag().getCode() != kVehicleStream) return;
    stream.WriteTag('targ', "-- Target temperature --");
    stream.WriteDouble(targetTemperature);
    // A vehicle file that set them keeps them when it is saved again.
    if (rate != kDefaultRate) {
        stream.WriteTag('rate', "-- Temperature rate (degrees per minute) --");
        stream.WriteDouble(rate * 60.0);
    }
    if (minimum != kDefaultMinimum) {
        stream.WriteTag('min_', "-- Minimum temperature --");
        stream.WriteDouble(minimum);
    }
    if (maximum != kDefaultMaximum) {
        stream.WriteTag('max_', "-- Maximum temperature --");
        stream.WriteDouble(maximum);
    }
}

// ---------------------------------------------------------------- COxygen

COxygen::COxygen()
    : CDependent(STag(kSignature))
{
    hardwareType = HW::GAUGE;
    SetUpdatePeriod(kPeriod);
}

COxygen& COxygen::operator=(const COxygen& other)
{
    if (this == &other) return *this;
    CDependent::operator=(other);
    valveOpen = other.valveOpen;
    flow = other.flow;
    minimumFlow = other.minimumFlow;
    maximumFlow = other.maximumFlow;
    capacity = other.capacity;
    remaining = other.remaining;
    fullPressure = other.fullPressure;
    return *this;
}

CSubsystem* COxygen::Clone() { return cloneSubsystem(*this); }

// The bottle drains while the system is on and the valve is open. Switched off, the gauge sinks
// toward 0 through the lag but the contents stay as they are.
void COxygen::Update(double dt)
{
    double value = 0.0;
    if (IsOn()) {
        // The flow is per hour and dt is in seconds: 4.5 cubic feet per hour over 60 seconds takes
        // 0.075 cubic feet. The lower limit keeps a nearly empty bottle from going below 0.
        if (valveOpen) remaining = std::max(0.0f, static_cast<float>(remaining - flow / 3600.0 * dt));
        // Pressure falls in proportion to the contents: 10 of 20 cubic feet with 1850 psi when
        // full gives 925. A capacity of 0 reads 0 instead of dividing by zero.
        value = capacity > 0.0f ? fullPressure * remaining / capacity : 0.0;
    }
    FirstOrderLag(value, lagRate, &indication, dt);
}

int COxygen::ReceiveMessage(int32_t messageId, int32_t group, EventMessage* message)
{
    if (!message || !isUnitOf(*this, *message)) return 0;
    if (!isAddressedTo(*this, group, *message)) return CDependent::ReceiveMessage(messageId, group, message);
    const uint32_t datum = static_cast<uint32_t>(message->GetUser(EventMessage::DATATAG));
    if (messageId == 'getd') {
        switch (datum) {
        case 'flow': message->SetReal(flow, this); break;
        case 'gage': message->SetReal(indication, this); break;
        // A share, not a percentage: 5 of 20 cubic feet reads 0.25.
        case 'pcnt': message->SetReal(capacity > 0.0f ? remaining / capacity : 0.0, this); break;
        case 'pctr': message->SetReal(spanShare(flow, minimumFlow, maximumFlow), this); break;
        case 'valv': message->SetInt(valveOpen, this); break;
        // Any other datum is answered with the hardware state, so a 'getd' for this address does
        // not reach the base class.
        default: message->SetInt(hardwareState, this); break;
        }
        return 1;
    }
    if (messageId == 'setd') {
        switch (datum) {
        case 'flow': flow = static_cast<float>(messageNumber(*message)); break;
        case 'pctr': {
            // A share of 0.5 with limits 0 and 10 gives a flow of 5; a share of 1.5 gives 15,
            // which is then held at 10.
            const double wanted = minimumFlow + (maximumFlow - minimumFlow) * messageNumber(*message);
            // Limited without std::clamp, which limits set the wrong way
            // round would make undefined.
            flow = static_cast<float>(std::max<double>(minimumFlow, std::min<double>(wanted, maximumFlow)));
            break;
        }
        case 'valv': valveOpen = TruncateToInt32(messageNumber(*message)); break;
        default: break;
        }
        message->SetReceiver(this);
        return 1;
    }
    return CDependent::ReceiveMessage(messageId, group, message);
}

int COxygen::ReadTag(STag tagRead, CStream& stream)
{
    switch (tagRead.getCode()) {
    // The bottle's contents, cubic feet: a value that is not a number or
    // below 0 would empty every reading taken from it, and is refused.
    case 'fill':
    case 'full': {
        // The number is read before it is checked, so a refused value still leaves the stream
        // behind it, and the field keeps what it had.
        float value = 0.0f;
        stream.ReadFloat(value);
        const bool fill = tagRead == 'fill';
        if (CheckOnce(std::isfinite(value) && value >= 0.0f, fill ? "fill not below 0" : "full not below 0",
                ZAV_SOURCE_FILE, __LINE__))
            (fill ? remaining : capacity) = value;
        return kTagHandled;
    }
    case 'maxr': stream.ReadFloat(maximumFlow); return kTagHandled;
    case 'minr': stream.ReadFloat(minimumFlow); return kTagHandled;
    case 'pres': stream.ReadFloat(fullPressure); return kTagHandled;
    case 'rate': stream.ReadFloat(flow); return kTagHandled;
    // The tag carries no value; its presence opens the valve. WriteTags leaves it out for a closed
    // valve, and a newly made object then stays closed.
    case 'open': valveOpen = 1; return kTagHandled;
    default: return CDependent::ReadTag(tagRead, stream);
    }
}

void COxygen::WriteTags(CStream& stream)
{
    CDependent::WriteTags(stream);
    // A situation stream gets what changes in use, the contents and the valve; a vehicle stream
    // gets the flow, the size and the pressure of the bottle.
    const uint32_t kind = stream.GetStreamTag().getCode();
    if (kind == kSituationStream) {
        stream.WriteTag('fill', "-- Oxygen Supply Remaining (cu.ft) --");
        stream.WriteFloat(remaining);
        if (valveOpen) stream.WriteTag('open', "-- Oxygen Release Valve Open --");
    } else if (kind == kVehicleStream) {
        stream.WriteTag('rate', "-- Oxygen Supply Rate (cu.ft/hr) --");
        stream.WriteFloat(flow);
        stream.WriteTag('full', "-- Oxygen Supply (cu.ft) --");
        stream.WriteFloat(capacity);
        stream.WriteTag('pres', "-- Oxygen Supply Pressure (psi) --");
        stream.WriteFloat(fullPressure);
        // The flow limits of a vehicle file survive its saving.
        if (minimumFlow != kDefaultMinimumFlow) {
            stream.WriteTag('minr', "-- Oxygen Minimum Rate (cu.ft/hr) --");
            stream.WriteFloat(minimumFlow);
        }
        if (maximumFlow != kDefaultMaximumFlow) {
            stream.WriteTag('maxr', "-- Oxygen Maximum Rate (cu.ft/hr) --");
            stream.WriteFloat(maximumFlow);
        }
    }
}

// ---------------------------------------------------------------- CCowlFlap

CCowlFlap::CCowlFlap()
    : CEngineSubsystem(STag(kSignature))
{
    hardwareType = HW::SWITCH;
    quietState = 0;
}

CCowlFlap& CCowlFlap::operator=(const CCowlFlap& other)
{
    if (this == &other) return *this;
    CEngineSubsystem::operator=(other);
    command = other.command;
    lastCommand = other.lastCommand;
    return *this;
}

CSubsystem* CCowlFlap::Clone() { return cloneSubsystem(*this); }

// This order of the two limits also turns a value that is not a number into 0, because comparisons
// with it are false.
void CCowlFlap::SetPosition(double x) { indication = std::max(0.0, std::min(x, 1.0)); }

void CCowlFlap::SendPosition(double x)
{
    if (engineManager) engineManager->SetCowlFlap(engineNumber, x);
}

// lastCommand remembers the direction through a stop. It begins at kClosing, so the first press
// opens; a 0 then holds the flap, and the next press closes it.
void CCowlFlap::Toggle()
{
    if (lastCommand == kClosing) SetCommand(kOpening);
    else if (lastCommand == kOpening) SetCommand(kClosing);
    lastCommand = command;
}

void CCowlFlap::Update(double dt)
{
    if (!IsOn()) return;
    double target = 0.0;
    // A holding flap returns below without sending, so the engine manager hears from Update only
    // while a direction is commanded.
    if (command == kOpening) target = 1.0;
    else if (command == kClosing) target = 0.0;
    else return;
    RateLimitWithFloor(target, lagRate, &indication, dt);
    SendPosition(indication);
}

int CCowlFlap::ReceiveMessage(int32_t messageId, int32_t group, EventMessage* message)
{
    if (!message || !isUnitOf(*this, *message)) return 0;
    if (!isAddressedTo(*this, group, *message) || (messageId != 'getd' && messageId != 'setd'))
        return CEngineSubsystem::ReceiveMessage(messageId, group, message);
    const uint32_t datum = static_cast<uint32_t>(message->GetUser(EventMessage::DATATAG));
    if (messageId == 'getd') {
        if (datum == 'flap') message->SetReal(GetPosition(), this);
        else if (message->GetDataType() == EventMessage::kTypeInt) message->SetInt(command, this);
        else message->SetReal(command, this);
        return 1;
    }
    if (datum == 'flap') {
        // Setting the opening skips the rate limit but leaves the command alone: a flap still told
        // to open moves on from here in the next Update. The position is read back below so that
        // the engine gets the limited value.
        SetPosition(messageNumber(*message));
        SendPosition(GetPosition());
    } else if (messageNumber(*message) != 0.0) {
        Toggle();
    } else {
        SetCommand(kHolding);
    }
    message->SetReceiver(this);
    return 1;
}

// ---------------------------------------------------------------- CWiperControl

CWiperControl::CWiperControl()
    : CDependent(STag(kSignature))
{
    hardwareType = HW::SWITCH;
    quietState = 0;
}

CWiperControl& CWiperControl::operator=(const CWiperControl& other)
{
    if (this == &other) return *this;
    CDependent::operator=(other);
    wiperState = other.wiperState;
    return *this;
}

CSubsystem* CWiperControl::Clone() { return cloneSubsystem(*this); }

int CWiperControl::ReceiveMessage(int32_t messageId, int32_t group, EventMessage* message)
{
    if (!message || !isAddressedTo(*this, group, *message)) return 0;
    // 'stat' is the one datum this class knows, so the others go to the base class whatever the
    // message asks.
    if (message->GetUser(EventMessage::DATATAG) != static_cast<int32_t>('stat'))
        return CDependent::ReceiveMessage(messageId, group, message);
    if (messageId == 'getd') {
        message->SetInt(wiperState, this);
        return 1;
    }
    if (messageId == 'setd') {
        wiperState = TruncateToInt32(messageNumber(*message));
        message->SetReceiver(this);
        return 1;
    }
    return CDependent::ReceiveMessage(messageId, group, message);
}

int CWiperControl::ReadTag(STag tagRead, CStream& stream)
{
    if (tagRead != 'stat') return CDependent::ReadTag(tagRead, stream);
    stream.ReadInt(wiperState);
    return kTagHandled;
}

void CWiperControl::WriteTags(CStream& stream)
{
    CDependent::WriteTags(stream);
    if (stream.GetStreamTag().getCode() != kVehicleStream) return;
    stream.WriteTag('stat', "-- State --");
    stream.WriteInt(wiperState);
}
