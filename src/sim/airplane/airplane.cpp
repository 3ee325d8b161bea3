/*
 * Carries the airplane's own part of the simulation on top of CAirVehicle: its data streams, the
 * wing sections' lift and drag, icing, limits, and engine power at the simple level. Files hold
 * knots, degrees and feet per minute, while the fields hold feet per second and radians, so
 * ReadTag and WriteTags convert in opposite directions. Initialize hands the addresses of the
 * control surface fields to the wing and movable part managers, and it must run before a force
 * step for these to follow the controls. In each full force step the airflow is found first, then
 * coefficients, then forces, which are added to the body's sums.
 */
#include "sim/airplane/airplane.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "foundation/archives/keg_manager.h"
#include "foundation/errors/vrk_exception.h"
#include "foundation/math/math_util.h"
#include "foundation/objects/type_registry.h"
#include "foundation/streams/memory_stream.h"
#include "foundation/streams/tagged_stream.h"
#include "foundation/text/message_lookup.h"
#include "platform/assertion.h"
#include "platform/path.h"
#include "platform/replace_file.h"
#include "scenery/objects/model_object.h"
#include "scenery/objects/model_services.h"
#include "shell/events/event_manager.h"
#include "shell/startup/settings.h"
#include "sim/aero_part_manager.h"
#include "sim/air.h"
#include "sim/airplane/aircraft_systems.h"
#include "sim/airplane/airplane_control.h"
#include "sim/airplane/derivative_airplane.h"
#include "sim/artic_part_model.h"
#include "sim/body/bounding_surface_manager.h"
#include "sim/engines/engine_manager.h"
#include "sim/situation.h"
#include "sim/situation_hooks.h"
#include "sim/vehicle/black_box_entry.h"
#include "sim/wheels/suspension_manager.h"

// The function pointers in these tables start out null and are filled in from outside, so
// StartEngines, StopEngines and CreateSoundEffects test a pointer before they call through it.
SAircraftSystemsHooks gAircraftSystemsHooks;
SVehicleLightHooks gVehicleLightHooks;
SAirplaneSoundHooks gAirplaneSoundHooks;

namespace {

constexpr double kAirplanePi = 3.1415926535898;
constexpr double kAirplaneDegreesToRadians = kAirplanePi / 180.0;
// Slugs per cubic foot: with speeds in feet per second, half the density times speed squared comes
// out in pounds per square foot.
constexpr double kAirplaneSeaLevelDensity = 0.002377;
// Converts climb rates both ways: 600 ft/min in a file is stored as 10 ft/s, and is multiplied
// back by 60 when written.
constexpr double kFeetPerMinute = 60.0;

// Every airplane's controller carries a tag of its own.
uint32_t gNextControlTag = 1;

// One row of the table in ReadTag. The pointer to member lets a single loop fill whichever double
// field the tag names.
struct SDoubleItem {
    uint32_t tag;
    double CAirplane::*field;
    double scale; // file value × scale = stored value
};

// Does nothing without an event manager. The const_cast is there because the event takes a
// non-const object, while callers may hold a const airplane.
void post(const CAirplane* airplane, const char* text, int32_t kind, uint32_t key)
{
    if (gEventManager)
        gEventManager->CreateEvent(lookupMessage(text), kind, const_cast<CAirplane*>(airplane),
            static_cast<int32_t>(key), 5);
}

// An int32_t goes out as an integer and every other type through WriteDouble, so the type of the
// value passed must match the way ReadTag reads the same tag.
template <class T> void writeItem(CStream& stream, uint32_t tag, const char* comment, T value)
{
    stream.WriteTag(tag, comment);
    if constexpr (std::is_same_v<T, int32_t>) stream.WriteInt(value);
    else stream.WriteDouble(value);
}

} // namespace

// Returns a private copy of the weather, moved to the object's altitude, so setting the altitude
// leaves the shared weather untouched. Without weather a default CAir is used at that altitude.
CAir airAt(const CSimulatedObject& object)
{
    CAir air;
    if (const CAir* weather = object.Air()) air.CopyFrom(*weather);
    air.SetAltitude(object.GetCGAltitude());
    return air;
}

CAirplane::CAirplane()
    : mClimbAOA(5.0 * kAirplaneDegreesToRadians), mLandingAOA(5.0 * kAirplaneDegreesToRadians)
{
    mType = 'plan';
    SetVehicleFlags(2);
    CStreamableObject* made = nullptr;
    // A registered creator may be absent, may fail, or may return something that is not an
    // airplane controller. In each case the placeholder below takes its place, so mControl is set
    // from here on; ReadTag and CreateDefaultCameras use it without a test.
    if (CreationCallback create = getTypeCreator('cont', CAirplaneControlRole::kType)) made = create();
    mControl = dynamic_cast<CAirplaneControlRole*>(made);
    if (!mControl) {
        delete made;
        mControl = new CPlaceholderAirplaneControl;
    }
    // The airplane holds one reference, which the destructor gives back with Release; the
    // controller is counted and must not be deleted directly.
    mControl->AddRef();
    mControl->SetAirplane(this);
    mControl->SetTag(STag(gNextControlTag++));
    mIceWarning.SetText(kWingIceMessage);
}

CAirplane::~CAirplane()
{
    if (mControl) mControl->Release();
    DeleteManagers();
}

// Clears the pointers as well, so that a second call, or a test for a manager after it, finds null
// instead of a dead object.
void CAirplane::DeleteManagers()
{
    delete mWings;
    mWings = nullptr;
    delete mParts;
    mParts = nullptr;
}

// ---------------------------------------------------------------- streams

int CAirplane::ReadTag(STag tag, CStream& stream)
{
    // A history stream has tags of its own. They are tried first and the rest go to the base, so
    // the definition tags below are not looked at for such a stream.
    if (stream.GetStreamTag().getCode() == 'hist') {
        if (ReadHistoryTag(tag, stream)) return kTagHandled;
        return CAirVehicle::ReadTag(tag, stream);
    }
    // Each value is multiplied by its scale into internal units: '045a' with 900 ft/min becomes 15
    // ft/s. '048a' and '_Vne' fill the same field, so if a file holds both, the later one counts.
    static const SDoubleItem kItems[] = {
        {'000a', &CAirplane::mWingArea, 1.0},
        {'001a', &CAirplane::mWingSpan, 1.0},
        {'002a', &CAirplane::mMeanChord, 1.0},
        {'CEIL', &CAirplane::mCeiling, 1.0},
        {'reac', &CAirplane::mReactionArm, 1.0},
        {'iceR', &CAirplane::mIceRate, 1.0},
        {'posG', &CAirplane::mPositiveGLimit, 1.0},
        {'negG', &CAirplane::mNegativeGLimit, 1.0},
        {'bias', &CAirplane::mRudderBias, 1.0},
        {'043a', &CAirplane::mCruiseSpeed, kKnotsToFeetPerSecond},
        {'044a', &CAirplane::mApproachSpeed, kKnotsToFeetPerSecond},
        {'048a', &CAirplane::mNeverExceedSpeed, kKnotsToFeetPerSecond},
        {'_Vne', &CAirplane::mNeverExceedSpeed, kKnotsToFeetPerSecond},
        {'stal', &CAirplane::mStallSpeed, kKnotsToFeetPerSecond},
        {'045a', &CAirplane::mBestClimbRate, 1.0 / kFeetPerMinute},
        {'aoaC', &CAirplane::mClimbAOA, kAirplaneDegreesToRadians},
        {'aoaL', &CAirplane::mLandingAOA, kAirplaneDegreesToRadians},
    };
    for (const SDoubleItem& item : kItems) {
        if (tag.getCode() != item.tag) continue;
        double value = 0.0;
        stream.ReadDouble(value);
        this->*item.field = value * item.scale;
        return kTagHandled;
    }
    switch (tag.getCode()) {
    case 'CLAS': stream.ReadInt(mClassification); return kTagHandled;
    case 'USAG': stream.ReadInt(mUsage); return kTagHandled;
    // Written without a value; the airplane has no use for them.
    case '041a':
    case '042a':
    case '047a': return kTagHandled;
    // A repeated 'wing' tag replaces the earlier sections. If the manager cannot be allocated, its
    // object is skipped so that reading can go on at the next tag; 'aprt' below works the same
    // way.
    case 'wing': {
        delete mWings;
        mWings = new (std::nothrow) CAeroCenterManager;
        CAeroCenterManager* wing = mWings;
        if (!VRK_CHECK(wing)) {
            stream.SkipObject();
            return kTagHandled;
        }
        mWings->ReadObject(stream, true);
        return kTagHandled;
    }
    case 'aprt': {
        delete mParts;
        mParts = new (std::nothrow) CAeroPartManager;
        CAeroPartManager* parts = mParts;
        if (!VRK_CHECK(parts)) {
            stream.SkipObject();
            return kTagHandled;
        }
        mParts->ReadObject(stream, true);
        return kTagHandled;
    }
    // Reads into the controller made by the constructor instead of replacing it, so its link to
    // this airplane and its tag number are set before any data arrives.
    case 'apAI': mControl->ReadObject(stream, true); return kTagHandled;
    default: return CAirVehicle::ReadTag(tag, stream);
    }
}

void CAirplane::WriteTags(CStream& stream)
{
    CAirVehicle::WriteTags(stream);
    // A situation keeps where the AI control is in its goals: reloaded, the
    // airplane flies on instead of starting its goal file again.
    if (stream.GetStreamTag().getCode() == kSituationStream && mControl && mControl->HasProgress()) {
        stream.WriteTag('apAI', "---- AI control ----");
        mControl->WriteObject(stream);
    }
    // The definition items below go into vehicle files alone; a situation stream stops here with
    // the base's tags and perhaps the AI control's progress.
    if (stream.GetStreamTag().getCode() != kVehicleStream) return;
    const double toKnots = 1.0 / kKnotsToFeetPerSecond;
    writeItem(stream, 'stal', "- Simple Stall Speed (kts) -", mStallSpeed * toKnots);
    writeItem(stream, '000a', "- wing area -", mWingArea);
    writeItem(stream, '001a', "- wing span -", mWingSpan);
    writeItem(stream, '002a', "- mean chord -", mMeanChord);
    stream.WriteTag('041a', "- autoCoordinatedTurn ON -");
    stream.WriteTag('042a', "- autoYawDamper ON -");
    writeItem(stream, '043a', "- maxCruiseSpeed -", mCruiseSpeed * toKnots);
    writeItem(stream, '044a', "- Approach Speed -", mApproachSpeed * toKnots);
    writeItem(stream, '045a', "- Best Climb (fpm) -", mBestClimbRate * kFeetPerMinute);
    // Written under '048a' even if it was read from '_Vne'; ReadTag takes either.
    writeItem(stream, '048a', "-- Velocity to Never Exceed (kts) --", mNeverExceedSpeed * toKnots);
    writeItem(stream, 'aoaC', "-- Climb AOA (deg) --", mClimbAOA / kAirplaneDegreesToRadians);
    writeItem(stream, 'aoaL', "-- Landing AOA (deg) --", mLandingAOA / kAirplaneDegreesToRadians);
    if (mReactionArm != 0.0)
        writeItem(stream, 'reac', "-- moment arm of reaction points (sets ground reaction response) --", mReactionArm);
    if (mWings) {
        stream.WriteTag('wing', "-- Wing Section List --");
        mWings->WriteObject(stream);
    }
    if (mParts) {
        stream.WriteTag('aprt', "-- Movable Surfaces List --");
        mParts->WriteObject(stream);
    }
    // From here on an item is written only when it is set. When it is left out, ReadTag leaves the
    // field at its initial value on loading.
    if (mIceRate > 0.0) writeItem(stream, 'iceR', "-- Ice Accumulation Rate (hz) --", mIceRate);
    if (mPositiveGLimit > 0.0) writeItem(stream, 'posG', "-- Positive G Limit (g) --", mPositiveGLimit);
    // The negative limit is itself a negative number, such as -1.5, hence the reversed test.
    if (mNegativeGLimit < 0.0) writeItem(stream, 'negG', "-- Negative G Limit (g) --", mNegativeGLimit);
    if (mCeiling > 0.0) writeItem(stream, 'CEIL', "- ceiling (ft) -", mCeiling);
    if (mClassification > 0) writeItem(stream, 'CLAS', "- classification -", mClassification);
    if (mUsage > 0) writeItem(stream, 'USAG', "- usage -", mUsage);
    if (mRudderBias > 0.0) writeItem(stream, 'bias', "- Rudder Bias (deg) -", mRudderBias);
}

void CAirplane::SaveDefinition(const char* fileName)
{
    // The name is checked before it is joined to the folder path, so a refused or null name raises
    // an error without a file being opened.
    if (!fileName || !isSafeDataFileName(fileName))
        raiseExceptionF(gMsgFileWriteError, ZAV_SOURCE_FILE, __LINE__, "Unsafe vehicle file name \"%s\"",
            fileName ? fileName : "");
    // The whole definition is built in memory first, so an error while it is being composed comes
    // before the target file is touched.
    CMemoryStream fs(1 << 16, kVehicleStream, true, kTextStream);
    WriteObject(fs);
    platform::PendingFile f;
    // Create, write and commit run in this order, and each runs only if the one before succeeded.
    // Any failure ends in the error below. The stream's position serves as the length of the text.
    const bool written = f.create(platform::resolvePath(kegMakePath("world", fileName))) &&
        f.write(std::string_view(fs.GetBuffer(), static_cast<size_t>(fs.GetPosition()))) && f.commit();
    if (!written)
        raiseExceptionF(gMsgFileWriteError, ZAV_SOURCE_FILE, __LINE__, "Could not write vehicle file \"%s\"", fileName);
}

CWorldObject* CAirplane::Clone() const
{
    // The constructor gives the copy its own controller and control tag; the assignment then
    // copies the contents across. The caller owns the result.
    auto* copy = new CAirplane;
    *copy = *this;
    return copy;
}

CAirplane& CAirplane::operator=(const CAirplane& other)
{
    if (this == &other) return *this;
    CAirVehicle::operator=(other);
    // Every field but the managers (cloned) and the controller (its contents
    // copied, this airplane kept as its airplane).
    CAirplaneControlRole* control = mControl;
    CAeroCenterManager* wings = other.mWings ? other.mWings->Clone() : nullptr;
    CAeroPartManager* parts = other.mParts ? other.mParts->Clone() : nullptr;
    DeleteManagers();
    // The system roles are copied as they stand, not cloned, so afterwards both airplanes refer to
    // the same systems.
    mElevatorControl = other.mElevatorControl;
    mAileronControl = other.mAileronControl;
    mRudderControl = other.mRudderControl;
    mElevatorTrimControl = other.mElevatorTrimControl;
    mAileronTrimControl = other.mAileronTrimControl;
    mRudderTrimControl = other.mRudderTrimControl;
    mAirBrakeControl = other.mAirBrakeControl;
    mFlapControl = other.mFlapControl;
    mHighLiftControl = other.mHighLiftControl;
    mGearControl = other.mGearControl;
    mBrakeControl = other.mBrakeControl;
    mAutopilotPanel = other.mAutopilotPanel;
    mStallWarning = other.mStallWarning;
    mGearWarning = other.mGearWarning;
    mLandingLight = other.mLandingLight;
    mNavigationLight = other.mNavigationLight;
    mWingArea = other.mWingArea;
    mWingSpan = other.mWingSpan;
    mMeanChord = other.mMeanChord;
    mCeiling = other.mCeiling;
    mCruiseSpeed = other.mCruiseSpeed;
    mApproachSpeed = other.mApproachSpeed;
    mNeverExceedSpeed = other.mNeverExceedSpeed;
    mBestClimbRate = other.mBestClimbRate;
    mClimbAOA = other.mClimbAOA;
    mLandingAOA = other.mLandingAOA;
    mStallSpeed = other.mStallSpeed;
    mMach = other.mMach;
    mTotalLift = other.mTotalLift;
    mTotalDrag = other.mTotalDrag;
    // Nothing here binds the cloned managers to this airplane's surface fields; Initialize does
    // that, so it has to run on the copy before its wings and parts can follow its own controls.
    mWings = wings;
    mParts = parts;
    mAileron = other.mAileron;
    mRudder = other.mRudder;
    mElevator = other.mElevator;
    mFlap = other.mFlap;
    mSpoiler = other.mSpoiler;
    mAppliedRudderBias = other.mAppliedRudderBias;
    mRudderBias = other.mRudderBias;
    mDynamicPressureRatio = other.mDynamicPressureRatio;
    mNeverExceedPressure = other.mNeverExceedPressure;
    mSteerOnlyOnGround = other.mSteerOnlyOnGround;
    mReactionArm = other.mReactionArm;
    mIce = other.mIce;
    mIceRate = other.mIceRate;
    mWingDeicing = other.mWingDeicing;
    mPositiveGLimit = other.mPositiveGLimit;
    mNegativeGLimit = other.mNegativeGLimit;
    mLeadingDeploy = other.mLeadingDeploy;
    mTrailingDeploy = other.mTrailingDeploy;
    mFlapDeploy = other.mFlapDeploy;
    mClassification = other.mClassification;
    mUsage = other.mUsage;
    mEnginePowerHint = other.mEnginePowerHint;
    mEnginePowerFraction = other.mEnginePowerFraction;
    mEnginesHeldStopped = other.mEnginesHeldStopped;
    mIceWarning = other.mIceWarning;
    mLastIcePercent = other.mLastIcePercent;
    mAxisWindowRequest = other.mAxisWindowRequest;
    if (control && other.mControl) {
        control->CopyContents(*other.mControl);
        control->SetAirplane(this);
    }
    return *this;
}

// ---------------------------------------------------------------- life cycle

void CAirplane::Animate()
{
    CAirVehicle::Animate();
    if (CEngineManager* engines = engineManagerOf(*this)) engines->AttachToModel();
}

// Also runs on an airplane already in use, through gAirplaneHooks.resetFlightState, so it has to
// be repeatable: it zeroes Mach and the surfaces, works out the pressures again and binds the
// managers anew.
void CAirplane::Initialize()
{
    CAirVehicle::Initialize();
    // The simple level moves the airplane by its air velocity, which a
    // situation does not keep ('bvel' is the velocity over the ground): read
    // back in flight, it would stop dead at its first frame.
    if (!IsFullSimulation() && GetBodyAirVelocity().Length() == 0.0 && GetBodyVelocity().Length() > 0.0)
        SetBodyAirVelocity(GetBodyVelocity() + GetBodyWind());
    if (mBoundingSurfaces) mBoundingSurfaces->SetProbeDistance(mReactionArm);
    mMach = 0.0;
    mAileron = mRudder = mElevator = mFlap = mSpoiler = 0.0;
    if (GetAIPilot()) LockThrottles();
    else UnlockThrottles();
    // Dynamic pressure at the never-exceed speed in sea level air. For 200 knots, about 337.6
    // ft/s, this gives about 135 lb/sq ft. With no such speed it is 0, which UpdateStickSpring
    // treats as full stiffness.
    mNeverExceedPressure = mNeverExceedSpeed * mNeverExceedSpeed * kAirplaneSeaLevelDensity * 0.5;
    if (IsFullSimulation()) {
        mDynamicPressure = 0.5 * airAt(*this).GetDensity() * GetSpeed() * GetSpeed();
        // The lower bound on the divisor keeps the ratio finite for an airplane at rest.
        mDynamicPressureRatio = mNeverExceedPressure / std::max(mDynamicPressure, kMinimumDynamicPressure);
    } else {
        mDynamicPressure = 0.0;
        // A ratio of 1 makes UpdateStickSpring give the full spring at the simple level, where no
        // dynamic pressure is worked out here.
        mDynamicPressureRatio = 1.0;
    }
    if (mWings) {
        mWings->Prepare();
        // The manager gets the address of the field, not its value, so a later change to mFlap
        // reaches the sections without another call. The fields must therefore outlive the
        // manager; the destructor deletes the managers while the members still exist.
        mWings->BindFlap(&mFlap);
        mWings->BindRudder(&mRudder);
        mWings->BindAileron(&mAileron);
        mWings->BindElevator(&mElevator);
        mWings->BindSpoiler(&mSpoiler);
    }
    if (mParts) {
        mParts->SetModel(dynamic_cast<CArticPartModel*>(GetModelManager()));
        mParts->AttachAll();
        // The visible parts are bound to the same five fields as the wing sections, so what is
        // drawn and what makes force move together.
        mParts->BindControl(VRKStr("FLAP"), &mFlap);
        mParts->BindControl(VRKStr("RUDDER"), &mRudder);
        mParts->BindControl(VRKStr("AILERON"), &mAileron);
        mParts->BindControl(VRKStr("ELEVATOR"), &mElevator);
        mParts->BindControl(VRKStr("SPOILER"), &mSpoiler);
        mParts->BindDeploy(VRKStr("LEADING"), &mLeadingDeploy);
        mParts->BindDeploy(VRKStr("TRAILING"), &mTrailingDeploy);
        mParts->BindDeploy(VRKStr("FLAP"), &mFlapDeploy);
    }
}

void CAirplane::CreateDefaultCameras()
{
    CAirVehicle::CreateDefaultCameras();
    // Traffic flies without wing sections or autopilot loops.
    delete mWings;
    // From here on GetStallSpeed answers with the stall speed from the file, and
    // ComputeAppliedForces returns before it adds any force.
    mWings = nullptr;
    mControl->DropAutopilotLoops();
}

void CAirplane::RecordState(CBlackBoxEntry& entry)
{
    CAirVehicle::RecordState(entry);
    // Only basic entries have room for the surfaces; other kinds keep just what the base recorded.
    // The slot order, aileron, rudder, elevator, flap, must match ApplyRecordedState.
    if (auto* basic = dynamic_cast<CBlackBoxBasicEntry*>(&entry)) {
        basic->controls[0] = static_cast<float>(mAileron);
        basic->controls[1] = static_cast<float>(mRudder);
        basic->controls[2] = static_cast<float>(mElevator);
        basic->controls[3] = static_cast<float>(mFlap);
    }
}

void CAirplane::ApplyRecordedState(const CBlackBoxEntry& entry)
{
    CAirVehicle::ApplyRecordedState(entry);
    if (const auto* basic = dynamic_cast<const CBlackBoxBasicEntry*>(&entry)) {
        // These are the fields the managers are bound to, so during a replay the parts follow the
        // recorded surfaces at their next update.
        mAileron = basic->controls[0];
        mRudder = basic->controls[1];
        mElevator = basic->controls[2];
        mFlap = basic->controls[3];
    }
}

// ---------------------------------------------------------------- flight model

void CAirplane::ComputeAppliedForces()
{
    // Set by CopyState when the window was not there to be raised. It is cleared before the call,
    // so one request asks for one window, and it lapses if no hook is installed.
    if (mAxisWindowRequest) {
        mAxisWindowRequest = 0;
        if (gSituationHooks.addAxisWindow) gSituationHooks.addAxisWindow(this);
    }
    // Without a never-exceed speed in the file there is nothing to hold it
    // to, as for the overspeed events.
    if (limitAirspeed && mNeverExceedSpeed > 0.0) {
        SVector velocity = GetBodyAirVelocity();
        // The limit is an indicated speed and the velocity a true one, so the test converts one
        // way and the cut-back the other. SetLength shortens the velocity but keeps its direction.
        const double limit = mNeverExceedSpeed + kOverspeedMargin;
        if (TrueToIndicated(velocity.Length()) > limit) {
            post(this, kOverspeedMessage, 3, 'mSpd');
            velocity.SetLength(IndicatedToTrue(limit));
            SetBodyAirVelocity(velocity);
        }
    }
    CAeroCenterManager* wing = mWings;
    // Without wing sections the step ends before the base is called, so the engines' forces are
    // left out too.
    if (!VRK_CHECK(wing)) return;
    CAirVehicle::ComputeAppliedForces();
    // The order matters: the coefficients build on the airflow and the height above ground, and
    // the forces on the coefficients and the air density.
    UpdateWingAirflow();
    wing->SetHeightAboveGround(GetHeightAboveGround());
    wing->ComputeCoefficients();
    wing->SetAirDensity(airAt(*this).GetDensity());
    wing->ComputeForces();
    const SVector force = wing->GetTotalForce();
    SVector moment = wing->GetTotalMoment();
    // The sections' moments are about the reference point; the body turns
    // about its centre of gravity.
    const SVector arm = SVector(0.0, mCGLimit.y, mCGLimit.z) - mRelativeCG;
    // With y up and z forward, 1000 lb of lift acting 2 ft ahead of the centre of gravity adds
    // -2000 ft lb about x.
    moment += arm.Cross(force);
    // Data that makes no number (an infinite area, a broken curve) must not
    // carry the body away: such a step has no aerodynamic force.
    if (isFiniteVector(force) && isFiniteVector(moment)) {
        mForceSum += force;
        mMomentSum += moment;
    }
    mTotalLift = wing->GetTotalLift();
    mTotalDrag = wing->GetTotalDrag();
    // Runs after the forces are taken, so a change in ice is first felt in the next step.
    UpdateWingIce(GetTimeStep());
    mDynamicPressureRatio = mNeverExceedPressure / std::max(mDynamicPressure, kMinimumDynamicPressure);
}

bool CAirplane::InIcingConditions() const { return GetIcing() != 0; }

// Needs mWings, which ComputeAppliedForces has checked by then. mIce runs from 0 to 1. While ice
// builds up, the wing gets at most 0.1 until mIce reaches 0.5, then a steep line: 0.75 gives 0.5 *
// 0.9 + 0.1 = 0.55, and 1 gives 1. De-icing clears ice ten times as fast as leaving the icing air
// does.
void CAirplane::UpdateWingIce(double dt)
{
    if (InIcingConditions() && !mWingDeicing) {
        RateLimit(1.0, mIceRate, &mIce, dt);
        // Light ice hardly shows; past half it builds up fast.
        mWings->SetIceAmount(mIce < 0.5 ? std::min(mIce, 0.1) : (2.0 * mIce - 1.0) * 0.9 + 0.1);
    } else if (mIce > 0.0) {
        RateLimit(0.0, mWingDeicing ? mIceRate * 10.0 : mIceRate, &mIce, dt);
        mWings->SetIceAmount(mIce);
    }
    // Rounded down to tens, so 0.37 gives 30, and a message goes out when the ten changes and not
    // at each step.
    const int32_t percent = static_cast<int32_t>(mIce * 10.0) * 10;
    if (enableIcingMessage == 2 && percent != mLastIcePercent) {
        mLastIcePercent = percent;
        mIceWarning.value = percent;
        post(this, mIceWarning.Format().getText(), 0x20002, 'iceW');
    }
}

void CAirplane::UpdateWingAirflow()
{
    CAeroCenterManager* wing = mWings;
    if (!VRK_CHECK(wing)) return;
    const CAir air = airAt(*this);
    const double speedSquared = GetBodyAirVelocity().LengthSquared();
    const double speed = std::sqrt(speedSquared);
    mMach = speed / air.GetSpeedOfSound();
    mDynamicPressure = 0.5 * air.GetDensity() * speedSquared;
    // Below 10 ft/s the direction of the airflow means little, so the angle of attack is set to
    // zero, then frozen, and the airflow is cleared. At higher speeds it is released before the
    // new motion is passed in.
    if (speed >= 10.0) {
        wing->FreezeAngleOfAttack(0);
        wing->SetAirMotion(GetBodyAirVelocity(), GetBodyAngularVelocity());
        wing->ComputeAirflow();
    } else {
        wing->SetAngleOfAttack(0.0);
        wing->FreezeAngleOfAttack(1);
        wing->ClearAirflow();
    }
}

// Solves weight = k * speed squared for the speed at which maximum lift just carries the weight:
// 2500 lb with k = 0.25 gives 100 ft/s. Without weight or lift the answer is 0, and without wing
// sections it is the file's value.
double CAirplane::GetStallSpeed()
{
    if (!mWings) return mStallSpeed;
    const double weight = GetTotalWeight();
    const double k = mWings->GetMaxLiftPerSpeedSquared();
    return weight > 0.0 && k > 0.0 ? std::sqrt(weight / k) : 0.0;
}

// In radians, positive when the airplane moves downward relative to its own axes: 100 ft/s forward
// and 10 down give about 0.1, or 5.7 degrees. At 10 ft/s forward or less, and when moving
// backward, it is 0.
double CAirplane::GetAngleOfAttack() const
{
    const SVector& v = GetBodyAirVelocity();
    return v.z > 10.0 ? std::atan2(-v.y, v.z) : 0.0;
}

// Positive when the airplane moves towards +x, with the same 10 ft/s threshold as the angle of
// attack.
double CAirplane::GetSideslip() const
{
    const SVector& v = GetBodyAirVelocity();
    return v.z > 10.0 ? std::atan2(v.x, v.z) : 0.0;
}

double CAirplane::GetBestGlideAngle()
{
    // Only the stability-derivative airplane knows its best glide.
    VRK_CHECK(0);
    return 0.0;
}

// Uses the totals of the last force step; zero drag gives 0 instead of a division by zero.
double CAirplane::GetLiftToDrag() const { return mTotalDrag != 0.0 ? mTotalLift / mTotalDrag : 0.0; }

CAeroCenter* CAirplane::FindWingSection(const VRKStr& name)
{
    CAeroCenterManager* wing = mWings;
    if (!VRK_CHECK(wing)) return nullptr;
    return wing->FindWingSection(name);
}

void CAirplane::SetSuspensionMode(int mode)
{
    if (CSuspensionManager* wheels = suspensionManagerOf(*this)) wheels->SetForced(mode);
}

void CAirplane::SimulateSimple()
{
    CAirVehicle::SimulateSimple();
    CEngineManager* engines = engineManagerOf(*this);
    if (!engines) return;
    // Without this check, engines stopped by StopEngines would be brought back to the idle target
    // in the next frame.
    if (mEnginesHeldStopped) {
        mEnginePowerFraction = 0.0;
        engines->SetAllRunningAt(0.0);
        return;
    }
    const bool moving = GetSpeed() > 0.0;
    const double climb = GetVerticalAirVelocity();
    double target = 0.05;
    // The first case that fits wins: a positive hint, then the ground, then a negative hint, then
    // the climb rate in ft/s. In flight without a hint, a climb of 8 gives 1.0, level flight 0.8,
    // a descent of 10 gives 0.5 and one of 30 gives 0.1. An airplane hanging motionless in the air
    // keeps 0.05.
    if (mEnginePowerHint > 0) target = 1.0;
    else if (IsOnGround()) target = moving ? 0.15 : 0.05;
    else if (mEnginePowerHint < 0) target = 0.5;
    else if (moving) target = climb > 5.0 ? 1.0 : climb > -5.0 ? 0.8 : climb >= -20.0 ? 0.5 : 0.1;
    // Power moves towards the target over several frames, so passing a threshold does not make the
    // engines jump.
    RateLimitWithFloor(target, 0.5, &mEnginePowerFraction, simulationFrameSeconds());
    engines->SetAllRunningAt(mEnginePowerFraction);
}

// ---------------------------------------------------------------- computer pilot commands

void CAirplane::SetGear(bool down)
{
    if (mGearControl) {
        if (down) mGearControl->Lower();
        else mGearControl->Raise();
        return;
    }
    // Without a gear control there is just a toggle, which would reverse a gear already where it
    // is wanted, so the present position is tested first.
    if (down ? !IsGearDown() : !IsGearUp()) ToggleGear();
}

void CAirplane::SetBrakes(float value)
{
    // Side 0 applies the value to both wheel brakes.
    if (mBrakeControl) mBrakeControl->SetFromAxis(value, 0);
}

// With the gear up the answer is false, whatever part of the airplane touches the ground.
bool CAirplane::HasLanded() const
{
    // The contact state is virtual so that a derived airplane can answer
    // for its own wheels; asking it changes nothing.
    return IsGearDown() && const_cast<CAirplane*>(this)->GetGroundContactState() != 0;
}

void CAirplane::StartEngines()
{
    mEnginesHeldStopped = false;
    // At the full level the aircraft systems carry out the start and the power fields stay as they
    // are; the code after this branch serves the simple level alone.
    if (IsFullSimulation()) {
        if (gAircraftSystemsHooks.start) gAircraftSystemsHooks.start(*this);
        return;
    }
    // Running from now on, at the idle power the simple level starts from.
    mEnginePowerFraction = std::max(mEnginePowerFraction, 0.05);
    if (CEngineManager* engines = engineManagerOf(*this)) engines->SetAllRunningAt(mEnginePowerFraction);
}

void CAirplane::StopEngines()
{
    // Set at both levels, but SimulateSimple is what reads it, holding the power at zero until
    // StartEngines clears it.
    mEnginesHeldStopped = true;
    if (IsFullSimulation()) {
        if (gAircraftSystemsHooks.stop) gAircraftSystemsHooks.stop(*this);
        return;
    }
    mEnginePowerFraction = 0.0;
    if (CEngineManager* engines = engineManagerOf(*this)) engines->SetAllRunningAt(0.0);
}

// The simple level goes by height alone: 1 ft or less counts as full contact. The full level first
// needs ground contact, then asks the wheels, and turns to the hull when there is no suspension
// manager.
int CAirplane::GetGroundContactState()
{
    if (!IsFullSimulation()) return GetHeightAboveGround() <= 1.0 ? kContactAll : kContactNot;
    if (!GetGroundContact()) return kContactNot;
    if (CSuspensionManager* wheels = suspensionManagerOf(*this)) return wheels->GetContactSummary();
    const CBoundingSurfaceManager* hull = GetBoundingSurfaces();
    const int32_t state = hull ? hull->GetContactState() : kContactNot;
    // The hull may report other states than these two; they are all passed on as partial contact.
    if (state == kContactNot || state == kContactAll) return state;
    return kContactSome;
}

void CAirplane::PostStep()
{
    CAirVehicle::PostStep();
    if (CEngineManager* engines = engineManagerOf(*this)) engines->AnimateEngines();
    // The flap angle as a share of 30 degrees, whatever its sign: 15 degrees gives 0.5, and 40 is
    // held at 1. It must be set before UpdateAll, which moves the parts bound to it.
    mTrailingDeploy = std::clamp(std::fabs(mFlap) / (30.0 * kAirplaneDegreesToRadians), 0.0, 1.0);
    if (mParts) mParts->UpdateAll();
}

void CAirplane::PostLimitEvent(const char* text, uint32_t key) { post(this, text, 3, key); }
void CAirplane::PostAirplaneEvent(const char* text, int32_t kind, uint32_t key) { post(this, text, kind, key); }

void CAirplane::CheckLimits()
{
    CAirVehicle::CheckLimits();
    const double ias = TrueToIndicated(GetSpeed());
    // A limit of 0 means none was given. The two tests are independent: with a limit of 200 knots,
    // 250 posts the first event and 310 posts both.
    if (mNeverExceedSpeed != 0.0 && static_cast<float>(ias) > mNeverExceedSpeed) PostLimitEvent("Vne Exceeded", 'eVne');
    if (mNeverExceedSpeed != 0.0 && ias > 1.5 * mNeverExceedSpeed) PostLimitEvent("Excessive Overspeed", 'eSpd');
    // Without a weight there is no load factor.
    if (GetTotalWeight() <= 0.0) return;
    // The load factor in g: in steady level flight the non-gravity force equals the weight and
    // gives 1. Both limits are signed, so the negative one is passed from above.
    const float n = static_cast<float>(GetNonGravityForce().y / GetTotalWeight());
    if (mNegativeGLimit != 0.0 && n < mNegativeGLimit) PostLimitEvent("Excessive Negative G Load", 'negG');
    if (mPositiveGLimit != 0.0 && n > mPositiveGLimit) PostLimitEvent("Excessive Positive G Load", 'posG');
}

int CAirplane::CopyState(CVehicle& other)
{
    CAirVehicle::CopyState(other);
    VRK_CHECK(GetApproachSpeed() > 0);
    VRK_CHECK(GetCruiseSpeed() > 0);
    const double s = other.GetSpeed();
    // The order of the cases matters. With an approach speed of 70 knots and a cruise speed of
    // 120, a source at 200 gives 120, and one at 30 in the air also gives 120, since this airplane
    // could not fly that slowly. On the ground the slow speed is kept. An airborne source at 100
    // fits no case, and the base's result stands.
    if (s > mCruiseSpeed) SetAirspeed(mCruiseSpeed);
    else if (s < mApproachSpeed && GetGroundContact()) SetAirspeed(s);
    else if (other.IsOnGround()) SetBodyAirVelocity(other.GetBodyAirVelocity());
    else if (s < mApproachSpeed) SetAirspeed(mCruiseSpeed);
    if (HasGear() && mGearControl) {
        // A source without retractable gear to ask is judged by ground contact: touching the
        // ground means gear down, otherwise the gear is raised.
        const bool down = other.HasGear() ? other.IsGearDown() != 0 : other.GetGroundContact() != 0;
        if (down) mGearControl->Lower();
        else mGearControl->Raise();
    }
    // Taken over in flight, the airplane goes straight onto altitude and heading hold. The 'axis'
    // window is raised if it is open; otherwise the request is left for the next
    // ComputeAppliedForces.
    if (!other.IsOnGround()) {
        if (mAutopilotPanel) {
            mAutopilotPanel->AltitudeHoldOn();
            mAutopilotPanel->HeadingHoldOn();
        }
        if (CFloatingWindow* window = gSituation ? gSituation->FindWindowByTag(STag('axis')) : nullptr)
            gSituation->BringWindowToTop(window);
        else
            mAxisWindowRequest = 1;
    }
    return 1;
}

// One of the four known types is taken as given. Anything else is decided by engine count: exactly
// two give 'pden', any other number 'psen'. Without an engine manager the answer is 0, and
// CreateSoundEffects then makes nothing.
uint32_t CAirplane::SoundEffectsKind() const
{
    const uint32_t type = GetSoundEffectsType().getCode();
    if (type == 'pden' || type == 'pdjt' || type == 'pdtp' || type == 'psen') return type;
    CEngineManager* engines = engineManagerOf(*this);
    if (!engines) return 0;
    return engines->GetEngineCount() == 2 ? 'pden' : 'psen';
}

CEquipment* CAirplane::CreateSoundEffects()
{
    const uint32_t kind = SoundEffectsKind();
    return kind && gAirplaneSoundHooks.create ? gAirplaneSoundHooks.create(*this, kind) : nullptr;
}

void CAirplane::AddFiles(StringList& files)
{
    CAirVehicle::AddFiles(files);
    // The pass number tells the controller which of the three file passes is asking; the two
    // methods below do the same with 2 and 3.
    if (mControl) mControl->AddGoalFiles(files, 1);
}

void CAirplane::AddFilesPass2(StringList& files)
{
    CAirVehicle::AddFilesPass2(files);
    if (mControl) mControl->AddGoalFiles(files, 2);
}

void CAirplane::AddFilesPass3(StringList& files)
{
    CAirVehicle::AddFilesPass3(files);
    if (mControl) mControl->AddGoalFiles(files, 3);
}

// The spring stiffens with dynamic pressure. At half the never-exceed speed the pressure is a
// quarter, the ratio 4 and the coefficient 0.25; at that speed or above it stays at 1. Roll and
// pitch share the coefficient, and the zero offsets keep the stick's rest point centred.
void CAirplane::UpdateStickSpring()
{
    // The ratio is q at Vne over the present q; at least 1 it is a full spring.
    const double c = mDynamicPressureRatio > 0.0 ? std::min(1.0 / mDynamicPressureRatio, 1.0) : 1.0;
    SetStickSpring(0.0f, 0.0f, static_cast<float>(c), static_cast<float>(c));
}

// ---------------------------------------------------------------- install

void installAirplanes()
{
    registerAirplaneControl();
    // The creators use the non-throwing new, so a failed allocation shows up as a null object,
    // which the caller has to test.
    setTypeCreator('wobj', 'aveh', []() -> CStreamableObject* { return new (std::nothrow) CAirVehicle; });
    setTypeCreator('wobj', 'plan', []() -> CStreamableObject* { return new (std::nothrow) CAirplane; });
    installDerivativeAirplanes();
    // Lets code that knows only world objects ask about airplanes; a null object counts as no
    // airplane.
    gAirplaneHooks.isAirplane = [](const CWorldObject* object) {
        return dynamic_cast<const CAirplane*>(object) != nullptr;
    };
    // Objects that are not airplanes are left alone. For an airplane the reset is a complete
    // Initialize, with the surfaces back at zero.
    gAirplaneHooks.resetFlightState = [](CWorldObject* object) {
        if (auto* airplane = dynamic_cast<CAirplane*>(object)) airplane->Initialize();
    };
}

void registerAirplaneControl()
{
    // Every situation installs the vehicles again; the AI control's creator,
    // set once at start-up, must survive that.
    if (getTypeCreator('cont', CAirplaneControlRole::kType)) return;
    setTypeCreator('cont', CAirplaneControlRole::kType,
        []() -> CStreamableObject* { return new (std::nothrow) CPlaceholderAirplaneControl; });
}
