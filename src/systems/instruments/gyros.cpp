/*
 * Turns the vehicle's motion into what four instruments show, with the errors of the real ones. On
 * each update they read attitude, heading, rates or accelerations from the owner, work out a
 * target and move a stored reading towards it, mostly through a lag; 'getd' messages answer from
 * that reading, not from the vehicle. The vehicle gives its angles in radians, while the horizon,
 * gyro and compass readings are in degrees. The attitude indicator and the directional gyro also
 * depend on their drive: without it the horizon sags and then circles, and the gyro's card stands
 * still.
 */
#include "systems/instruments/gyros.h"

#include <algorithm>
#include <cmath>

#include "foundation/math/math_util.h"
#include "foundation/streams/tagged_stream.h"
#include "shell/startup/settings.h"
#include "sim/vehicle/vehicle.h"

namespace {

constexpr double kDegreesPerRadian = 57.295779513082195;
constexpr double kRadiansPerDegree = 0.017453292519943334;
// The radius of a tumbling horizon's circle, degrees, at full spin.
constexpr double kTumbleRadius = 45.0;
// Below this true airspeed (ft/s) the instruments see no flight.
constexpr double kStillAirspeed = 1.0;
// Erection and run-down proceed at this many spin units a second.
constexpr double kErectionRate = 0.1;
// The lag rate of a horizon on low suction, per second.
constexpr double kSluggishRate = 1.0;
constexpr double kBallGravity = 32.174; // ft/s²
constexpr double kBallLimit = 1.5;
constexpr float kTurnRateLimit = 5.0f;
constexpr double kDefaultRollFader = 30.0; // degrees

// Heading rate (radians per second) into multiples of the standard rate
// of 3 degrees per second, as the needle's single-precision factor.
float standardRateFactor()
{
    // Worked out once, at the first call: 1 / (0.01745 * 3) is about 19.1. A turn of 0.0524 rad/s,
    // which is 3 degrees per second, thus gives 1.
    static const float factor = static_cast<float>(1.0 / (kRadiansPerDegree * 180.0 / 60.0));
    return factor;
}

bool acceptsUnit(const EventMessage& message, int32_t unitNumber)
{
    // Unit 0 in a message addresses every instrument of the kind.
    const int32_t unit = message.GetUser(EventMessage::UNIT);
    return unit == 0 || unit == unitNumber;
}

// The pitch and bank of the vehicle, radians.
double pitchOf(const CVehicle& vehicle) { return vehicle.GetAngles().x; }
double bankOf(const CVehicle& vehicle) { return vehicle.GetAngles().z; }

} // namespace

// ---------------------------------------------------------------- attitude indicator

CAttitudeIndicator::CAttitudeIndicator()
    : CPneumaticSubsystem(STag('atti'))
{
    hardwareType = HW::GAUGE;
}

CAttitudeIndicator& CAttitudeIndicator::operator=(const CAttitudeIndicator& other)
{
    if (this == &other) return *this;
    CPneumaticSubsystem::operator=(other);
    // The whole gyro state is copied with the readings, so a copy made while the horizon tumbles
    // goes on tumbling from the same point.
    pitch = other.pitch;
    roll = other.roll;
    spin = other.spin;
    tumble = other.tumble;
    precessionRate = other.precessionRate;
    return *this;
}

CSubsystem* CAttitudeIndicator::Clone() { return cloneSubsystem(*this); }

// The sign of spin tells the phase. Exactly 0 is erect and driven. Above 0 the horizon circles,
// the wider the nearer spin is to 1. Below 0 it runs towards -1, either as the sag after the drive
// is lost or as the last part of erection. The branches depend on the exact values 0 and -1 and on
// the jumps between them, so a change to one branch has to be checked against the others.
void CAttitudeIndicator::Update(double dt)
{
    double pitchTarget = 0.0;
    double rollTarget = 0.0;
    // Without an owner, or below 1 ft/s, both targets stay 0 and the horizon heads for level.
    if (owner && owner->GetSpeed() >= kStillAirspeed) {
        pitchTarget = pitchOf(*owner) * kDegreesPerRadian;
        rollTarget = bankOf(*owner) * kDegreesPerRadian;
    }
    // This is the value spin is drawn to while circling, so it runs backwards: 0 when driven, 1
    // when not.
    const double drive = IsDriven() ? 0.0 : 1.0;
    if (drive == 0.0 && spin == 0.0) {
        // Erect and driven.
        if (IsSuctionNormal()) {
            // With normal suction the horizon follows the vehicle without delay; low suction makes
            // it trail behind.
            pitch = pitchTarget;
            roll = rollTarget;
        } else {
            FirstOrderLag(pitchTarget, kSluggishRate, &pitch, dt);
            FirstOrderLag(rollTarget, kSluggishRate, &roll, dt);
        }
    } else if (spin >= 0.05 || drive != 0.0) {
        // A drive that is back while spin is still 0.05 or more also circles, with spin now
        // falling towards 0. Only a lost drive with spin at or below 0 takes the other branch.
        if (drive != 1.0 || spin > 0.0) {
            // Spinning up from a stop, or running down: the horizon circles.
            FirstOrderLag(drive, lagRate, &spin, dt);
            // The circle turns more slowly as spin grows and would stand still at 1. At a spin of
            // 0.5 it turns at half the precession rate with a radius of 22.5 degrees; a tumble
            // angle of 90 then shows a roll of 22.5 and a pitch of 0.
            tumble = WrapDegrees180(tumble + (1.0 - spin) * precessionRate * dt);
            roll = std::sin(tumble * kRadiansPerDegree) * kTumbleRadius * spin;
            pitch = std::cos(tumble * kRadiansPerDegree) * kTumbleRadius * spin;
        } else {
            // The drive was just lost while erect: ever more sluggish.
            RateLimitWithFloor(-1.0, kErectionRate, &spin, dt);
            // As spin goes from 0 to -1 the lag rate falls from 5 to 0 per second, so the horizon
            // follows less and less. At 0.1 units a second this takes about 10 s.
            const double rate = (spin + 1.0) * 5.0;
            FirstOrderLag(pitchTarget, rate, &pitch, dt);
            FirstOrderLag(rollTarget, rate, &roll, dt);
            // A small positive value moves the next update into the circling branch. With 0 the
            // sag would start over again.
            if (spin == -1.0) spin = 0.001;
        }
    } else {
        // The final erection.
        RateLimitWithFloor(-1.0, kErectionRate, &spin, dt);
        // The share of the true attitude shown grows with -spin: at -0.5 a bank of 20 degrees
        // reads 10, at -1 the full 20. This joins the erect branch without a jump.
        pitch = -spin * pitchTarget;
        roll = -spin * rollTarget;
        // The exact 0 hands over to the erect branch, which tests for equality.
        if (spin == -1.0) spin = 0.0;
    }
}

int CAttitudeIndicator::ReadTag(STag tagRead, CStream& stream)
{
    if (tagRead.getCode() != 'prat') return CPneumaticSubsystem::ReadTag(tagRead, stream);
    stream.ReadDouble(precessionRate);
    return kTagHandled;
}

void CAttitudeIndicator::WriteTags(CStream& stream)
{
    CPneumaticSubsystem::WriteTags(stream);
    // A rate of 0 is left out, and reading the file back then leaves the reader's own rate.
    if (stream.GetStreamTag().getCode() != kVehicleStream || precessionRate == 0.0) return;
    stream.WriteTag('prat', "-- precession rate --");
    stream.WriteDouble(precessionRate);
}

int CAttitudeIndicator::ReceiveMessage(int32_t messageId, int32_t group, EventMessage* message)
{
    // A message for another unit ends here with 0; the base class is not asked.
    if (!message || !acceptsUnit(*message, unitNumber)) return 0;
    if (messageId == 'getd' && (group == 'pich' || group == 'roll')) {
        message->SetReal(group == 'pich' ? pitch : roll, this);
        return 1;
    }
    return CPneumaticSubsystem::ReceiveMessage(messageId, group, message);
}

int CAttitudeIndicator::IsSourceRunning()
{
    // An instrument with wiring runs on electric power alone; only one without it looks at the
    // suction gauge, and with neither it has no source.
    if (wireList) return IsOn();
    return suctionGage && suctionGage->IsOn() ? 1 : 0;
}

// ---------------------------------------------------------------- directional gyro

CDirectionalGyro::CDirectionalGyro()
    : CPneumaticSubsystem(STag('gyro'))
{
    hardwareType = HW::GAUGE;
}

CDirectionalGyro& CDirectionalGyro::operator=(const CDirectionalGyro& other)
{
    if (this == &other) return *this;
    CPneumaticSubsystem::operator=(other);
    indicatedHeading = other.indicatedHeading;
    gyroHeading = other.gyroHeading;
    increment = other.increment;
    lastHeading = other.lastHeading;
    autoAlign = other.autoAlign;
    alignmentRate = other.alignmentRate;
    started = other.started;
    return *this;
}

CSubsystem* CDirectionalGyro::Clone() { return cloneSubsystem(*this); }

void CDirectionalGyro::Initialize()
{
    CPneumaticSubsystem::Initialize();
    // The next Update takes the vehicle's heading afresh and does not carry on from an old one.
    started = 0;
}

// Moves the gyro only. A caller that wants the card to follow at once has to copy the result, as
// the knob message does.
void CDirectionalGyro::AdjustGyroHeading(double delta) { gyroHeading = WrapDegrees360(gyroHeading + delta); }

void CDirectionalGyro::Update(double dt)
{
    if (!owner) return;
    const double heading = owner->GetMagneticHeading();
    if (!started) {
        // Card and gyro start on the vehicle's heading, so that a knob
        // turned before the gyro runs moves the card from where it shows.
        started = 1;
        lastHeading = heading;
        gyroHeading = heading;
        indicatedHeading = heading;
    }
    // Undriven, the card stays where it is.
    if (!IsDriven()) return;
    // The gyro adds up changes of heading and does not take the heading itself, which is why drift
    // and knob turns persist.
    gyroHeading += heading - lastHeading;
    // 'timK' is the drift, degrees per second.
    if (noGyroDrift == 0 && lagRate != 0.0) gyroHeading += lagRate * dt;
    // Also mends the jump at north: from 359 to 1 the change is -358, and 359 - 358 gives the
    // right 1.
    gyroHeading = WrapDegrees360(gyroHeading);
    if (autoAlign) {
        // Measured from the card as last shown and wrapped to the short way round: heading 5 with
        // the card at 355 gives an error of 10, not -350.
        const double error = WrapDegrees180(heading - indicatedHeading);
        const double step = alignmentRate * dt;
        // The correction never exceeds the alignment rate times the step. At 3 degrees per second
        // and 0.1 s the error of 10 is reduced by 0.3. The sum may leave the range of 0 to 360 and
        // is wrapped for the card below.
        gyroHeading += std::max(-step, std::min(error, step));
    }
    indicatedHeading = WrapDegrees360(gyroHeading);
    lastHeading = heading;
}

int CDirectionalGyro::ReadTag(STag tagRead, CStream& stream)
{
    switch (tagRead.getCode()) {
    case 'step':
        stream.ReadDouble(increment);
        return kTagHandled;
    case 'nErr':
        autoAlign = 1;
        return kTagHandled;
    case 'aRat':
        stream.ReadDouble(alignmentRate);
        return kTagHandled;
    default:
        return CPneumaticSubsystem::ReadTag(tagRead, stream);
    }
}

void CDirectionalGyro::WriteTags(CStream& stream)
{
    CPneumaticSubsystem::WriteTags(stream);
    if (stream.GetStreamTag().getCode() != kVehicleStream) return;
    // An increment of 1 is taken as the default and not written.
    if (increment != 1.0) {
        stream.WriteTag('step', "-- heading bug increment --");
        stream.WriteDouble(increment);
    }
    if (autoAlign) stream.WriteTag('nErr', "-- Auto Alignment Enabled --");
    if (alignmentRate > 0.0) {
        stream.WriteTag('aRat', "-- Alignment Rate (dps) --");
        stream.WriteDouble(alignmentRate);
    }
}

int CDirectionalGyro::ReceiveMessage(int32_t messageId, int32_t group, EventMessage* message)
{
    if (!message || !acceptsUnit(*message, unitNumber)) return 0;
    if (messageId == 'getd' && group == 'yaw_') {
        message->SetReal(indicatedHeading, this);
        return 1;
    }
    if (messageId == 'setd' && group == 'dgyr') {
        // Stays 0 if the message holds no integer, which matches neither direction, so the message
        // goes on to the base class.
        int32_t knob = 0;
        message->GetInt(knob);
        if (knob == 'incr' || knob == 'decr') {
            // The knob turns the card whether the gyro runs or not.
            AdjustGyroHeading(knob == 'incr' ? increment : -increment);
            // Copied here because Update refreshes the card only while the gyro is driven.
            indicatedHeading = WrapDegrees360(gyroHeading);
            message->SetReceiver(this);
            return 1;
        }
    }
    return CPneumaticSubsystem::ReceiveMessage(messageId, group, message);
}

// ---------------------------------------------------------------- turn coordinator

CTurnCoordinater::CTurnCoordinater()
    : CDependent(STag('turn'))
{
}

CTurnCoordinater& CTurnCoordinater::operator=(const CTurnCoordinater& other)
{
    if (this == &other) return *this;
    CDependent::operator=(other);
    turnRate = other.turnRate;
    tiltLagRate = other.tiltLagRate;
    return *this;
}

CSubsystem* CTurnCoordinater::Clone() { return cloneSubsystem(*this); }

void CTurnCoordinater::Update(double dt)
{
    if (!owner) return;
    const SVector& v = owner->GetBodyAirVelocity();
    const SVector& w = owner->GetBodyAngularVelocity();
    const SVector& a = owner->GetBodyAcceleration();
    const double theta = pitchOf(*owner);
    const double phi = bankOf(*owner);
    double ball = 0.0;
    // In level flight this is simply v.z above 1 ft/s; pitch and bank bring in v.y. Below that the
    // target stays 0 and the ball drifts back to the centre.
    if (v.z * std::cos(theta) - v.y * std::cos(phi) * std::sin(theta) > kStillAirspeed) {
        const double lateral = owner->GetLateralAcceleration();
        ball = (w.y * v.z - w.z * v.y) - ((lateral - a.x) / kBallGravity + a.x);
    }
    // The target is limited before the lag, so the ball glides to its stop at 1.5.
    ball = std::max(-kBallLimit, std::min(ball, kBallLimit));
    FirstOrderLag(ball, lagRate, &indication, dt);

    double headingRate = 0.0;
    // The usual conversion from body rates to heading rate. With wings and nose level it is w.y
    // alone; in a bank, part of the turn shows up as w.x. The division fails with the nose
    // straight up or down, hence the test.
    if (std::cos(theta) != 0.0) headingRate = (w.x * std::sin(phi) + w.y * std::cos(phi)) / std::cos(theta);
    else headingRate = -w.z;
    // Turning on the spot or standing still leaves the needle centred.
    if (owner->GetSpeed() < kStillAirspeed) headingRate = 0.0;
    float needle = static_cast<float>(headingRate) * standardRateFactor();
    // Five times the standard rate, 15 degrees per second, is the stop. A turn of 6 degrees per
    // second reads 2.
    needle = std::max(-kTurnRateLimit, std::min(needle, kTurnRateLimit));
    // The needle has its own lag rate, read from 'tilt'; the ball uses the general one.
    FirstOrderLag(needle, tiltLagRate, &turnRate, dt);
}

int CTurnCoordinater::ReadTag(STag tagRead, CStream& stream)
{
    if (tagRead.getCode() != 'tilt') return CDependent::ReadTag(tagRead, stream);
    stream.ReadDouble(tiltLagRate);
    return kTagHandled;
}

void CTurnCoordinater::WriteTags(CStream& stream)
{
    CDependent::WriteTags(stream);
    // A rate that is not positive is left out, whatever the stream.
    if (stream.GetStreamTag().getCode() != kVehicleStream || !(tiltLagRate > 0.0)) return;
    stream.WriteTag('tilt', "-- Tilt Time Constant --");
    stream.WriteDouble(tiltLagRate);
}

int CTurnCoordinater::ReceiveMessage(int32_t messageId, int32_t group, EventMessage* message)
{
    if (!message || !acceptsUnit(*message, unitNumber)) return 0;
    if (messageId == 'getd' && (group == 'ball' || group == 'turn')) {
        // The ball's reading is the base's indication; the needle's is a multiple of the standard
        // rate, not degrees per second.
        message->SetReal(group == 'ball' ? indication : turnRate, this);
        return 1;
    }
    return CDependent::ReceiveMessage(messageId, group, message);
}

// ---------------------------------------------------------------- magnetic compass

CMagneticCompass::CMagneticCompass()
    : CDependent(STag('mcmp'))
    , rollFader(kDefaultRollFader * kRadiansPerDegree)
{
    hardwareType = HW::GAUGE;
    simulated = 1;
}

CMagneticCompass& CMagneticCompass::operator=(const CMagneticCompass& other)
{
    if (this == &other) return *this;
    CDependent::operator=(other);
    // Held in radians, to be compared with the bank directly; the file has degrees, converted on
    // reading and writing.
    rollFader = other.rollFader;
    accelerationFader = other.accelerationFader;
    return *this;
}

CSubsystem* CMagneticCompass::Clone() { return cloneSubsystem(*this); }

void CMagneticCompass::Simulate(double dt)
{
    if (!owner) return;
    const double heading = owner->GetMagneticHeading();
    // The position's latitude is in arc seconds, so 144000 gives 40 degrees. Its size alone
    // counts: both hemispheres get errors of the same sign, and on the equator there are none.
    const double latitude = std::fabs(owner->GetPosition().latitude * (1.0 / 3600.0));
    double accelerationError = 0.0;
    double turningError = 0.0;
    // Below 1 ft/s both errors stay 0 and the card settles on the magnetic heading.
    if (owner->GetSpeed() >= kStillAirspeed) {
        const double acceleration = owner->GetBodyAcceleration().z / accelerationFader;
        // Largest on east and west, nil on north and south. At latitude 40, heading 90 and an
        // acceleration at or above the fader the error is the full 40 degrees, so the card makes
        // for 50.
        accelerationError = std::max(-1.0, std::min(acceleration, 1.0)) * latitude * std::sin(heading * kRadiansPerDegree);
        const double bank = std::min(std::fabs(bankOf(*owner)) / rollFader, 1.0);
        // Largest on north and south, and the same for a left and a right bank. At latitude 40 on
        // heading 0, a bank of 15 degrees with the 30 degree fader gives 0.5 * 40 = 20, so the
        // card makes for 340.
        turningError = bank * latitude * std::cos(heading * kRadiansPerDegree);
    }
    const double target = WrapDegrees360(heading - accelerationError - turningError);
    // The card swings the short way round.
    if (target - indication > 180.0) indication += 360.0;
    else if (target - indication < -180.0) indication -= 360.0;
    // After the shift above, the reading may lie outside 0 to 360 while the lag works: 350 on its
    // way to 10 starts from -10 and passes through north. The wrap brings the result back into
    // range.
    indication = WrapDegrees360(FirstOrderLag(target, lagRate, &indication, dt));
}

int CMagneticCompass::ReadTag(STag tagRead, CStream& stream)
{
    double value = 0.0;
    switch (tagRead.getCode()) {
    case 'roll':
        stream.ReadDouble(value);
        // A fader of 0 or less would divide 0 by 0 in level flight.
        if (value > 0.0) rollFader = value * kRadiansPerDegree;
        return kTagHandled;
    case 'acel':
        stream.ReadDouble(value);
        // Refused for the same reason as the roll fader: it is a divisor, and the old value stays.
        if (value > 0.0) accelerationFader = value;
        return kTagHandled;
    default:
        return CDependent::ReadTag(tagRead, stream);
    }
}

void CMagneticCompass::WriteTags(CStream& stream)
{
    CDependent::WriteTags(stream);
    if (stream.GetStreamTag().getCode() != kVehicleStream) return;
    if (rollFader > 0.0) {
        stream.WriteTag('roll', "-- Roll Fader (deg) --");
        stream.WriteDouble(rollFader / kRadiansPerDegree);
    }
    if (accelerationFader > 0.0) {
        stream.WriteTag('acel', "-- Aceleration Fader (fps2) --");
        stream.WriteDouble(accelerationFader);
    }
}

int CMagneticCompass::ReceiveMessage(int32_t messageId, int32_t group, EventMessage* message)
{
    // The group has to be the instrument's own id. Other groups and other units get 0 without the
    // base class being asked.
    if (!message || group != static_cast<int32_t>(unitId.getCode())) return 0;
    if (!acceptsUnit(*message, unitNumber)) return 0;
    if (messageId == 'getd') {
        message->SetReal(indication, this);
        return 1;
    }
    return CDependent::ReceiveMessage(messageId, group, message);
}
