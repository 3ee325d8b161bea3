/*
 * Holds one radio contact between an airplane and a site: two message queues, its own copy of the
 * facility, a taxi route and a tree of goals that is driven by Update. Attach supplies site, radio
 * and vehicle as plain pointers, and many queries hand the vehicle's position to the site or its
 * runway, with a neutral answer when one of them is absent. A saved conversation is read tag by
 * tag into one subscription, then TakeConversation moves it into another, re-addresses the queued
 * messages and binds the goals. Read-backs go through a small adapter that presents the radio's
 * queues to the shared acknowledgement code.
 */
#include "atc/atc_subscription.h"

#include <cmath>

#include "atc/atc_site.h"
#include "atc/goals/atc_goal.h"
#include "avionics/radio/radio.h"
#include "avionics/radio/transponder.h"
#include "foundation/errors/vrk_exception.h"
#include "foundation/objects/instance.h"
#include "foundation/streams/tagged_stream.h"
#include "platform/assertion.h"
#include "scenery/airports/airport.h"
#include "scenery/airports/runway.h"
#include "scenery/navigation/comm.h"
#include "sim/airplane/airplane.h"
#include "sim/navigation/flight_plan.h"
#include "sim/navigation/segment.h"
#include "sim/situation.h"
#include "sim/vehicle/radio_acknowledgement.h"
#include "sim/vehicle/vehicle.h"

namespace {

// Counts up from 0 and never steps back: after the first subscription takes 0, PeekNextId returns
// 1.
int32_t gNextSubscriptionId = 0;

} // namespace

// Every construction uses up an id, even for an object made only to be filled from a stream. The
// route exists from the start because later code uses taxiPath without a null test.
CATCSubscription::CATCSubscription() : taxiPath(std::make_unique<CSegmentManager>()), id(gNextSubscriptionId++) {}

// Defined where the owned types are complete, as unique_ptr needs in order to delete them.
CATCSubscription::~CATCSubscription() = default;

int32_t CATCSubscription::PeekNextId() { return gNextSubscriptionId; }

// Without a facility the result is 0, so every bit test on it fails.
int32_t CATCSubscription::GetServiceBits() const { return comm ? comm->GetType() : 0; }

// Null removes the facility. Otherwise the copy is finished before the old one is replaced, so
// even the subscription's own facility may be passed in.
void CATCSubscription::SetComm(const CComm* facility)
{
    if (!facility) {
        comm.reset();
        return;
    }
    auto copy = std::make_unique<CComm>();
    copy->CopyFrom(*facility);
    comm = std::move(copy);
}

// The pointers are borrowed, not owned. Messages already queued keep their old frequency and
// sender until ReAddress runs.
void CATCSubscription::Attach(CATCSite* owner, CRadio* tunedRadio, CVehicle* ownerVehicle, float tunedFrequency)
{
    site = owner;
    radio = tunedRadio;
    vehicle = ownerVehicle;
    frequency = tunedFrequency;
}

namespace {

// Each held message in turn, oldest first, goes back into its place.
void reAddressQueue(const CATCSubscription& owner, CRadioTransmissionQueue& queue)
{
    // The count is taken once, because each pass puts its message back and the queue would never
    // run empty. With three messages, three rounds restore the original order. Copying before Pop
    // keeps the content that Front only points to, and popping before Push leaves room even in a
    // full queue.
    for (int32_t left = queue.GetCount(); left > 0; --left) {
        CRadioTransmission message(*queue.Front());
        queue.Pop();
        owner.ReAddress(message);
        queue.Push(message);
    }
}

} // namespace

// Site, radio, vehicle, frequency, listeners and facility are not taken over. They must be set on
// this object beforehand, since ReAddress stamps the queued messages with them.
void CATCSubscription::TakeConversation(CATCSubscription& restored)
{
    // Assignment copies the messages; each queue keeps its own identity.
    pilotToController = restored.pilotToController;
    controllerToPilot = restored.controllerToPilot;
    restored.pilotToController.Clear();
    restored.controllerToPilot.Clear();
    msg = restored.msg;
    lastTransmission = restored.lastTransmission;
    desiredAltitude = restored.desiredAltitude;
    desiredMagneticHeading = restored.desiredMagneticHeading;
    useAbbreviatedCallsign = restored.useAbbreviatedCallsign;
    taxiPath = std::move(restored.taxiPath);
    // The source gets a fresh empty route, so it can still be written or searched after the move.
    restored.taxiPath = std::make_unique<CSegmentManager>();
    vfr = restored.vfr;
    desiredSquawkCode = restored.desiredSquawkCode;
    atisCode = restored.atisCode;
    returnValue = restored.returnValue;
    atcSpeakerNumber = restored.atcSpeakerNumber;
    pilotSpeakerNumber = restored.pilotSpeakerNumber;
    ReAddress();
    // Without a restored goal the present one stays. A moved tree is bound to its new owner rather
    // than started, unlike the new tree in StartGoal.
    if (restored.goal) {
        goal = std::move(restored.goal);
        goal->Bind(this);
    }
}

void CATCSubscription::ReAddress()
{
    reAddressQueue(*this, pilotToController);
    reAddressQueue(*this, controllerToPilot);
}

// The two listeners swap places with the direction of the message. The sender is a queue identity:
// the radio's incoming queue for the pilot, pilotToController for the controller. Where radio,
// vehicle or site is absent, the matching field keeps its old value.
void CATCSubscription::ReAddress(CRadioTransmission& message) const
{
    message.atcID = id;
    message.frequency = frequency;
    if (message.pilotWasSender) {
        if (radio) message.sender = radio->GetQueue().GetIdentity();
        message.senderListener = pilotListener;
        message.receiverListener = atcListener;
        if (vehicle) message.senderName = vehicle->GetTailNumber().getText();
        return;
    }
    message.sender = pilotToController.GetIdentity();
    message.senderListener = atcListener;
    message.receiverListener = pilotListener;
    if (site) message.senderName = site->GetName().getText();
}

// Each tag is handled by itself, so their order in the stream does not matter, and a field whose
// tag is absent keeps its present value. Site, radio and vehicle are not stored and have to come
// from Attach.
int CATCSubscription::ReadTag(STag tag, CStream& stream)
{
    switch (tag.getCode()) {
    case 'pltT': pilotToController.ReadObject(stream, true); break;
    case 'cntr': controllerToPilot.ReadObject(stream, true); break;
    case 'msg_': msg.ReadObject(stream, true); break;
    case 'lstT': lastTransmission.ReadObject(stream, true); break;
    case 'dalt': stream.ReadFloat(desiredAltitude); break;
    case 'dhed': stream.ReadFloat(desiredMagneticHeading); break;
    case 'sAbb': stream.ReadInt(useAbbreviatedCallsign); break;
    case 'taxi': taxiPath->ReadObject(stream, true); break;
    case 'vfr_': stream.ReadInt(vfr); break;
    case 'sqwk': stream.ReadInt(desiredSquawkCode); break;
    case 'tsCd': stream.ReadChar(atisCode); break;
    case 'frqn': stream.ReadFloat(frequency); break;
    case 'goal': {
        // 'goal' also names the AI goals: only an ATC goal is kept.
        goal = readATCGoal(stream, false);
        break;
    }
    case 'rtrn': stream.ReadInt(returnValue); break;
    case 'tcVc': stream.ReadInt(atcSpeakerNumber); break;
    case 'pltV': stream.ReadInt(pilotSpeakerNumber); break;
    case 'atln': stream.ReadInt(atcListener); break;
    case 'plln': stream.ReadInt(pilotListener); break;
    // The id written is the counter's next value; a restored subscription
    // keeps the fresh one it took when it was made.
    case 'cont': {
        // The value must still be consumed, or the next tag would be read from the wrong place.
        int32_t ignored = 0;
        stream.ReadInt(ignored);
        break;
    }
    default: return CStreamableObject::ReadTag(tag, stream);
    }
    return kTagHandled;
}

// Either service bit is enough to leave the conversation out: 0x84 & 0xC0 gives 0x80, so only the
// base class's tags are written, while 0x04 gives 0 and everything follows. Each tag here needs
// its case in ReadTag, with the same value type.
void CATCSubscription::WriteTags(CStream& stream)
{
    CStreamableObject::WriteTags(stream);
    // Centre and ATIS conversations are not kept: they start afresh.
    if (GetServiceBits() & (0x40 | 0x80)) return;
    stream.WriteTag('pltT', "---- pilotToController ----");
    pilotToController.WriteObject(stream);
    stream.WriteTag('cntr', "---- controllerToPilot ----");
    controllerToPilot.WriteObject(stream);
    stream.WriteTag('msg_', "---- msg ----");
    msg.WriteObject(stream);
    stream.WriteTag('lstT', "---- lastTransmission ----");
    lastTransmission.WriteObject(stream);
    stream.WriteTag('dalt', "---- desiredAltitude ----");
    stream.WriteFloat(desiredAltitude);
    stream.WriteTag('dhed', "---- desiredMagneticHeading ----");
    stream.WriteFloat(desiredMagneticHeading);
    stream.WriteTag('sAbb', "---- useAbbreviatedCallsign ----");
    stream.WriteInt(useAbbreviatedCallsign);
    // An empty route is left out; the reader then keeps the empty one from its constructor.
    if (taxiPath->GetEntryCount() > 0) {
        stream.WriteTag('taxi', "---- taxiway path----");
        taxiPath->WriteObject(stream);
    }
    stream.WriteTag('vfr_', "---- vfr ----");
    stream.WriteInt(vfr);
    stream.WriteTag('sqwk', "---- desiredSquawkCode ----");
    stream.WriteInt(desiredSquawkCode);
    if (atisCode != 0) {
        stream.WriteTag('tsCd', "---- atisCode ----");
        stream.WriteChar(atisCode);
    }
    stream.WriteTag('frqn', "---- frequency ----");
    stream.WriteFloat(frequency);
    if (goal) {
        stream.WriteTag('goal', "---- goal tree ----");
        writeATCGoal(stream, goal.get());
    }
    stream.WriteTag('rtrn', "---- returnValue ----");
    stream.WriteInt(returnValue);
    stream.WriteTag('tcVc', "---- atcSpeakerNumber ----");
    stream.WriteInt(atcSpeakerNumber);
    stream.WriteTag('pltV', "---- pilotSpeakerNumber ----");
    stream.WriteInt(pilotSpeakerNumber);
    stream.WriteTag('cont', "---- count ----");
    stream.WriteInt(gNextSubscriptionId);
    stream.WriteTag('atln', "---- atc listener ID ----");
    stream.WriteInt(atcListener);
    stream.WriteTag('plln', "----  ----");
    stream.WriteInt(pilotListener);
}

// ---- queries for goals

SPosition CATCSubscription::GetTransmitterPosition() const
{
    // The airport's position wins over the facility's, which serves only a site without an
    // airport.
    if (site && site->GetAirport()) return site->GetAirportPosition();
    if (comm) return comm->GetPosition();
    // Reached only with neither airport nor facility, so this check fails and reports it before
    // the default position is returned.
    VRK_CHECK(site && site->GetAirport());
    return SPosition();
}

bool CATCSubscription::IsPlayerAirplane() const
{
    return vehicle && vehicle->TestGestalt(kGestaltUserVehicle) != 0;
}

CAirport* CATCSubscription::GetAirport() const { return site ? site->GetAirport() : nullptr; }

// A plan of another type gives null, just as a missing vehicle does.
CFlightPlan* CATCSubscription::GetFlightPlan() const
{
    return vehicle ? dynamic_cast<CFlightPlan*>(vehicle->GetFlightPlan()) : nullptr;
}

VRKStr CATCSubscription::GetSiteName() const { return site ? site->GetName() : VRKStr(); }

// The site owns a separate CAirport object, so the situation's one is matched by key, not by
// pointer. The first match is returned.
CWorldObject* CATCSubscription::FindAirportObject() const
{
    const CAirport* airport = GetAirport();
    if (!airport || !gSituation) return nullptr;
    CWorldObjectIter walk(gSituation->GetAirportList());
    while (CWorldObject* each = walk.next()) {
        const auto* candidate = dynamic_cast<const CAirport*>(each);
        if (candidate && candidate->GetKey() == airport->GetKey()) return each;
    }
    return nullptr;
}

// The lateral value is measured from the runway's edge and is negative between the edges. On a
// runway 150 ft wide and 6000 ft long, 200 ft off the centerline gives 200 - 75 = 125, which
// passes, and the distance along must lie between -130 and 1500 ft.
bool CATCSubscription::IsAtTakeoffPosition() const
{
    if (!VRK_CHECK(vehicle != NULL) || !VRK_CHECK(site != NULL)) return false;
    CRunway* runway = site->GetActiveRunway();
    const CRunwayEndData* end = site->GetActiveRunwayEnd();
    if (!runway || !end) return false;
    const SPosition& at = vehicle->GetPosition();
    const double lateral = std::fabs(runway->GetLateralOffset(at, *end)) - runway->width / 2.0;
    const double along = runway->GetLongitudinalOffset(at, *end);
    return lateral < 200.0 && along > -130.0 && along < runway->length / 4.0;
}

// The limit is strict: exactly 300 is no longer near.
bool CATCSubscription::IsNear(const SPosition& position) const
{
    return vehicle && vehicle->GetPosition().DistanceTo(position) < 300.0;
}

// Having no active runway is reported as a failed check here, whereas IsAtTakeoffPosition quietly
// returns false.
bool CATCSubscription::IsOnActiveRunway() const
{
    if (!VRK_CHECK(vehicle != NULL) || !VRK_CHECK(site != NULL)) return false;
    const CRunway* runway = site->GetActiveRunway();
    if (!runway) {
        platform::checkFailed("site->activeRunway != NULL", ZAV_SOURCE_FILE, __LINE__);
        return false;
    }
    return runway->Contains(vehicle->GetPosition());
}

bool CATCSubscription::IsOnAirport() const
{
    const CAirport* airport = GetAirport();
    return airport && vehicle && airport->Contains(vehicle->GetPosition());
}

// Routes start where the airplane stands, facing its heading (radians).
bool CATCSubscription::FindTaxiPathToActiveRunway()
{
    // The site appends to the route it is given, so old segments must go first or the new ones
    // would follow them. Clearing before the test also means that a missing site or vehicle leaves
    // an empty route.
    taxiPath->DeleteAll();
    if (!site || !vehicle) return false;
    return site->FindTaxiPathToActiveRunway(vehicle->GetPosition(), vehicle->GetAngles().y, *taxiPath);
}

// The end position is left untouched when site or vehicle is missing, so use it only after a true
// result.
bool CATCSubscription::FindTaxiPathToNode(SPosition& end)
{
    taxiPath->DeleteAll();
    if (!site || !vehicle) return false;
    return site->FindTaxiPathToNode(vehicle->GetPosition(), vehicle->GetAngles().y, *taxiPath, end);
}

bool CATCSubscription::ClaimRunway() { return site && vehicle && site->ClaimActiveRunway(vehicle); }

void CATCSubscription::ReleaseRunway()
{
    if (site && vehicle) site->ReleaseActiveRunway(vehicle);
}

// A result of 0.0 can mean a missing site or vehicle as well as a position level with the
// threshold.
double CATCSubscription::AlongRunwayDistance() const
{
    return site && vehicle ? site->AlongRunwayDistance(vehicle->GetPosition()) : 0.0;
}

double CATCSubscription::CrossRunwayDistance() const
{
    return site && vehicle ? site->CrossRunwayDistance(vehicle->GetPosition()) : 0.0;
}

SPosition CATCSubscription::PointFromRunway(double milesAlong, double milesAcross) const
{
    return site ? site->PointFromRunway(milesAlong, milesAcross) : SPosition();
}

bool CATCSubscription::IsSquawkInUse(int32_t code) const { return site && site->IsSquawkInUse(code, this); }

// Four fifths of the ceiling, with the fraction cut off: 10001 gives 8000. The result is 0 for a
// vehicle that is not a CAirplane.
int32_t CATCSubscription::CruiseCeiling() const
{
    const auto* airplane = dynamic_cast<const CAirplane*>(vehicle);
    return airplane ? static_cast<int32_t>(airplane->GetCeiling() * 0.8) : 0;
}

// The result is -1 without a vehicle or transponder, and in any mode other than on or altitude.
// The static cast is unchecked and relies on GetRadio returning a CRadio or null; the dynamic cast
// then tests for a transponder.
int32_t CATCSubscription::GetTransponderCode() const
{
    if (!vehicle) return -1;
    const auto* transponder =
        dynamic_cast<const CTransponder*>(static_cast<CRadio*>(vehicle->GetRadio(CRadio::kTransponder, 1)));
    if (!transponder) return -1;
    const int32_t mode = transponder->GetMode();
    return mode == CTransponder::kModeOn || mode == CTransponder::kModeAltitude ? transponder->GetCode() : -1;
}

namespace {

// The subscribed radio's queues as the acknowledgement sees them: the
// incoming calls carry their read-back text and waves, the replies are
// the pilot messages the subscription prepared.
class CSubscribedRadioQueues : public CRadioQueues, public CRadioParty {
public:
    // Both references are borrowed, so the adapter must not outlive the call that creates it.
    CSubscribedRadioQueues(CATCSubscription& subscription, CRadio& radio) : subscription(subscription), radio(radio) {}

    bool HasIncoming() const override { return !radio.GetQueue().IsEmpty(); }
    bool CanSend() const override { return !radio.GetSecondQueue().IsFull(); }
    const SRadioCall& FirstIncoming() const override
    {
        // Rebuilt on each call, so a returned reference shows new content after the next one. With
        // an empty queue the call stays invalid; a message without phrases is valid with kind 0.
        first = SRadioCall();
        if (const CRadioTransmission* oldest = radio.GetQueue().Front()) {
            first.kind = oldest->phraseCount > 0 ? oldest->phrases[0].tag.getCode() : 0;
            first.names[0] = oldest->readbackText;
            first.names[1] = oldest->readbackWaves;
            first.valid = true;
        }
        return first;
    }
    void DropIncoming() override { radio.GetQueue().Pop(); }
    void SetUpReply(SRadioCall& reply) override
    {
        // Must run before Compose, which replaces only text, waves and phrases and leaves the rest
        // of the prepared message as it was set here.
        subscription.PreparePilotMessage(prepared);
        reply.valid = true;
    }
    void Send(const SRadioCall& call) override { radio.GetSecondQueue().Push(Compose(call)); }
    // The prepared pilot message carrying the reply's words.
    const CRadioTransmission& Compose(const SRadioCall& call)
    {
        prepared.text = call.names[0];
        prepared.waves = call.names[1];
        prepared.phraseCount = 1;
        prepared.phrases[0] = SPhraseItem{0, 0, STag(call.kind)};
        return prepared;
    }

private:
    CATCSubscription& subscription;
    CRadio& radio;
    CRadioTransmission prepared;
    mutable SRadioCall first;
};

} // namespace

// The adapter is passed twice because it plays both parts, the queues and the answering party.
// Replies leave through Send into the radio's second queue.
void CATCSubscription::SendReadback()
{
    if (!radio) return;
    CSubscribedRadioQueues queues(*this, *radio);
    acknowledgeRadioCalls(queues, queues);
}

// Hands the composed message to the caller and does not push it itself. The output is written only
// on success, and the assignment copies the message before the local adapter goes.
bool CATCSubscription::BuildReadback(CRadioTransmission& readback)
{
    if (!radio) return false;
    CSubscribedRadioQueues queues(*this, *radio);
    SRadioCall reply;
    if (!acknowledgeRadioCall(queues, queues, reply) || !reply.valid) return false;
    readback = queues.Compose(reply);
    return true;
}

// ---- the controller's goals

void CATCSubscription::SetServiceBits(int32_t bits)
{
    if (comm) comm->SetType(bits);
}

// The old tree goes first, so a failed creation leaves the subscription without a goal, which
// Update and ShowMenu accept.
void CATCSubscription::StartGoal()
{
    goal.reset();
    std::unique_ptr<CStreamableObject> made(gInstance ? gInstance->CreateInstance(STag('goal'), STag('atop')) : nullptr);
    auto* root = dynamic_cast<CATCGoal*>(made.get());
    if (!root) return;
    // Ownership passes only after the cast has succeeded; an object of another type is still
    // destroyed by its first owner.
    made.release();
    goal.reset(root);
    goal->Start(this);
}

void CATCSubscription::Update(float seconds)
{
    if (goal) goal->Update(seconds);
}

void CATCSubscription::ShowMenu()
{
    if (goal) goal->ShowMenu();
}

// Appends to the caller's lines without clearing them; the heading appears even without a goal.
void CATCSubscription::PrintGoals(std::vector<std::string>& lines) const
{
    lines.emplace_back("ATC");
    if (goal) goal->GetStatusText(lines, 0);
}
