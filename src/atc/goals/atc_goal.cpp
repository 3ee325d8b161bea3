/*
 * Runs a controller goal as a phase machine with one active sub-goal and a stack of suspended
 * pairs of phase and sub-goal. An update offers the oldest queued controller message to the
 * frequency, then advances the sub-goal; when that ends, the newest pair is popped and its phase
 * resumes. Words are composed in the subscription's shared msg record, then queued by Say or
 * handed to a wait-ack sub-goal by TransmitWaitAck. A goal read from a stream knows only its
 * subscription's id, so Bind must supply the pointer before the goal can talk.
 */
#include "atc/goals/atc_goal.h"

#include <new>

#include "atc/atc_site.h"
#include "atc/atc_subscription.h"
#include "atc/atc_window.h"
#include "atc/goals/transmit_wait_ack.h"
#include "atc/phrases/phrase_dictionary.h"
#include "atc/phrases/zav_phrases.h"
#include "atc/radio_transmission_list.h"
#include "foundation/errors/vrk_exception.h"
#include "foundation/objects/instance.h"
#include "foundation/streams/tagged_stream.h"
#include "platform/assertion.h"
#include "scenery/navigation/comm.h"
#include "shell/startup/settings.h"
#include "sim/situation.h"
#include "sim/vehicle/vehicle.h"

namespace {

// Nesting of the goals being read: a stream that nests deeper is refused.
int32_t gATCGoalReadDepth = 0;

// Holds one level while a readATCGoal call runs. The test comes before the increment because a
// constructor that throws gets no destructor call, and the count would stay too high. Levels 1 to
// 32 pass and the 33rd raises.
struct SATCGoalReadLevel {
    SATCGoalReadLevel()
    {
        if (gATCGoalReadDepth >= CATCGoal::kMaxReadDepth)
            VRK_RAISE_F(gMsgFileReadError, "ATC goals nested deeper than %d", CATCGoal::kMaxReadDepth);
        ++gATCGoalReadDepth;
    }
    ~SATCGoalReadLevel() { --gATCGoalReadDepth; }
    SATCGoalReadLevel(const SATCGoalReadLevel&) = delete;
    SATCGoalReadLevel& operator=(const SATCGoalReadLevel&) = delete;
};

void reportGoalCheck(const char* check) { platform::checkFailed(check, ZAV_SOURCE_FILE, __LINE__); }

// Readback phrases said without the leading acknowledgement (plan extended,
// plan closed, off course).
bool readsBackWithoutRoger(int32_t readbackPhrase)
{
    return readbackPhrase == 6510 || readbackPhrase == 6520 || readbackPhrase == 7511;
}

} // namespace

std::unique_ptr<CATCGoal> readATCGoal(CStream& stream, bool nullAllowed)
{
    STag type;
    stream.ReadTagValue(type);
    if (nullAllowed && type == STag('null')) return nullptr;
    // Taken after the null tag, so an empty slot uses no level, and held until the return, because
    // ReadObject can come back here through ReadTag for a nested goal.
    SATCGoalReadLevel level;
    std::unique_ptr<CStreamableObject> made(gInstance ? gInstance->CreateInstance(STag('goal'), type) : nullptr);
    if (!made) {
        // The body of the unknown object is still in the stream; unless it is skipped, the next
        // read would start inside it.
        stream.SkipObject();
        return nullptr;
    }
    made->ReadObject(stream, true);
    // 'goal' also names the AI goals: only an ATC goal is kept.
    auto* goal = dynamic_cast<CATCGoal*>(made.get());
    if (!goal) return nullptr;
    // Ownership passes on only after the cast has succeeded. An object of another kind has been
    // read to its end and is destroyed by made.
    made.release();
    return std::unique_ptr<CATCGoal>(goal);
}

void writeATCGoal(CStream& stream, CATCGoal* goal)
{
    if (!goal) {
        stream.WriteTagValue(STag('null'));
        return;
    }
    stream.WriteTagValue(goal->GetTag());
    goal->WriteObject(stream);
}

CATCGoal::CATCGoal() = default;

CATCGoal::~CATCGoal()
{
    // The sub-goal goes first, so that its destructor can close a window it owns before this goal
    // looks for one.
    subgoal.reset();
    if (!gSituation) return;
    auto* window = dynamic_cast<CATCWindow*>(gSituation->FindWindowByTag(STag(CATCWindow::kWindowTag)));
    // A window opened by another goal stays open.
    if (window && window->IsOwnedBy(this)) gSituation->CloseWindow(window, true);
}

void CATCGoal::Start(CATCSubscription* subscription)
{
    atc = subscription;
    atcID = subscription ? subscription->GetId() : 0;
    status = kStatusRunning;
    phase = 0;
    subgoal.reset();
}

void CATCGoal::Bind(CATCSubscription* subscription)
{
    atc = subscription;
    atcID = subscription ? subscription->GetId() : 0;
    if (subgoal) subgoal->Bind(subscription);
    BindStacked(subscription);
}

int CATCGoal::ReceiveMessage(int32_t id, int32_t group, EventMessage* message)
{
    return subgoal ? subgoal->ReceiveMessage(id, group, message) : 0;
}

void CATCGoal::SendQueuedMessage()
{
    if (!atc || !gFrequencySpectrum || atc->controllerToPilot.IsEmpty()) return;
    // Clearness is judged at the transmitter's position. On a busy frequency the message stays at
    // the head of the queue for a later update.
    if (!gFrequencySpectrum->IsFrequencyClear(atc->frequency, atc->GetTransmitterPosition())) return;
    // Off the queue before it goes on the air: a message that fails is
    // reported once, not every frame.
    const CRadioTransmission message(*atc->controllerToPilot.Front());
    atc->controllerToPilot.Pop();
    gFrequencySpectrum->Transmit(message);
}

void CATCGoal::EndSubgoal()
{
    // The ended sub-goal is destroyed before Pop writes the suspended phase into phase and hands
    // back the sub-goal saved with it.
    subgoal.reset();
    subgoal = Pop(phase);
}

// Only in the transmit phase does a failed sub-goal fail this goal too. In other phases its result
// is dropped and just its end counts.
void CATCGoal::UpdateSubgoal(float seconds)
{
    if (phase == kPhaseTransmit) {
        if (subgoal) subgoal->Update(seconds);
        // A transmit phase without a sub-goal counts as a finished one, so the goal resumes its
        // suspended phase instead of waiting forever.
        const int32_t ended = subgoal ? subgoal->status : kStatusSuccess;
        if (ended != kStatusRunning) {
            if (ended == kStatusFailure) status = kStatusFailure;
            EndSubgoal();
        }
    } else if (subgoal) {
        subgoal->Update(seconds);
        if (subgoal->status != kStatusRunning) EndSubgoal();
    }
    // Tested after the sub-goal's step, so a pair resumed with phase 1001 or 1002 ends this goal
    // in the same update.
    if (phase == kPhaseSuccess) status = kStatusSuccess;
    if (phase == kPhaseFail) status = kStatusFailure;
}

void CATCGoal::Update(float seconds)
{
    SendQueuedMessage();
    UpdateSubgoal(seconds);
}

const char* CATCGoal::GetPhaseText(int32_t value) const
{
    switch (value) {
    case 0: return "none";
    case kPhaseTransmit: return "transmit";
    case kPhaseSuccess: return "success";
    case kPhaseFail: return "fail";
    default: return "???";
    }
}

// The name and the phase text come from virtual calls, so a derived goal gets its own words here
// without a version of its own.
std::string CATCGoal::StatusLine(int32_t depth, const char* detail) const
{
    // Appended piece by piece: GCC 12 at -O2 and above takes the prepend of
    // "(" + std::to_string(...) for an overlapping copy and warns.
    std::string line = "(";
    line += std::to_string(depth);
    line += ": ";
    line += GetClassName();
    line += ",";
    line += GetPhaseText(phase);
    if (detail) {
        line += " ";
        line += detail;
    }
    line += ") ";
    return line;
}

void CATCGoal::GetStatusText(std::vector<std::string>& list, int32_t depth) const
{
    list.push_back(StatusLine(depth));
    if (subgoal) subgoal->GetStatusText(list, depth + 1);
}

void CATCGoal::ShowMenu()
{
    if (subgoal) subgoal->ShowMenu();
}

int CATCGoal::ReadTag(STag tag, CStream& stream)
{
    switch (tag.getCode()) {
    case 'phas': stream.ReadInt(phase); break;
    case 'stts': stream.ReadInt(status); break;
    case 'atcI': stream.ReadInt(atcID); break;
    // Null is not expected, because WriteTags leaves the tag out when there is no sub-goal.
    case 'goal': subgoal = readATCGoal(stream, false); break;
    default: return CGoalStack::ReadTag(tag, stream);
    }
    return kTagHandled;
}

void CATCGoal::WriteTags(CStream& stream)
{
    CGoalStack::WriteTags(stream);
    stream.WriteTag('phas', "---- phase ----");
    stream.WriteInt(phase);
    stream.WriteTag('stts', "---- status ----");
    stream.WriteInt(status);
    stream.WriteTag('atcI', "---- atcID ----");
    // Between reading and Bind there is no pointer; writing the id that was read keeps the link to
    // the subscription.
    stream.WriteInt(atc ? atc->GetId() : atcID);
    if (subgoal) {
        const std::string comment = std::string("-subgoal: ") + subgoal->GetClassName();
        stream.WriteTag('goal', comment.c_str());
        writeATCGoal(stream, subgoal.get());
    }
}

// ---- saying things

void CATCGoal::PrepareReadback(CATCSubscription& subscription, CRadioTransmission& message)
{
    if (!message.NeedsReadback()) {
        // A message composed in a reused record keeps no earlier read-back.
        message.readbackText.clear();
        message.readbackWaves.clear();
        return;
    }
    // The pilot's words are built in a separate record, so the text and waves the controller is
    // about to say stay untouched.
    CRadioTransmission scratch;
    subscription.PreparePilotMessage(scratch);
    // Only the first item decides about the leading phrase 1160, whatever read-backs the later
    // items carry.
    if (!readsBackWithoutRoger(message.phrases[0].readbackPhraseId))
        subscription.AddPhrase(scratch, 1160, STag('rogr'), -1);
    const int32_t items = message.phraseCount < CRadioTransmission::kMaxPhrases ? message.phraseCount
                                                                                : CRadioTransmission::kMaxPhrases;
    for (int32_t i = 0; i < items; ++i) {
        const SPhraseItem& item = message.phrases[static_cast<size_t>(i)];
        // A negative id marks an item that the pilot does not repeat.
        if (item.readbackPhraseId >= 0) subscription.AddPhrase(scratch, item.readbackPhraseId, STag('rdbk'), -1);
    }
    message.readbackText = scratch.text;
    message.readbackWaves = scratch.waves;
}

CATCGoal* CATCGoal::TransmitWaitAck()
{
    if (!atc) return nullptr;
    if (!(atc->msg.phraseCount > 0)) reportGoalCheck("atc->msg.phraseCount > 0");
    PrepareReadback(*atc, atc->msg);
    // The pair must be saved before phase and subgoal are overwritten. A goal in phase 3 goes to
    // 1000 and back to 3 when the wait-ack ends, so a caller that wants to continue elsewhere sets
    // phase before the call. The returned sub-goal stays owned by this goal.
    Push(phase, std::move(subgoal));
    phase = kPhaseTransmit;
    subgoal = std::make_unique<CGoalTransmitWaitAck>(atc, atc->msg);
    return subgoal.get();
}

void CATCGoal::Say()
{
    if (!atc) return;
    if (!(atc->msg.phraseCount > 0)) reportGoalCheck("atc->msg.phraseCount > 0");
    // The queue gets msg as it stands at the Push, so the read-back has to be filled in before.
    PrepareReadback(*atc, atc->msg);
    if (!atc->controllerToPilot.Push(atc->msg)) reportGoalCheck("controllerToPilot has room");
}

void CATCGoal::ChooseVoice(int32_t speakerType, int32_t serviceType)
{
    constexpr int32_t kMaxVoices = 20;
    int32_t voices[kMaxVoices] = {};
    int32_t count = 0;
    if (gPhrases) gPhrases->GetSpeakersOfType(speakerType, voices, count, kMaxVoices);
    // A controller whose voice file was damaged still talks, in words the
    // user can read: the pilots' voices speak the controllers' grammar.
    if (count <= 0 && speakerType == kSpeakerATC && gPhrases)
        gPhrases->GetSpeakersOfType(kSpeakerPilot, voices, count, kMaxVoices);
    if (!atc) return;
    if (count <= 0) {
        // The damaged voice file was told when it was read; the facility
        // serves without words rather than not at all.
        atc->atcSpeakerNumber = -1;
        return;
    }
    // Centers share the first voice, whatever their names.
    if (serviceType == kCommCenter) {
        atc->atcSpeakerNumber = voices[0];
        return;
    }
    const VRKStr name = atc->GetSiteName();
    // The voice follows from the service and the site's name, so a facility keeps its voice as
    // long as the voice list is the same. The cast to signed char gives the same sum on platforms
    // where plain char is unsigned. The sum can be negative, hence the second modulo: -7 with 5
    // voices gives -2, then 3.
    int32_t sum = serviceType;
    for (const char* c = name.getText(); *c; ++c) sum += static_cast<signed char>(*c);
    atc->atcSpeakerNumber = voices[((sum % count) + count) % count];
}

// ---- the menu pattern

bool CATCGoal::IsATCWindowShown()
{
    return gSituation && gSituation->FindWindowByTag(STag(CATCWindow::kWindowTag));
}

// The lines are taken by value, so the inserted title does not reach the caller's list. Without a
// situation, or without memory for the window, no menu appears and nothing is reported.
void CATCGoal::OpenMenu(const char* title, std::vector<std::string> lines, const std::vector<std::string>& choices)
{
    if (!gSituation) return;
    if (title && showServiceNames) {
        VRKStr text(title);
        if (atc) text.substitute(atc->GetSiteName());
        lines.insert(lines.begin(), text.getText());
    }
    auto* window = new (std::nothrow) CATCWindow(lines, choices, this);
    if (!window) return;
    gSituation->AddWindow(window, false, true);
    gSituation->SetActiveWindow(window);
}

bool CATCGoal::GetChoice(EventMessage* message, int32_t& choice)
{
    if (!message || message->GetDataType() != EventMessage::kTypeInt) {
        reportGoalCheck("message->dataType == kIntData");
        return false;
    }
    return message->GetInt(choice);
}

// Listens at the airplane, where the pilot speaks, while SendQueuedMessage listens at the
// transmitter.
bool CATCGoal::IsClearAtAirplane() const
{
    if (!atc || !gFrequencySpectrum || !atc->GetVehicle()) return false;
    return gFrequencySpectrum->IsFrequencyClear(atc->frequency, atc->GetVehicle()->GetPosition());
}

// Neither the queue nor a test of the frequency stands in between; a caller that must not talk
// over others asks IsClearAtAirplane first.
void CATCGoal::TransmitPilotMessage()
{
    if (atc && gFrequencySpectrum) gFrequencySpectrum->Transmit(atc->msg);
}
