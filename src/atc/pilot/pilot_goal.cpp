#include "atc/pilot/pilot_goal.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "atc/ai_goals/goal.h"
#include "atc/atc_log.h"
#include "atc/atc_site.h"
#include "atc/atc_subscription.h"
#include "atc/goals/phase_goal_stack_impl.h"
#include "atc/control/airplane_control.h"
#include "atc/pilot/pilot_errors.h"
#include "atc/radio_transmission_list.h"
#include "avionics/radio/radio.h"
#include "foundation/errors/vrk_exception.h"
#include "foundation/math/math_util.h"
#include "foundation/objects/instance.h"
#include "foundation/streams/tagged_stream.h"
#include "platform/assertion.h"
#include "scenery/airports/airport.h"
#include "scenery/navigation/comm.h"
#include "sim/airplane/airplane.h"
#include "sim/situation.h"

// ---- the flight information

CFlightInfo::CFlightInfo() = default;
CFlightInfo::~CFlightInfo() = default;

// ---- the stack

void SPilotGoalStackTraits::Raise(const char* message)
{
    raisePilotError(message);
}

std::unique_ptr<CPilotGoal> SPilotGoalStackTraits::Read(CStream& stream)
{
    return readPilotGoal(stream, true);
}

void SPilotGoalStackTraits::Write(CStream& stream, CPilotGoal* goal)
{
    writePilotGoal(stream, goal);
}

template class TPhaseGoalStack<CPilotGoal, 19, SPilotGoalStackTraits>;

CPilotGoalStack::CPilotGoalStack() = default;

CPilotGoalStack::~CPilotGoalStack() = default;

// ---- goal items in streams

namespace {

// Sub-goals nested deeper than this are refused when read: a crafted stream
// would otherwise recurse without bound.
constexpr int32_t kMaxPilotReadDepth = 32;
thread_local int32_t gPilotReadDepth = 0;
thread_local int32_t gPilotGoalsSkipped = 0;

struct SPilotReadLevel {
    SPilotReadLevel()
    {
        if (gPilotReadDepth >= kMaxPilotReadDepth)
            VRK_RAISE_F(gMsgFileReadError, "Pilot goals are nested more than %d deep", kMaxPilotReadDepth);
        ++gPilotReadDepth;
    }
    ~SPilotReadLevel() { --gPilotReadDepth; }
    SPilotReadLevel(const SPilotReadLevel&) = delete;
    SPilotReadLevel& operator=(const SPilotReadLevel&) = delete;
};

} // namespace

std::unique_ptr<CPilotGoal> readPilotGoal(CStream& stream, bool nullAllowed)
{
    STag type;
    stream.ReadTagValue(type);
    if (nullAllowed && type == STag('null')) return nullptr;
    SPilotReadLevel level;
    std::unique_ptr<CStreamableObject> made(gInstance ? gInstance->CreateInstance(STag('plgl'), type) : nullptr);
    auto* goal = dynamic_cast<CPilotGoal*>(made.get());
    if (!goal) {
        ++gPilotGoalsSkipped;
        stream.SkipObject();
        return nullptr;
    }
    made.release();
    std::unique_ptr<CPilotGoal> owned(goal);
    owned->ReadObject(stream, true);
    return owned;
}

int32_t takeSkippedPilotGoals()
{
    const int32_t skipped = gPilotGoalsSkipped;
    gPilotGoalsSkipped = 0;
    return skipped;
}

void writePilotGoal(CStream& stream, CPilotGoal* goal)
{
    if (!goal) {
        stream.WriteTagValue(STag('null'));
        return;
    }
    stream.WriteTagValue(goal->GetTag());
    goal->WriteObject(stream);
}

// ---- the goal

CPilotGoal::CPilotGoal() = default;

CPilotGoal::~CPilotGoal() { CPilotGoal::Clear(); }

void CPilotGoal::Clear()
{
    CPilotGoalStack::Clear();
    subGoal.reset();
}

void CPilotGoal::Start(CFlightInfo* flightInfo)
{
    info = flightInfo;
    phase = 0;
    status = kStatusRunning;
    subGoal.reset();
    timer = 0.0f;
}

void CPilotGoal::Update()
{
    if (subGoal) {
        subGoal->Update();
        if (subGoal->status != kStatusRunning) EndSubGoal();
    }
    if (phase == kPhaseSuccess) status = kStatusSuccess;
    else if (phase == kPhaseFail) status = kStatusFailure;
}

const char* CPilotGoal::GetPhaseLabel(int32_t) const { return nullptr; }

void CPilotGoal::Describe(std::vector<std::string>& list, int32_t depth) const
{
    const char* label = GetPhaseLabel(phase);
    if (!label) {
        switch (phase) {
        case 0: label = "none"; break;
        case kPhaseSuccess: label = "success"; break;
        case kPhaseFail: label = "fail"; break;
        default: label = "?"; break;
        }
    }
    char line[256];
    std::snprintf(line, sizeof line, "(%d: %s,%s) ", static_cast<int>(depth), GetClassName(), label);
    list.emplace_back(line);
    if (subGoal) subGoal->Describe(list, depth + 1);
}

void CPilotGoal::Bind(CFlightInfo* flightInfo)
{
    info = flightInfo;
    for (int32_t i = 0; i < GetCount(); ++i)
        if (CPilotGoal* stacked = GetStackedGoal(i)) stacked->Bind(flightInfo);
    if (subGoal) subGoal->Bind(flightInfo);
}

namespace {

// Within this height (ft) a kinematic airplane is on the ground, as its own
// contact state counts it.
constexpr double kPilotGroundContact = 1.0;
// How fast (rad/s) a kinematic airplane held on the ground lowers its nose
// and levels its wings.
constexpr double kPilotLevelingRate = 10.0 * 3.14159265358979323846 / 180.0;
// The climb (ft/s) the terrain guard lifts an airplane at when the airplane
// gives none of its own.
constexpr double kPilotGuardClimb = 30.0;

} // namespace

bool CPilotGoal::KeepAboveGround(CAirplane& airplane, double feet)
{
    if (!airplane.IsLoFidelitySim()) return false;
    const double height = airplane.GetHeightAboveGround();
    if (height >= feet) return false;
    const double dAlt = feet - height;
    if (!(dAlt > 0)) platform::checkFailed("dAlt > 0", ZAV_SOURCE_FILE, __LINE__);
    // Lifted at a climb, never at once: the guard would otherwise throw the
    // airplane hundreds of feet up in one frame. The climb is over and above
    // a descent the holds fly, so the airplane goes up all the same; one
    // under the ground comes onto it at once.
    const double sinking = std::max(-airplane.GetInertialAirVelocity().y, 0.0);
    const double climb = std::max(airplane.GetBestClimbRate(), kPilotGuardClimb);
    const double lift = std::min(dAlt, std::max((climb + sinking) * airplane.GetTimeStep(), -height));
    if (!(lift > 0.0)) return false;
    // The height above ground is read at the centre of gravity: placed anew,
    // the airplane is lifted there as well.
    SPosition position = airplane.GetPosition();
    position.altitude += lift;
    airplane.SetPosition(position);
    airplane.PlacementChanged();
    return true;
}

bool CPilotGoal::StayOnGround(CAirplane& airplane, bool liftingOff)
{
    if (!airplane.IsLoFidelitySim()) return false;
    // The surface from the globe: the kinematic level's own ground probe
    // loses it once the airplane is a little below it, and then lets it
    // sink on at whatever rate its holds give.
    const double ground = airplane.GetGroundElevation();
    SPosition position = airplane.GetPosition();
    const bool below = position.altitude < ground;
    // Down, the airplane is held on the surface both ways until its takeoff
    // lifts off: the holds of a flare or of a climb would otherwise lift it
    // off the ground as it rolls.
    const bool held = !liftingOff && position.altitude - ground <= kPilotGroundContact;
    if (below || (held && position.altitude != ground)) {
        position.altitude = ground;
        airplane.SetPosition(position);
        airplane.PlacementChanged();
    }
    SVector velocity = airplane.GetInertialAirVelocity();
    const double step = airplane.GetTimeStep();
    if (held) {
        // Nose down and wings level, at a rate: a flare's attitude would
        // carry the airplane up again as soon as it rolls on.
        SVector angles = airplane.GetAngles();
        RateLimit(0.0, kPilotLevelingRate, &angles.x, step);
        RateLimit(0.0, kPilotLevelingRate, &angles.z, step);
        airplane.SetAngles(angles);
        velocity.y = 0.0;
        airplane.SetInertialAirVelocity(velocity);
        return below;
    }
    // Nor does this frame's step take it below: a descent that would comes
    // down onto the surface.
    const double room = position.altitude - ground;
    if (velocity.y < 0.0 && velocity.y * step < -room) {
        velocity.y = step > 0.0 ? -room / step : 0.0;
        airplane.SetInertialAirVelocity(velocity);
    }
    return below;
}

bool CPilotGoal::LeavesTheGround() const { return subGoal && subGoal->LeavesTheGround(); }

int CPilotGoal::ReadTag(STag tag, CStream& stream)
{
    switch (tag.getCode()) {
    case 'phas': stream.ReadInt(phase); break;
    case 'stts': stream.ReadInt(status); break;
    case 'subg': {
        std::unique_ptr<CPilotGoal> read = readPilotGoal(stream, false);
        if (read) read->Bind(info);
        subGoal = std::move(read);
        break;
    }
    default: return CPilotGoalStack::ReadTag(tag, stream);
    }
    return kTagHandled;
}

void CPilotGoal::WriteTags(CStream& stream)
{
    CPilotGoalStack::WriteTags(stream);
    stream.WriteTag('phas', "--phase ");
    stream.WriteInt(phase);
    stream.WriteTag('stts', "--status ");
    stream.WriteInt(status);
    if (subGoal) {
        const std::string comment = std::string("- subgoal ") + subGoal->GetClassName() + " ";
        stream.WriteTag('subg', comment.c_str());
        writePilotGoal(stream, subGoal.get());
    }
}

void CPilotGoal::StartSubGoal(int32_t resumePhase, std::unique_ptr<CPilotGoal> goal, int32_t showPhase)
{
    Push(resumePhase, std::move(subGoal));
    subGoal = std::move(goal);
    phase = showPhase;
}

void CPilotGoal::EndSubGoal()
{
    subGoal.reset();
    subGoal = Pop(phase);
}

// ---- ATC through com radio 1

namespace {

const char* pilotServiceName(int32_t type)
{
    switch (type) {
    case 1: return "tower";
    case 2: return "clearance";
    case 4: return "ground";
    case 8: return "approach";
    case 16: return "departure";
    case 32: return "fss";
    case 64: return "center";
    case 128: return "atis";
    default: return "???";
    }
}

} // namespace

bool CPilotGoal::TuneTo(const CComm& comm, CATCSite* site)
{
    if (!info || !info->radio) platform::checkFailed("info->radio != NULL", ZAV_SOURCE_FILE, __LINE__);
    // Exact to the kHz, as every frequency comparison of the radios is.
    const float frequency = static_cast<float>(std::round(comm.GetFrequency(0) * 1000.0) / 1000.0);
    // A frequency outside the radio's band (a facility at 0 MHz) would be
    // clamped onto the band's edge and tune something else.
    const bool tunable = info->radio->InRange(frequency);
    info->atc = info->radio->GetSubscription();
    const CComm* held = info->atc ? info->atc->GetComm() : nullptr;
    // The same service of another site is another facility: a tower still
    // held from the last departure must not answer for the field ahead.
    const bool otherSite = info->atc && site && info->atc->GetSite() != site;
    if (tunable && (!info->atc || !held || held->GetType() != comm.GetType() || otherSite)) {
        const std::unique_ptr<CComm> copy(comm.Clone());
        info->radio->SetCommFrequencyWithComm(frequency, copy.get(), 0);
    }
    info->atc = tunable ? info->radio->GetSubscription() : nullptr;
    if (!info->atc) {
        const VRKStr name = site ? site->GetName() : VRKStr("");
        char what[160];
        std::snprintf(what, sizeof what, "%s %s at freq %.3f", name.getText(), pilotServiceName(comm.GetType()),
            static_cast<double>(frequency));
        if (info->failedTune != what) writeATCLog("Failed to tune %s", what);
        info->failedTune = what;
        return false;
    }
    info->site = info->atc->GetSite();
    if (!info->site) platform::checkFailed("info->site != NULL", ZAV_SOURCE_FILE, __LINE__);
    return true;
}

bool CPilotGoal::SendRequest()
{
    if (!info || !info->radio) platform::checkFailed("info->radio != NULL", ZAV_SOURCE_FILE, __LINE__);
    if (!info->atc) return false;
    CRadioTransmissionQueue& outgoing = info->radio->GetSecondQueue();
    if (outgoing.IsFull()) return false;
    return outgoing.Push(info->atc->msg);
}

const CRadioTransmission* CPilotGoal::PeekReply() const
{
    if (!info || !info->atc || !info->radio) return nullptr;
    return info->radio->GetQueue().Front();
}

void CPilotGoal::HearPhrase(const SPhraseItem&) { }

bool CPilotGoal::ReadReplies()
{
    const CRadioTransmission* oldest = PeekReply();
    if (!oldest) return false;
    // A copy: acting on a phrase may retune the radio, which may clear the queue.
    const CRadioTransmission message(*oldest);
    const int32_t phrases = std::min(message.phraseCount, CRadioTransmission::kMaxPhrases);
    for (int32_t i = 0; i < phrases; ++i) HearPhrase(message.phrases[static_cast<size_t>(i)]);
    if (message.NeedsReadback() && info->atc) Acknowledge(info->atc);
    return true;
}

void CPilotGoal::Acknowledge(CATCSubscription* subscription)
{
    if (!subscription || !info || !info->radio) return;
    CRadioTransmission readback;
    if (!subscription->BuildReadback(readback)) {
        // No room to answer: the message is taken as heard all the same, so
        // the actions it asked for are not taken twice; the controller's
        // "say again?" is read back once there is room.
        if (!info->radio->GetQueue().IsEmpty()) info->radio->GetQueue().Pop();
        return;
    }
    auto wait = makePilotGoal<CPilotTransmitWaitAck>(info);
    wait->SetTransmission(readback);
    StartSubGoal(phase, std::move(wait), kPhaseTransmit);
}

// ---- the airplane control and the airplane

CAirplane* CPilotGoal::Airplane() const { return info ? info->airplane : nullptr; }

bool CPilotGoal::IsOnGround() const
{
    CAirplane* airplane = Airplane();
    return airplane && airplane->GetGroundContactState() != 0;
}

CAirplaneControl* CPilotGoal::Control() const
{
    CAirplane* airplane = Airplane();
    return airplane ? dynamic_cast<CAirplaneControl*>(airplane->GetAirplaneControl()) : nullptr;
}

void CPilotGoal::CommandSpeed(double feetPerSecond)
{
    if (CAirplaneControl* control = Control()) control->HoldSpeed(feetPerSecond);
}

void CPilotGoal::CommandHeading(double radians)
{
    if (CAirplaneControl* control = Control()) control->HoldHeading(radians);
}

void CPilotGoal::CommandAltitude(double feet)
{
    if (CAirplaneControl* control = Control()) control->HoldAltitude(feet);
}

void CPilotGoal::CommandVerticalRate(double feetPerSecond)
{
    if (CAirplaneControl* control = Control()) control->HoldVerticalRate(feetPerSecond);
}

void CPilotGoal::CommandSegment(const CSegment* segment)
{
    if (CAirplaneControl* control = Control()) control->SteerLateral(segment);
}

void CPilotGoal::CommandGroundSegment(const CSegment* segment)
{
    if (CAirplaneControl* control = Control()) control->SteerGroundSegment(segment);
}

void CPilotGoal::ReleaseHolds()
{
    if (CAirplaneControl* control = Control()) control->ReleaseControls();
}

void CPilotGoal::SetConfiguration(int32_t stage)
{
    if (CAirplane* airplane = Airplane()) airplane->SetFlightPhase(stage);
}

void CPilotGoal::SetGear(bool down)
{
    if (CAirplane* airplane = Airplane()) airplane->SetGear(down);
}

void CPilotGoal::SetBrakes(float value)
{
    if (CAirplane* airplane = Airplane()) airplane->SetBrakes(value);
}

CGoal* CPilotGoal::CreateControlGoal(STag tag, const CSegmentManager* segments)
{
    CAirplaneControl* control = Control();
    if (!control) return nullptr;
    std::unique_ptr<CGoal> record(CreateGoal(tag));
    return control->ResetWithGoal(*record, segments);
}

void CPilotGoal::SetControlAirport(const CAirport* airport)
{
    CAirplaneControl* control = Control();
    if (!control || !airport) return;
    control->SetAirport(*airport);
    // The site's runway lies in the site's own airport: the control's copy
    // has its own records of the same end.
    const CRunwayEndData* end = info && info->site ? info->site->GetActiveRunwayEnd() : nullptr;
    if (end) control->ChooseRunwayEnd(end->identifier.getText());
}

float CPilotGoal::FrameSeconds() { return gSituation ? gSituation->GetFrameSeconds() : 0.0f; }

// ---- saying a read-back

void CPilotTransmitWaitAck::Start(CFlightInfo* flightInfo)
{
    CPilotGoal::Start(flightInfo);
    transmissionTime = 0.0f;
}

const char* CPilotTransmitWaitAck::GetPhaseLabel(int32_t value) const
{
    switch (value) {
    case kWaitChannel: return "waiting for channel";
    case kHaveChannel: return "have channel";
    case kSayMessage: return "say message";
    default: return nullptr;
    }
}

void CPilotTransmitWaitAck::Describe(std::vector<std::string>& list, int32_t) const
{
    const char* label = GetPhaseLabel(phase);
    char line[256];
    std::snprintf(line, sizeof line, "(%s,%s) ", GetClassName(), label ? label : "?");
    list.emplace_back(line);
}

void CPilotTransmitWaitAck::Update()
{
    CPilotGoal::Update();
    if (!gFrequencySpectrum) return;
    switch (phase) {
    case kWaitChannel:
        if (gFrequencySpectrum->IsFrequencyClear(transmission.frequency, transmission.llPos)) phase = kHaveChannel;
        break;
    case kHaveChannel:
        // The phase moves on first: a message whose waves fail is reported
        // once, not every frame.
        phase = kSayMessage;
        transmissionTime = transmission.GetDuration();
        gFrequencySpectrum->Transmit(transmission);
        break;
    case kSayMessage:
        timer += FrameSeconds();
        if (timer > transmissionTime) {
            status = kStatusSuccess;
            timer = 0.0f;
        }
        break;
    default: break;
    }
}

int CPilotTransmitWaitAck::ReadTag(STag tag, CStream& stream)
{
    switch (tag.getCode()) {
    case 'trns': transmission.ReadObject(stream, true); break;
    case 'tmr_': stream.ReadFloat(timer); break;
    case 'trtm': stream.ReadFloat(transmissionTime); break;
    default: return CPilotGoal::ReadTag(tag, stream);
    }
    return kTagHandled;
}

void CPilotTransmitWaitAck::WriteTags(CStream& stream)
{
    CPilotGoal::WriteTags(stream);
    stream.WriteTag('trns', "---- transmission ----");
    transmission.WriteObject(stream);
    stream.WriteTag('tmr_', "---- timer ----");
    stream.WriteFloat(timer);
    stream.WriteTag('trtm', "---- transmissionTime ----");
    stream.WriteFloat(transmissionTime);
}
