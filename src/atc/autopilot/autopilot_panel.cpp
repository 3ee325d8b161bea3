/*
 * Turns switch presses and messages into the modes of an autopilot unit, and loads, saves and
 * copies that state. Messages pass from ReceiveMessage to AnswerData, then to GetData for a read
 * or SetRequest for a change. A typical mode setter checks that its loop exists or the unit is on,
 * clears the competing modes, stores the flag through SetSwitch and then calls ApplyModes; that
 * order matters, since the clearing also drops the flag being set. Initialize finds the control
 * surfaces and Connect the gyro, altimeter and gauges, any of which may stay null.
 */
#include "atc/autopilot/autopilot_panel.h"

#include "atc/autopilot/autopilot_master_panel.h"
#include "atc/autopilot/autopilot_panel_variants.h"

#include <cmath>
#include <cstdio>
#include <new>
#include <string>

#include "foundation/errors/app_hooks.h"
#include "foundation/errors/vrk_exception.h"
#include "foundation/math/math_util.h"
#include "foundation/objects/type_registry.h"
#include "foundation/streams/tagged_stream.h"
#include "sim/airplane/airplane.h"
#include "sim/vehicle/vehicle.h"
#include "systems/cabin/panel_address.h"
#include "systems/cabin/radio_panels.h"
#include "systems/container/systems.h"
#include "systems/controls/aero_control.h"
#include "systems/controls/control_support.h"
#include "systems/controls/trim_control.h"
#include "systems/instruments/gyros.h"
#include "systems/instruments/pitot_static.h"

namespace {

// A message sent to this system is accepted whatever its group, as long as the hardware type and
// the unit match.
constexpr uint32_t kAxisSystem = 'AXIS';

// Separates a saved flight from a vehicle file. It decides whether 'bgno' resets the switches and
// whether WriteTags adds the values the modes hold.
bool isPanelSituation(const CStream& stream) { return stream.GetStreamTag().getCode() == kSituationStream; }

void refuse(const char* item, const char* why)
{
    // This only reports. Keeping the old value is up to the caller, which must skip its own
    // assignment.
    const std::string text = std::string("Autopilot panel: '") + item + "' refused, " + why + "; the old value is kept";
    reportOtherException(text.c_str());
}

// A whole number of the message: its integer, or its real cut toward zero.
int32_t wholeOf(const EventMessage& message)
{
    // An integer in the message wins. Otherwise a real of 2.7 gives 2 and one of -2.7 gives -2.
    int32_t value = 0;
    if (message.GetInt(value)) return value;
    return TruncateToInt32(messageNumber(message));
}

// The flag items in the order they are written, each with its comment.
struct SFlagItem {
    uint32_t tag;
    // A pointer to member, not an address, so one table serves every panel: the code applies it as
    // this->*field.
    int32_t CAutopilotPanel::*field;
    const char* comment;
};

} // namespace

// Access to the protected fields for the item table.
struct SAutopilotPanelItems : CAutopilotPanel {
    // C++ lets a derived class name the protected members of its base only through itself. The
    // pointers formed that way still have the type of a CAutopilotPanel member, so they work on
    // any panel and no object of this struct is needed.
    static const SFlagItem kFlags[];
    static const SFlagItem kLateFlags[];
    static const SFlagItem kSituationFlags[];
};

// For these flags the tag alone means on: WriteTags leaves out a flag that is zero, and ReadTag
// stores 1 when it meets the tag. The order here sets the order in the file; reading matches by
// tag and does not depend on it.
const SFlagItem SAutopilotPanelItems::kFlags[] = {
    {'gTrm', &SAutopilotPanelItems::mAutoTrimAide, "-- Auto Trim Aide Enabled --"},
    {'gCrd', &SAutopilotPanelItems::mCoordinationAide, "-- Auto Coordination Aide Enabled --"},
    {'gAlt', &SAutopilotPanelItems::mVerticalRateAide, "-- Vertical Rate Hold Aide Enabled --"},
    {'gHdg', &SAutopilotPanelItems::mWingLeveler, "-- Wing Leveler Aide Enabled --"},
    {'_Alt', &SAutopilotPanelItems::mAltitudeHold, "-- Altitude Hold On --"},
    {'_Hdg', &SAutopilotPanelItems::mHeadingMode, "-- Heading Hold On --"},
    {'_Nav', &SAutopilotPanelItems::mNavMode, "-- NAV Hold On --"},
    {'_Apr', &SAutopilotPanelItems::mApproachMode, "-- Approach On --"},
    {'__BC', &SAutopilotPanelItems::mBackCourseMode, "-- Back Course On --"},
    {'apOn', &SAutopilotPanelItems::mAutopilot, "-- Autopilot Engaged --"},
};

// Written into situations only, after the unit's own items.
const SFlagItem SAutopilotPanelItems::kSituationFlags[] = {
    {'vsOn', &SAutopilotPanelItems::mVerticalSpeedMode, "-- Vertical Speed Engaged --"},
    {'altA', &SAutopilotPanelItems::mAltitudeArmed, "-- Altitude Preselect Armed --"},
};

// After the FCS switch, the flight director and the yaw damper.
const SFlagItem SAutopilotPanelItems::kLateFlags[] = {
    {'Turb', &SAutopilotPanelItems::mTurbulence, "-- Turb Engaged --"},
    {'__12', &SAutopilotPanelItems::mHalfBank, "-- Half Bank --"},
    {'_Dsc', &SAutopilotPanelItems::mDescent, "-- Descent --"},
    {'_IAS', &SAutopilotPanelItems::mIAS, "-- IAS --"},
    {'clmb', &SAutopilotPanelItems::mClimb, "-- Climb --"},
    {'Vnav', &SAutopilotPanelItems::mVNAV, "-- VNAV --"},
};

CAutopilotPanel::CAutopilotPanel() : CAutopilotPanel(STag(kSignature)) { }

CAutopilotPanel::CAutopilotPanel(STag signature) : CDependent(signature)
{
    // An engage of a loop the file lacks (a mode of a situation, an aide)
    // is told to the pilot, once, not failed as a check.
    mManager.SetMissingLoopReport([this](STag type) { TellMissingLoop(type, nullptr); });
}

CAutopilotPanel::~CAutopilotPanel()
{
    DropOwnAnnouncer(mAutopilotAnnouncer);
    DropOwnAnnouncer(mYawDamperAnnouncer);
    DropOwnAnnouncer(mTrimAnnouncer);
    DropOwnAnnouncer(mAltitudeAlertAnnouncer);
    // The reference messages belong to the panel. The gyro, altimeter, gauges and controls it
    // points to are other systems and are not deleted here.
    delete mGyroReference;
    delete mAltimeterReference;
    for (EventMessage*& reference : mNavigationReferences) delete reference;
}

// Copies settings and mode state, clones what the panel owns, and shares the pointers to controls
// and instruments, which Initialize and Connect look up again for the copy. The mark that a
// missing loop was already told is not copied, so the target keeps its own.
CAutopilotPanel& CAutopilotPanel::operator=(const CAutopilotPanel& other)
{
    if (this == &other) return *this;
    CDependent::operator=(other);
    mManager = other.mManager;
    // Each panel owns its segments, so they are cloned. A source without one empties the target's.
    mLateralSegment.reset(other.mLateralSegment ? other.mLateralSegment->Clone() : nullptr);
    mGlideSlopeSegment.reset(other.mGlideSlopeSegment ? other.mGlideSlopeSegment->Clone() : nullptr);
    mNavigationSource = other.mNavigationSource;
    // Going through the tables means a flag added to either is copied without a new line here. The
    // two flags of kSituationFlags are copied by name further down.
    for (const SFlagItem& item : SAutopilotPanelItems::kFlags) this->*item.field = other.*item.field;
    for (const SFlagItem& item : SAutopilotPanelItems::kLateFlags) this->*item.field = other.*item.field;
    mUp = other.mUp, mDown = other.mDown, mLeft = other.mLeft, mRight = other.mRight;
    mFCS = other.mFCS, mFlightDirector = other.mFlightDirector, mYawDamper = other.mYawDamper;
    mTestSwitch = other.mTestSwitch, mProfile = other.mProfile;
    mRollMode = other.mRollMode, mNavArmed = other.mNavArmed, mNavArmBlink = other.mNavArmBlink;
    mLateralCoupled = other.mLateralCoupled, mGlideSlopeCoupled = other.mGlideSlopeCoupled;
    mGoAround = other.mGoAround, mPitchSync = other.mPitchSync, mTrimLight = other.mTrimLight;
    mTestState = other.mTestState, mBlinkTimer = other.mBlinkTimer, mTestStep = other.mTestStep;
    // The distance caches start empty instead of being copied, so no distance cached for the
    // source is carried over.
    mCrossTrackCache = SDistanceCache(), mGlideCache = SDistanceCache();
    mAileron = other.mAileron, mElevator = other.mElevator, mRudder = other.mRudder;
    mAileronTrim = other.mAileronTrim, mElevatorTrim = other.mElevatorTrim, mRudderTrim = other.mRudderTrim;
    mGyro = other.mGyro, mAltimeter = other.mAltimeter;
    for (int i = 0; i < kNavigationGages; ++i) {
        mNavigationGages[i] = other.mNavigationGages[i];
        // Both halves of a gauge are carried over: the resolved pointer, and the reference from
        // which Connect can resolve it anew.
        CopyMessage(&mNavigationReferences[i], other.mNavigationReferences[i]);
    }
    CopyMessage(&mGyroReference, other.mGyroReference);
    CopyMessage(&mAltimeterReference, other.mAltimeterReference);
    mDescentLimit = other.mDescentLimit, mClimbLimit = other.mClimbLimit, mHeadingBug = other.mHeadingBug;
    mFlightDirectorPitch = other.mFlightDirectorPitch, mFlightDirectorBank = other.mFlightDirectorBank;
    mSelectedAltitude = other.mSelectedAltitude, mSelectedVerticalSpeed = other.mSelectedVerticalSpeed;
    mAltitudeArmed = other.mAltitudeArmed, mVerticalSpeedMode = other.mVerticalSpeedMode;
    mDisplayState = other.mDisplayState, mAlertLight = other.mAlertLight, mAlertMonitor = other.mAlertMonitor;
    mVNAVActive = other.mVNAVActive, mCaptureConstant = other.mCaptureConstant;
    mHeldAltitude = other.mHeldAltitude, mTurnCommand = other.mTurnCommand;
    mHeldAltitudeRead = other.mHeldAltitudeRead, mModesRead = other.mModesRead;
    mAltimeterCorrection = other.mAltimeterCorrection, mIASTarget = other.mIASTarget;
    mMachTarget = other.mMachTarget, mTransitionAltitude = other.mTransitionAltitude;
    for (int i = 0; i < 3; ++i) mClimbSchedule[i] = other.mClimbSchedule[i];
    mPitchAxis = other.mPitchAxis, mRollAxis = other.mRollAxis, mInterceptMode = other.mInterceptMode;
    mFlightDirectorOption = other.mFlightDirectorOption;
    mOptions[0] = other.mOptions[0], mOptions[1] = other.mOptions[1];
    mTestTimer = other.mTestTimer, mUnarmedTimeout = other.mUnarmedTimeout, mDisplayTimer = other.mDisplayTimer;
    mAlertBlinkTime = other.mAlertBlinkTime, mSelectionTimer = other.mSelectionTimer;
    mEngagementDelay = other.mEngagementDelay;
    ReplaceAnnouncer(mAutopilotAnnouncer, other.mAutopilotAnnouncer);
    ReplaceAnnouncer(mYawDamperAnnouncer, other.mYawDamperAnnouncer);
    ReplaceAnnouncer(mTrimAnnouncer, other.mTrimAnnouncer);
    ReplaceAnnouncer(mAltitudeAlertAnnouncer, other.mAltitudeAlertAnnouncer);
    mKnobMode = other.mKnobMode;
    return *this;
}

CSubsystem* CAutopilotPanel::Clone() { return cloneSubsystem(*this); }

CAirplane* CAutopilotPanel::Airplane() const { return airplaneOf(*this); }

// ---------------------------------------------------------------- streams

void CAutopilotPanel::ReadReference(CStream& stream, EventMessage** reference) { ReadMessage(stream, reference); }

int CAutopilotPanel::ReadTag(STag tag, CStream& stream)
{
    const uint32_t code = tag.getCode();
    // The flag tables are searched first, so a tag listed there never reaches the switch below.
    // 'vsOn' and 'altA' are in neither of these two tables and have their own cases.
    for (const SFlagItem* table : {SAutopilotPanelItems::kFlags, SAutopilotPanelItems::kLateFlags}) {
        // Held as a pointer, the table no longer knows its length, so the length is taken from the
        // array it came from.
        const size_t count = table == SAutopilotPanelItems::kFlags ? std::size(SAutopilotPanelItems::kFlags)
                                                                   : std::size(SAutopilotPanelItems::kLateFlags);
        for (size_t i = 0; i < count; ++i) {
            if (table[i].tag != code) continue;
            this->*table[i].field = 1;
            return kTagHandled;
        }
    }
    switch (code) {
    case 'bgno':
        // A situation brings the switches that were on; the others were
        // off, whatever the vehicle file set.
        if (isPanelSituation(stream)) {
            for (const SFlagItem& item : SAutopilotPanelItems::kFlags) this->*item.field = 0;
            for (const SFlagItem& item : SAutopilotPanelItems::kLateFlags) this->*item.field = 0;
            for (const SFlagItem& item : SAutopilotPanelItems::kSituationFlags) this->*item.field = 0;
            // These three are written only when not zero, so in a situation a missing tag has to
            // mean 0.
            mFCS = mFlightDirector = mYawDamper = 0;
            // The counterpart of the 'test' tag, which is written only when the state is 0.
            // Without that tag the state stays 1.
            mTestState = 1;
            // Applied at the next frame, when the unit is bound to its
            // airplane, its controls and radios: a flight loaded goes on
            // with the modes it was saved in.
            mModesRead = true;
        }
        // Cleared for a vehicle file and a situation alike. It turns true again only if a usable
        // 'hAlt' follows.
        mHeldAltitudeRead = false;
        return CDependent::ReadTag(tag, stream);
    // The presence of the tag means state 0, the reverse of the flag items, where presence means
    // 1.
    case 'test': mTestState = 0; return kTagHandled;
    case 'vsOn': mVerticalSpeedMode = 1; return kTagHandled;
    case 'altA': mAltitudeArmed = 1; return kTagHandled;
    case 'hAlt':
        mHeldAltitudeRead = ReadFinite(stream, "hAlt", mHeldAltitude);
        return kTagHandled;
    case 'AltC': ReadFinite(stream, "AltC", mSelectedAltitude); return kTagHandled;
    case 'VS_C': ReadFinite(stream, "VS_C", mSelectedVerticalSpeed); return kTagHandled;
    case 'iasT': stream.ReadInt(mIASTarget); return kTagHandled;
    case 'mchT': ReadFinite(stream, "mchT", mMachTarget); return kTagHandled;
    case '_FCS': {
        int32_t value = 0;
        stream.ReadInt(value);
        // It selects one of four gauges, or a GPS.
        if (value < -2 || value > 4) refuse("_FCS", "it must lie in -2 to 4");
        else mFCS = value;
        return kTagHandled;
    }
    case '__FD': stream.ReadInt(mFlightDirector); return kTagHandled;
    case '__YD': stream.ReadInt(mYawDamper); return kTagHandled;
    case '_Bug': stream.ReadInt(mHeadingBug); return kTagHandled;
    case 'atop':
        // Bound before its file is read, so that a damaged file is told with
        // the airplane's name.
        mManager.SetAirplane(Airplane());
        mManager.ReadObject(stream, true);
        return kTagHandled;
    case 'mDG_': ReadReference(stream, &mGyroReference); return kTagHandled;
    case 'mAlt': ReadReference(stream, &mAltimeterReference); return kTagHandled;
    case 'nav1': ReadReference(stream, &mNavigationReferences[0]); return kTagHandled;
    case 'nav2': ReadReference(stream, &mNavigationReferences[1]); return kTagHandled;
    case 'nav3': ReadReference(stream, &mNavigationReferences[2]); return kTagHandled;
    case 'nav4': ReadReference(stream, &mNavigationReferences[3]); return kTagHandled;
    // The signs matter later: SetSelectedVerticalSpeed clamps between mDescentLimit as the low end
    // and mClimbLimit as the high one. A climb limit of at least 0 and a descent limit of at most
    // 0 keep those ends in order.
    case 'upLm': {
        int32_t value = 0;
        stream.ReadInt(value);
        if (value < 0) refuse("upLm", "a climb limit cannot be negative");
        else mClimbLimit = value;
        return kTagHandled;
    }
    case 'dnLm': {
        int32_t value = 0;
        stream.ReadInt(value);
        if (value > 0) refuse("dnLm", "a descent limit cannot be positive");
        else mDescentLimit = value;
        return kTagHandled;
    }
    case 'kCap': ReadFinite(stream, "kCap", mCaptureConstant); return kTagHandled;
    case 'tAlt': stream.ReadInt(mTransitionAltitude); return kTagHandled;
    case 'clbL':
    case 'clbM':
    case 'clbH': {
        // 'clbL' fills entry 0, 'clbM' entry 1 and 'clbH' entry 2. The speed in knots comes first
        // in the stream, then the Mach number.
        SClimbSchedule& schedule = mClimbSchedule[code == 'clbL' ? 0 : code == 'clbM' ? 1 : 2];
        stream.ReadInt(schedule.knots);
        stream.ReadDouble(schedule.mach);
        return kTagHandled;
    }
    default: return CDependent::ReadTag(tag, stream);
    }
}

bool CAutopilotPanel::ReadFinite(CStream& stream, const char* item, double& field)
{
    // The result tells whether a number was taken. Only 'hAlt' uses it, to know that a held
    // altitude came with the file; the other items rely on the report alone.
    if (readFiniteDouble(stream, field)) return true;
    refuse(item, "it is not a number");
    return false;
}

// The base class writes first, then this unit's own items in a fixed order. Flags, switch
// positions and references that are off, zero or null are left out, while the heading bug and the
// autopilot specification are written every time.
void CAutopilotPanel::WriteTags(CStream& stream)
{
    CDependent::WriteTags(stream);
    for (const SFlagItem& item : SAutopilotPanelItems::kFlags)
        if (this->*item.field) stream.WriteTag(item.tag, item.comment);
    const auto writeInt = [&stream](STag tag, const char* comment, int32_t value) {
        stream.WriteTag(tag, comment);
        stream.WriteInt(value);
    };
    if (mFCS) writeInt('_FCS', "-- FCS Switch Position --", mFCS);
    if (mFlightDirector) writeInt('__FD', "-- Flight Director Engaged --", mFlightDirector);
    if (mYawDamper) writeInt('__YD', "-- Yaw Damper Engaged --", mYawDamper);
    for (const SFlagItem& item : SAutopilotPanelItems::kLateFlags)
        if (this->*item.field) stream.WriteTag(item.tag, item.comment);
    if (mTestState == 0) stream.WriteTag('test', "-- Built-in-test complete --");
    stream.WriteTag('atop', "-- Autopilot Specification --");
    mManager.WriteObject(stream);
    writeInt('_Bug', "-- Heading Bug --", mHeadingBug);
    const auto writeReference = [this, &stream](STag tag, const char* comment, EventMessage* const* reference) {
        if (!*reference) return;
        stream.WriteTag(tag, comment);
        WriteMessage(stream, reference);
    };
    writeReference('mDG_', "-- Directional Gyro System --", &mGyroReference);
    writeReference('mAlt', "-- Altimeter System --", &mAltimeterReference);
    const STag navigationTags[kNavigationGages] = {'nav1', 'nav2', 'nav3', 'nav4'};
    for (int i = 0; i < kNavigationGages; ++i)
        writeReference(navigationTags[i], "-- Navigation Gage System --", &mNavigationReferences[i]);
    // A limit is saved only when it has its proper sign; a limit of 0 writes no tag.
    if (mClimbLimit > 0) writeInt('upLm', "-- Climb Rate Limit (fpm) --", mClimbLimit);
    if (mDescentLimit < 0) writeInt('dnLm', "-- Descent Rate Limit (fpm) --", mDescentLimit);
    if (mCaptureConstant > 0.0) {
        stream.WriteTag('kCap', "-- Altitude Capture Constant (ft / fpm) --");
        stream.WriteDouble(mCaptureConstant);
    }
    // A vehicle file ends here. What follows describes a flight in progress and goes into
    // situations alone.
    if (!isPanelSituation(stream)) return;
    // What the modes hold, so that a saved flight flies on as it was: the
    // altitudes and rate the pilot set and the speeds the IAS mode took.
    for (const SFlagItem& item : SAutopilotPanelItems::kSituationFlags)
        if (this->*item.field) stream.WriteTag(item.tag, item.comment);
    // Unlike the switches above, these are written even at 0. The IAS target is kept out of the
    // table because it is stored as an integer, not a double.
    const struct {
        uint32_t tag;
        const char* comment;
        double value;
    } held[] = {
        {'hAlt', "-- Held Altitude (ft) --", mHeldAltitude},
        {'AltC', "-- Selected Altitude (ft) --", mSelectedAltitude},
        {'VS_C', "-- Selected Vertical Speed (fpm) --", mSelectedVerticalSpeed},
        {'mchT', "-- Mach Target --", mMachTarget},
    };
    for (const auto& item : held) {
        stream.WriteTag(item.tag, item.comment);
        stream.WriteDouble(item.value);
    }
    writeInt('iasT', "-- IAS Target (ft/s) --", mIASTarget);
}

void CAutopilotPanel::AddSoundFiles(StringList& files)
{
    CDependent::AddSoundFiles(files);
    // The loop manager adds the files it uses to the same list.
    mManager.CollectFiles(files);
}

// ---------------------------------------------------------------- set-up

void CAutopilotPanel::Initialize()
{
    CDependent::Initialize();
    auto* systems = dynamic_cast<CSystems*>(GetSystems());
    // Without a system container every lookup gives null, each missing control is then reported
    // through CheckOnce, and the pointers stay null. That is why code such as ClearLateralModes
    // tests a control before using it.
    const auto find = [systems](uint32_t type) -> CSubsystem* {
        return systems ? systems->FindSubsystemOfType(STag(type)) : nullptr;
    };
    // A missing control is reported; the panel then leaves it alone.
    mAileron = dynamic_cast<CAeroControl*>(find('ailr'));
    CheckOnce(mAileron != nullptr, "cAileron", ZAV_SOURCE_FILE, __LINE__);
    mElevator = dynamic_cast<CAeroControl*>(find('elvr'));
    CheckOnce(mElevator != nullptr, "cElevator", ZAV_SOURCE_FILE, __LINE__);
    mRudder = dynamic_cast<CAeroControl*>(find('rudr'));
    CheckOnce(mRudder != nullptr, "cRudder", ZAV_SOURCE_FILE, __LINE__);
    mAileronTrim = dynamic_cast<CAeroTrimControl*>(find('atrm'));
    CheckOnce(mAileronTrim != nullptr, "tAileron", ZAV_SOURCE_FILE, __LINE__);
    mElevatorTrim = dynamic_cast<CAeroTrimControl*>(find('etrm'));
    CheckOnce(mElevatorTrim != nullptr, "tElevator", ZAV_SOURCE_FILE, __LINE__);
    mRudderTrim = dynamic_cast<CAeroTrimControl*>(find('rtrm'));
    CheckOnce(mRudderTrim != nullptr, "tRudder", ZAV_SOURCE_FILE, __LINE__);
    // SetSwitch drives the first two of these when their switches change, and ClearAltitudeAlert
    // resets the last. Each use tests the pointer first.
    AnnounceOwn(mAutopilotAnnouncer, 'apOn');
    AnnounceOwn(mYawDamperAnnouncer, 'ydOn');
    AnnounceOwn(mTrimAnnouncer, 'trim');
    AnnounceOwn(mAltitudeAlertAnnouncer, 'altA');
}

void CAutopilotPanel::Connect()
{
    CDependent::Connect();
    mManager.SetAirplane(Airplane());
    // The system a reference addresses is the one that answers its 'getd'.
    const auto resolve = [this](EventMessage* reference) -> CEventHandler* {
        if (!reference) return nullptr;
        // A copy is sent, so the stored reference keeps the address it was read with and can be
        // saved or resolved again.
        EventMessage ask(*reference);
        ask.SetSender(this);
        ask.SetInt(0);
        ask.Broadcast('getd', ask.GetGroup(), ask.GetSystem());
        return ask.WasProcessed() ? ask.GetReceiver() : nullptr;
    };
    // The casts check the kind of system that answered. A reference that reaches the wrong kind
    // leaves the pointer null, as if nothing had replied.
    mGyro = dynamic_cast<CDirectionalGyro*>(resolve(mGyroReference));
    mAltimeter = dynamic_cast<CAltimeter*>(resolve(mAltimeterReference));
    for (int i = 0; i < kNavigationGages; ++i) {
        mNavigationGages[i] = dynamic_cast<CNavigationGage*>(resolve(mNavigationReferences[i]));
        // The container keeps the gauges' changes to itself: the panel hears
        // a course change as one of the gauge's own receivers.
        CNavigationGage* gage = mNavigationGages[i];
        // The panel adds itself only if it is not yet among the receivers, so a second Connect
        // does not register it twice.
        if (gage && !(gage->GetReceivers() && gage->GetReceivers()->find(this))) gage->AddReceiver(this);
    }
    // Only the unit numbered 1 is associated with the airplane here; further units skip this step.
    if (unitNumber == 1) associateWithAirplane(*this, this);
}

// ---------------------------------------------------------------- messages

bool CAutopilotPanel::GetData(STag item, double& value) const
{
    // Fills the value for a known tag; for an unknown one it returns false and leaves the value
    // untouched. Modes with several positions are reduced to on or off here, so a climb mode of 3
    // reads as 1. GetModeState gives the position itself.
    switch (item.getCode()) {
    case 'apOn': value = mAutopilot; break;
    case 'fdOn': value = mFlightDirector; break;
    case 'ydOn': value = mYawDamper; break;
    case 'Turb': value = mTurbulence; break;
    case '_Hdg': value = mHeadingMode; break;
    case '_Nav': value = mNavMode != 0; break;
    case '_Apr': value = mApproachMode != 0; break;
    case '__BC': value = mBackCourseMode != 0; break;
    case '_Alt': value = mAltitudeHold; break;
    case '_FCS': value = mFCS; break;
    case '__12': value = mHalfBank; break;
    case '_Dsc': value = mDescent; break;
    case '_IAS': value = mIAS != 0; break;
    case 'clmb': value = mClimb != 0; break;
    case 'Vnav': value = mVNAV; break;
    case 'psel': value = mProfile; break;
    case '_Bug': value = mHeadingBug; break;
    case '_ARM': value = mNavArmed; break;
    case 'CPLD': value = mLateralCoupled; break;
    case '__GS': value = mGlideSlopeCoupled; break;
    case '__GA': value = mGoAround; break;
    case 'trim': value = mTrimLight; break;
    case 'test': value = mTestState; break;
    case 'alrt': value = mAlertLight; break;
    case 'AltC': value = mSelectedAltitude; break;
    // Messages know the armed altitude as 'AltS' and the vertical speed mode as 'VS_S', while the
    // saved items and change notices use 'altA' and 'vsOn'.
    case 'AltS': value = mAltitudeArmed; break;
    case 'VS_C': value = mSelectedVerticalSpeed; break;
    case 'VS_S': value = mVerticalSpeedMode; break;
    case 'fd_P': value = mFlightDirectorPitch; break;
    case 'fd_R': value = mFlightDirectorBank; break;
    case 'gTrm': value = mAutoTrimAide; break;
    case 'gCrd': value = mCoordinationAide; break;
    case 'gHdg': value = mWingLeveler; break;
    case 'gAlt': value = mVerticalRateAide; break;
    case '__up': value = mUp; break;
    case '__dn': value = mDown; break;
    case '__lt': value = mLeft; break;
    case '__rt': value = mRight; break;
    default: return false;
    }
    return true;
}

int32_t CAutopilotPanel::GetModeState(STag item)
{
    // These four bypass GetData. '__FD' and '__YD' are tags it does not know, and for '_IAS' and
    // 'clmb' it would return only 0 or 1 where the position is wanted. Other items are cut to a
    // whole number, and an unknown one gives 0.
    switch (item.getCode()) {
    case '__FD': return mFlightDirector;
    case '__YD': return mYawDamper;
    case '_IAS': return mIAS;
    case 'clmb': return mClimb;
    default: break;
    }
    double value = 0.0;
    return GetData(item, value) ? static_cast<int32_t>(value) : 0;
}

// Returns 1 when the tag is known, not when the switch moved: a setter may refuse the request, and
// an '_FCS' position out of range is reported yet still counts as handled. 'sync' and 'calt' are
// commands that can be set but not read back through GetData.
int32_t CAutopilotPanel::SetRequest(STag item, const EventMessage& message)
{
    const int32_t v = wholeOf(message);
    switch (item.getCode()) {
    case 'apOn': SetAutopilot(v); break;
    case 'fdOn': SetFlightDirector(v); break;
    case 'ydOn': SetYawDamper(v); break;
    case 'Turb': SetTurbulence(v); break;
    case '_Hdg': SetHeadingMode(v); break;
    case '_Nav': SetNavMode(v); break;
    case '_Apr': SetApproachMode(v); break;
    case '__BC': SetBackCourseMode(v); break;
    case '_Alt': SetAltitudeHold(v); break;
    case '_FCS':
        if (v < -2 || v > 4) refuse("_FCS", "it must lie in -2 to 4");
        else SetFCS(v);
        break;
    case '__12': SetHalfBank(v); break;
    case '_Dsc': SetDescent(v); break;
    case '_IAS': SetIAS(v); break;
    case 'clmb': SetClimb(v); break;
    case 'Vnav': SetVNAV(v); break;
    case 'psel': SelectProfile(v); break;
    case '_Bug': SetHeadingBug(v); break;
    case 'test': SetTest(v); break;
    case 'sync': SetSync(v); break;
    case 'gTrm': SetAutoTrimAide(v); break;
    case 'gCrd': SetAutoCoordinationAide(v); break;
    case 'gHdg': SetWingLevelerAide(v); break;
    case 'gAlt': SetVerticalRateAide(v); break;
    case '__up': Up(v); break;
    case '__dn': Down(v); break;
    case '__lt': Left(v); break;
    case '__rt': Right(v); break;
    case 'VS_S': SetVerticalSpeedMode(v); break;
    case 'AltS': ArmAltitude(v); break;
    case 'calt': ClearAltitudeAlert(); break;
    // The altitude and the vertical speed are taken from the message again as real numbers,
    // because v has already lost its fraction.
    case 'AltC': SetSelectedAltitude(messageNumber(message)); break;
    case 'VS_C': SetSelectedVerticalSpeed(messageNumber(message)); break;
    default: return 0;
    }
    return 1;
}

int CAutopilotPanel::AnswerData(int32_t id, STag item, EventMessage& message)
{
    if (id == 'getd') {
        double value = 0.0;
        if (!GetData(item, value)) return 0;
        // These four keep their fraction. Sent as an integer, a flight director pitch of 2.6 would
        // arrive as 2.
        switch (item.getCode()) {
        case 'AltC':
        case 'VS_C':
        case 'fd_P':
        case 'fd_R': message.SetReal(value, this); break;
        default: message.SetInt(static_cast<int32_t>(value), this); break;
        }
        return 1;
    }
    // A handled request names this panel as receiver. Anything else returns 0, so that
    // ReceiveMessage passes it on to the base class.
    if (id == 'setd' && SetRequest(item, message)) {
        message.SetReceiver(this);
        return 1;
    }
    return 0;
}

int CAutopilotPanel::ReceiveMessage(int32_t id, int32_t group, EventMessage* message)
{
    if (!message) return 0;
    // A course change of a navigation gauge reaches the panel as one of the
    // gauge's receivers, whatever its address.
    if (id == 'chan') {
        for (int i = 0; i < kNavigationGages; ++i) {
            // The sender is compared as a CEventHandler, the type in which the panel registered
            // and resolved the gauges.
            if (!mNavigationGages[i] || message->GetSender() != static_cast<CEventHandler*>(mNavigationGages[i]))
                continue;
            // Gauge index 0 belongs to switch position 1, index 3 to position 4. A change of a
            // gauge that is not selected needs no new modes. Either way 0 is returned, so the
            // notice is not claimed as handled.
            if (mFCS == i + 1) ApplyModes();
            return 0;
        }
    }
    const int32_t item = message->GetUser(EventMessage::DATATAG);
    // The group of this unit or the axis system is enough as an address, but the hardware type and
    // the unit must match in both cases. Otherwise one panel would act on a message meant for
    // another.
    const bool addressed = (group == static_cast<int32_t>(unitId.getCode()) ||
                               message->GetSystem() == static_cast<int32_t>(kAxisSystem)) &&
        message->GetUser(EventMessage::HARDWARE) == hardwareType && isUnitOf(*this, *message);
    // Without a data tag (the faces asking for the panel) the dependent
    // answers, with the panel as the receiver.
    if (addressed && item != 0 && AnswerData(id, STag(static_cast<uint32_t>(item)), *message)) return 1;
    return CDependent::ReceiveMessage(id, group, message);
}

// ---------------------------------------------------------------- switches

void CAutopilotPanel::SetSwitch(STag tag, int32_t* field, int32_t value)
{
    // An unchanged value ends here, so repeated presses send no notices and do not restart an
    // announcer.
    if (*field == value) return;
    // Callers such as SetAltitudeHold test the field straight after this call, so the new value
    // must be in it on return, whether SendChange or the direct assignment put it there.
    if (msgInfo) SendChange(tag, field, value, hardwareType, unitNumber);
    else *field = value;
    switch (tag.getCode()) {
    case 'apOn':
        if (mAutopilotAnnouncer) mAutopilotAnnouncer->SetValue(value);
        break;
    // The yaw damper's switch changes under '__YD', although its announcer was set up under 'ydOn'
    // and messages use 'ydOn' as well.
    case '__YD':
        if (mYawDamperAnnouncer) mYawDamperAnnouncer->SetValue(value);
        break;
    default: break;
    }
}

// Brings the flight director on together with a mode when bit 0 of mOptions[1] is set. A director
// that is already on is left as it is.
void CAutopilotPanel::FlightDirectorWithMode()
{
    // Only the switch: the FD's own operation would clear the mode just
    // chosen.
    if (!mFlightDirector && (mOptions[1] & 1)) SetSwitch('__FD', &mFlightDirector, 1);
}

// Drops the heading, NAV, approach and back course modes along with the NAV arming. A caller sets
// its new mode after this, never before, or it would be cleared too. ApplyModes is not called
// here; that is left to the caller.
void CAutopilotPanel::ClearLateralModes(int32_t keepAides)
{
    mRollMode = 0;
    mNavArmed = 0;
    mNavArmBlink = 0;
    SetSwitch('_Hdg', &mHeadingMode, 0);
    SetSwitch('_Nav', &mNavMode, 0);
    SetSwitch('_Apr', &mApproachMode, 0);
    SetSwitch('__BC', &mBackCourseMode, 0);
    if (keepAides) return;
    SetSwitch('gHdg', &mWingLeveler, 0);
    // With the aides dropped as well, the inputs go to zero so that aileron and rudder do not keep
    // the last command given to them.
    if (mAileron) mAileron->SetAutopilotInput(0.0);
    if (mRudder) mRudder->SetAutopilotInput(0.0);
}

// The vertical counterpart of ClearLateralModes, with the same order rule for callers. The armed
// altitude is left alone, so choosing another vertical mode does not disarm the preselect.
void CAutopilotPanel::ClearVerticalModes(int32_t keepAides)
{
    mPitchSync = 0;
    mGlideSlopeCoupled = 0;
    mVNAVActive = 0;
    SetSwitch('_Alt', &mAltitudeHold, 0);
    SetSwitch('vsOn', &mVerticalSpeedMode, 0);
    SetSwitch('clmb', &mClimb, 0);
    SetSwitch('_Dsc', &mDescent, 0);
    SetSwitch('_IAS', &mIAS, 0);
    SetSwitch('Vnav', &mVNAV, 0);
    if (keepAides) return;
    SetSwitch('gAlt', &mVerticalRateAide, 0);
    if (mElevator) mElevator->SetAutopilotInput(0.0);
}

void CAutopilotPanel::SetAutoTrimAide(int32_t v)
{
    SetSwitch('gTrm', &mAutoTrimAide, v);
    ApplyTrimAide();
}

void CAutopilotPanel::SetAutoCoordinationAide(int32_t v)
{
    SetSwitch('gCrd', &mCoordinationAide, v);
    ApplyCoordinationAide();
}

void CAutopilotPanel::SetVerticalRateAide(int32_t v)
{
    ClearVerticalModes(0);
    // The director goes off before the aide is set. SetFlightDirector can call
    // ClearVerticalModes(0), which would switch 'gAlt' off again if it were already on.
    if (v && mFlightDirector) SetFlightDirector(0);
    SetSwitch('gAlt', &mVerticalRateAide, v);
    ApplyVerticalRateAide();
}

void CAutopilotPanel::SetWingLevelerAide(int32_t v)
{
    ClearLateralModes(0);
    // The same order as for the vertical rate aide: depending on its option, SetFlightDirector
    // clears the wing leveler too, so 'gHdg' has to be set afterwards.
    if (v && mFlightDirector) SetFlightDirector(0);
    SetSwitch('gHdg', &mWingLeveler, v);
    ApplyWingLeveler();
}

void CAutopilotPanel::SetAltitudeHold(int32_t v)
{
    // A unit without a pitch axis has no altitude to hold, nor one whose
    // file gives no altitude hold: the switch is refused, its light stays
    // dark.
    if (!mPitchAxis) return;
    // The loop is looked for only when the mode is being switched on with the unit on. Switching
    // it off is never refused for a missing loop.
    if (v && IsOn() && !HasLoopFor('aalt', "ALT")) return;
    ClearVerticalModes(0);
    SetSwitch('_Alt', &mAltitudeHold, IfActive(v));
    if (mAltitudeHold) {
        FlightDirectorWithMode();
        const CAirplane* airplane = Airplane();
        // The altitude to hold is the one the altimeter shows: at 5200 ft with a correction of
        // 200, 5000 is held. It is taken before ApplyModes so that the mode starts from the
        // present altitude, not an earlier one.
        if (airplane) mHeldAltitude = airplane->CWorldObject::GetPosition().altitude - mAltimeterCorrection;
    }
    ApplyModes();
}

void CAutopilotPanel::SetHeadingMode(int32_t v)
{
    // A unit without a roll axis skips the loop test, so its heading switch can still be set.
    if (v && IsOn() && mRollAxis && !HasLoopFor('ahdg', "HDG")) return;
    ClearLateralModes(0);
    SetSwitch('_Hdg', &mHeadingMode, IfActive(v));
    ApplyModes();
    if (mHeadingMode) FlightDirectorWithMode();
}

void CAutopilotPanel::SetNavMode(int32_t v)
{
    if (!IsOn()) return;
    // Decided before ClearLateralModes, which zeroes the heading flag. With heading on the value
    // is 1, otherwise 2; read after the clearing it would come out as 2 every time.
    const int32_t value = v == 0 ? 0 : mHeadingMode ? 1 : 2;
    ClearLateralModes(0);
    SetSwitch('_Nav', &mNavMode, value);
    ApplyModes();
    if (value) FlightDirectorWithMode();
}

// Works as SetNavMode does, including reading the heading flag before the clearing. Because each
// of these setters clears the lateral modes first, approach, NAV and back course replace one
// another.
void CAutopilotPanel::SetApproachMode(int32_t v)
{
    if (!IsOn()) return;
    const int32_t value = v == 0 ? 0 : mHeadingMode ? 1 : 2;
    ClearLateralModes(0);
    SetSwitch('_Apr', &mApproachMode, value);
    ApplyModes();
    if (value) FlightDirectorWithMode();
}

void CAutopilotPanel::SetBackCourseMode(int32_t v)
{
    if (!IsOn()) return;
    // As in SetNavMode, 1 records that heading was on when the mode was chosen and 2 that it was
    // not.
    const int32_t value = v == 0 ? 0 : mHeadingMode ? 1 : 2;
    ClearLateralModes(0);
    SetSwitch('__BC', &mBackCourseMode, value);
    ApplyModes();
    if (value) FlightDirectorWithMode();
}

bool CAutopilotPanel::HasLoopFor(STag loop, const char* mode)
{
    // The answer is false each time the loop is missing, but the pilot is told only once, by
    // TellMissingLoop.
    if (mManager.Find(loop)) return true;
    TellMissingLoop(loop, mode);
    return false;
}

bool CAutopilotPanel::HasAxisLoops()
{
    // Only an axis the unit has needs its loop. A missing roll loop ends the test before the pitch
    // loop is looked up. The pitch loop is not fixed: PitchModeLoop supplies its tag.
    return (!mRollAxis || HasLoopFor('ayaw', "AP")) && (!mPitchAxis || HasLoopFor(PitchModeLoop(), "AP"));
}

void CAutopilotPanel::TellMissingLoop(STag loop, const char* mode)
{
    // Once for the unit: a pilot pressing the buttons of an autopilot
    // without its loops learns it from the first, and a frame path that
    // engages a missing loop tells nothing more.
    if (mMissingLoopTold) return;
    // One mark covers the whole unit, not one loop: after a missing heading loop was told, a
    // missing altitude loop stays silent.
    mMissingLoopTold = true;
    const VRKStr& file = mManager.GetConfigurationFile();
    const std::string source =
        file.getLength() > 0 ? std::string("its file world\\") + file.getText() : std::string("no autopilot file");
    std::string text = vehicleLabel(Airplane()) + ": the autopilot has no '" + loop.getText() + "' loop (" + source +
        ")";
    // The mode is null when the report comes from the loop manager through the constructor's
    // callback, and the refusal is then left out. With "HDG" the text reads: ..., so HDG is
    // refused; the modes without their loops stay off.
    text += mode ? std::string(", so ") + mode + " is refused" : std::string();
    text += "; the modes without their loops stay off";
    std::fprintf(stderr, "%s\n", text.c_str());
    if (FILE* log = GetLogFilePointer()) std::fprintf(log, "%s\n", text.c_str());
    ShowMessage(text.c_str());
}

void CAutopilotPanel::SetAutopilot(int32_t v)
{
    // HasAxisLoops comes last because it may show a message. A switch-off, a unit that is off or a
    // missing flight director ends the test earlier and stays silent.
    const bool on = v && IsOn() && (!AutopilotNeedsFlightDirector() || mFlightDirector) && HasAxisLoops();
    SetSwitch('apOn', &mAutopilot, on ? v : 0);
    ApplyModes();
    // With the flight director already on this is skipped. SetFlightDirector does the reverse, so
    // whichever of the two comes on first synchronizes and the second joins it.
    if (mAutopilot && !mFlightDirector) Synchronize();
}

void CAutopilotPanel::SetHeadingBug(int32_t degrees) { SetSwitch('_Bug', &mHeadingBug, degrees); }

void CAutopilotPanel::SetFCS(int32_t v)
{
    // A held lateral segment was built for the old position, so the lateral modes are dropped and
    // applied while mFCS still has its old value. The second ApplyModes below then works with the
    // new one. The range is not tested here; SetRequest does that for messages.
    if (v != mFCS && mLateralSegment) {
        ClearLateralModes(0);
        ApplyModes();
    }
    SetSwitch('_FCS', &mFCS, v);
    ApplyModes();
}

void CAutopilotPanel::SetFlightDirector(int32_t v)
{
    // Option 0 drops all modes and aides, option 1 keeps the vertical rate aide and option 2 keeps
    // the wing leveler. Any other value clears nothing. This happens whether the director is going
    // on or off.
    switch (mFlightDirectorOption) {
    case 0:
        ClearLateralModes(0);
        ClearVerticalModes(0);
        break;
    case 1:
        ClearLateralModes(0);
        ClearVerticalModes(1);
        break;
    case 2:
        ClearLateralModes(1);
        ClearVerticalModes(0);
        break;
    default: break;
    }
    SetSwitch('__FD', &mFlightDirector, IfActive(v));
    if (mFlightDirector && !mAutopilot) Synchronize();
    // With bit 1 of mOptions[0] set, the autopilot does not stay engaged without its flight
    // director.
    if (!mFlightDirector && (mOptions[0] & 2)) SetAutopilot(0);
}

void CAutopilotPanel::SetYawDamper(int32_t v)
{
    SetSwitch('__YD', &mYawDamper, IfActive(v));
    ApplyModes();
}

void CAutopilotPanel::SetTest(int32_t v)
{
    SetSwitch('test', &mTestSwitch, IfActive(v));
    // Pressing the switch puts the test state back to 1. Releasing it changes only the switch, not
    // the state.
    if (mTestSwitch) mTestState = 1;
}

void CAutopilotPanel::Up(int32_t v)
{
    // The buttons step vertical modes, which only a pitch axis has.
    if (!mPitchAxis) return;
    // The release passes through here as well, so that mUp returns to 0; only a press steps the
    // mode.
    SetSwitch('__up', &mUp, v);
    if (v) PressUp();
}

void CAutopilotPanel::Down(int32_t v)
{
    if (!mPitchAxis) return;
    SetSwitch('__dn', &mDown, v);
    if (v) PressDown();
}

void CAutopilotPanel::Left(int32_t v)
{
    SetSwitch('left', &mLeft, v);
    // A left turn is commanded as 30 and a right one as -30. While the lateral mode is coupled,
    // the button's own state still changes, but neither the turn command nor the modes do.
    if (v && !mLateralCoupled) {
        mTurnCommand = 30;
        ClearLateralModes(0);
    } else if (!mLeft && !mRight) {
        // The command returns to 0 only when both buttons are up, so releasing one does not cancel
        // the turn of the other.
        mTurnCommand = 0;
    }
    ApplyModes();
}

void CAutopilotPanel::Right(int32_t v)
{
    SetSwitch('rght', &mRight, v);
    if (v && !mLateralCoupled) {
        mTurnCommand = -30;
        ClearLateralModes(0);
    } else if (!mLeft && !mRight) {
        mTurnCommand = 0;
    }
    ApplyModes();
}

void CAutopilotPanel::SetTurbulence(int32_t v)
{
    SetSwitch('Turb', &mTurbulence, IfActive(v));
    // The manager gets the stored switch, not v, because IfActive may have changed the value on
    // the way.
    mManager.SetTurbulence(mTurbulence);
}

void CAutopilotPanel::SetHalfBank(int32_t v)
{
    SetSwitch('__12', &mHalfBank, IfActive(v));
    mManager.SetHalfBank(mHalfBank);
}

void CAutopilotPanel::SetDescent(int32_t v)
{
    ClearVerticalModes(0);
    SetSwitch('_Dsc', &mDescent, IfActive(v));
    ApplyModes();
}

void CAutopilotPanel::SetClimb(int32_t v)
{
    ClearVerticalModes(0);
    SetSwitch('clmb', &mClimb, IfActive(v));
    ApplyModes();
}

void CAutopilotPanel::SetIAS(int32_t v)
{
    ClearVerticalModes(0);
    SetSwitch('_IAS', &mIAS, IfActive(v));
    // The target speed is taken before ApplyModes, so that the mode starts from the present speed
    // and not from an earlier target. With the mode refused, the old target stays.
    if (mIAS) TakePresentSpeed();
    ApplyModes();
}

void CAutopilotPanel::SetVNAV(int32_t v)
{
    SetSwitch('Vnav', &mVNAV, IfActive(v));
    // VNAV is set beside the other vertical modes: nothing is cleared and ApplyModes is not
    // called. The active mark follows the switch here, but ArmAltitude can clear the mark alone
    // and leave the switch on.
    mVNAVActive = mVNAV;
}

void CAutopilotPanel::SelectProfile(int32_t v)
{
    SetSwitch('psel', &mProfile, IfActive(v));
    // A value below 1 is the release of the button, which must not step the profile again.
    if (v < 1) return;
    // The stepped switch is written directly: the step is not announced.
    if (mIAS) {
        // IAS alternates between 1 and 2, while climb runs 1, 2, 3 and back to 1. IAS is tested
        // first, so climb is stepped only when IAS is off.
        mIAS = mIAS == 1 ? 2 : 1;
        IASMode();
    } else if (mClimb) {
        mClimb = mClimb >= 3 ? 1 : mClimb + 1;
        ClimbMode();
    }
}

void CAutopilotPanel::SetSync(int32_t v)
{
    if (v && (mFlightDirector || mAutopilot)) Synchronize();
}

void CAutopilotPanel::SetSelectedAltitude(double feet)
{
    mSelectedAltitude = feet;
    // A new altitude is not armed by itself. Any earlier arming is dropped, and ArmAltitude has to
    // be called for the new value.
    SetSwitch('altA', &mAltitudeArmed, 0);
    mAlertLight = 0;
    mAlertMonitor = 1;
    mSelectionTimer = 2.0f;
}

void CAutopilotPanel::SetSelectedVerticalSpeed(double feetPerMinute)
{
    // With limits of -1000 and 1500, a request of 2000 becomes 1500. If the mode is on, the
    // manager is given 1500 / 60 = 25 ft/s at once; otherwise the value is only stored.
    mSelectedVerticalSpeed = clampLowHigh(feetPerMinute, mDescentLimit, mClimbLimit);
    if (mVerticalSpeedMode) mManager.HoldVerticalRate(mSelectedVerticalSpeed / 60.0);
    mSelectionTimer = 2.0f;
}

void CAutopilotPanel::ArmAltitude(int32_t v)
{
    SetSwitch('altA', &mAltitudeArmed, IfActive(v));
    // Arming and disarming both take VNAV out of action, though its switch stays as it is.
    // Disarming then ends here and leaves the alert light and the monitor unchanged.
    mVNAVActive = 0;
    if (!mAltitudeArmed) return;
    mAlertLight = 0;
    mAlertMonitor = 1;
}

void CAutopilotPanel::ClearAltitudeAlert()
{
    // Puts out the light and resets the announcer, but leaves the armed switch and the monitor
    // alone.
    mAlertLight = 0;
    if (mAltitudeAlertAnnouncer) mAltitudeAlertAnnouncer->SetValue(0);
}

void CAutopilotPanel::SetVerticalSpeedMode(int32_t v)
{
    if (v && IsOn() && mPitchAxis && !HasLoopFor('avrh', "VS")) return;
    ClearVerticalModes(0);
    SetSwitch('vsOn', &mVerticalSpeedMode, IfActive(v));
    // The present rate is taken only from display state 0. In any other state the rate already
    // selected is kept.
    if (mVerticalSpeedMode && mDisplayState == 0) {
        const CAirplane* airplane = Airplane();
        // The velocity is in feet per second, hence the factor 60. A climb of 7.5 ft/s is 450 fpm
        // and selects 500; the same descent selects -500. Without an airplane the rate is 0.
        const double feetPerMinute = airplane ? airplane->GetInertialVelocity().y * 60.0 : 0.0;
        // The nearest 100 fpm, halves away from zero, climbing or
        // descending alike.
        mSelectedVerticalSpeed = std::round(feetPerMinute / 100.0) * 100.0;
        mDisplayState = 1;
        mDisplayTimer = 2.0f;
    }
    ApplyModes();
}

bool CAutopilotPanel::IsBlinkOff() { return mNavArmBlink != 0 && std::fmod(mBlinkTimer, 1.0f) >= 0.5f; }

// ---------------------------------------------------------------- creators

namespace {
// A failed allocation gives the caller a null pointer instead of an exception.
CStreamableObject* createAutopilotPanel() { return new (std::nothrow) CAutopilotPanel; }
} // namespace

// One call registers the plain panel, its variants and the master panel, so that streams naming
// these types can create them.
void installAutopilotPanels()
{
    setTypeCreator('subs', 'appl', &createAutopilotPanel);
    installAutopilotPanelVariants();
    installAutopilotMasterPanel();
}
