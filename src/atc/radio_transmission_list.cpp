/*
 * Carries messages from senders to tuned listeners over simulated time. Transmit stores a timed
 * copy and lets the user's radios play it at once; Update ages the copies and, when one runs out,
 * pushes it to the queue of the listener it is addressed to. One vector owns the listeners and a
 * second finds them by number, so the two must change together. Frequencies are compared for exact
 * equality, so sender and listener have to hold the same value.
 */
#include "atc/radio_transmission_list.h"

#include <algorithm>
#include <new>

#include "atc/atc_log.h"
#include "avionics/radio/radio.h"
#include "avionics/radio/radio_transmission.h"
#include "foundation/errors/vrk_exception.h"
#include "platform/assertion.h"
#include "sim/situation.h"
#include "sim/vehicle/vehicle.h"

CRadioTransmissionList* gFrequencySpectrum = nullptr;
std::function<void(const CRadioTransmission& heard)> gUserHearsTransmission;

namespace {

// FindNearest starts here: a later transmission must be strictly nearer.
constexpr double kFarAway = 1e20;

} // namespace

CRadioTransmissionList::CRadioTransmissionList() = default;

CRadioTransmissionList::~CRadioTransmissionList()
{
    listeners.clear();
    onAir.clear();
}

SListener* CRadioTransmissionList::ListenerOf(int32_t number) const
{
    // The negative test covers -1, the number of a message without addressee. An untuned number is
    // still in bounds and yields the null left in its slot.
    if (number < 0 || static_cast<size_t>(number) >= byNumber.size()) return nullptr;
    return byNumber[static_cast<size_t>(number)];
}

const SListener* CRadioTransmissionList::FindListener(int32_t number) const { return ListenerOf(number); }

const CRadioTransmission* CRadioTransmissionList::GetTransmission(int32_t index) const
{
    if (index < 0 || static_cast<size_t>(index) >= onAir.size()) return nullptr;
    return onAir[static_cast<size_t>(index)].get();
}

SListener& CRadioTransmissionList::NewListener()
{
    auto* made = new (std::nothrow) SListener;
    if (!made) VRK_RAISE("No memory for new listener", gMsgOutOfMemory);
    std::unique_ptr<SListener> listener(made);
    // The table never shrinks, so its size is the next unused number: after listeners 0, 1 and 2
    // the next is 3, even if only one of them is still tuned.
    listener->number = static_cast<int32_t>(byNumber.size());
    byNumber.push_back(listener.get());
    listeners.push_back(std::move(listener));
    return *made;
}

int32_t CRadioTransmissionList::TuneRadio(const char* name, CRadio& radio, float frequency, bool hearsLive,
    const SPosition& position, CRadioTransmissionQueue& queue)
{
    SListener* listener = nullptr;
    for (const std::unique_ptr<SListener>& each : listeners) {
        if (each->radioId != radio.GetRadioId()) continue;
        // Tuning again to the same frequency keeps the number, and with it the messages under way
        // to this listener. On another frequency the old listener goes, those messages lose their
        // addressee, and a new number is given.
        if (each->tunedFrequency == frequency) listener = each.get();
        else Untune(each->number);
        // The loop must end here, because Untune erases from the very vector it walks. One match
        // is enough, as a radio has at most one listener.
        break;
    }
    if (!listener) listener = &NewListener();
    listener->owner = &radio;
    listener->radio = &radio;
    listener->radioId = radio.GetRadioId();
    listener->tunedFrequency = frequency;
    listener->position = position;
    listener->queue = &queue;
    listener->hearsLive = hearsLive ? 1 : 0;
    listener->name = name ? name : "";
    const int32_t number = listener->number;

    // The user hears a message already under way.
    if (hearsLive) {
        if (CRadioTransmission* heard = FindNearest(frequency, position)) {
            radio.PlayTransmission(heard);
            radio.ShowTransmissionText(heard);
        }
    }
    writeATCLog("%s (%d) tuned to %3.2f and became listener %d\n", listener->name.c_str(), number,
        static_cast<double>(frequency), number);
    return number;
}

int32_t CRadioTransmissionList::TuneListener(const char* name, const void* owner, float frequency,
    const SPosition& position, CRadioTransmissionQueue& queue)
{
    SListener* listener = nullptr;
    for (const std::unique_ptr<SListener>& each : listeners) {
        // Controller listeners are told apart by their negative radio id; for a radio's listener
        // the owner is the radio itself, so the owner alone is not the test.
        if (each->radioId >= 0 || each->owner != owner) continue;
        if (each->tunedFrequency == frequency) listener = each.get();
        else Untune(each->number);
        break;
    }
    if (!listener) listener = &NewListener();
    listener->owner = owner;
    listener->radio = nullptr;
    listener->radioId = -1;
    listener->tunedFrequency = frequency;
    listener->position = position;
    listener->queue = &queue;
    listener->hearsLive = 0;
    listener->name = name ? name : "";
    writeATCLog("%s (%d) tuned to %3.2f and became listener %d\n", listener->name.c_str(), listener->number,
        static_cast<double>(frequency), listener->number);
    return listener->number;
}

void CRadioTransmissionList::MoveListener(int32_t number, const SPosition& position)
{
    if (SListener* listener = ListenerOf(number)) listener->position = position;
}

void CRadioTransmissionList::DropListener(SListener& listener)
{
    const int32_t number = listener.number;
    for (const std::unique_ptr<CRadioTransmission>& each : onAir) {
        if (each->receiverListener != number) continue;
        // Only the address is removed. The message stays on the air until its time is up, can
        // still be heard and still keeps the frequency busy.
        each->receiverListener = -1;
        writeATCLog("msg removed (%s)\n", each->text.c_str());
    }
    writeATCLog("%s (%d) untuned from %3.2f\n", listener.name.c_str(), number,
        static_cast<double>(listener.tunedFrequency));
    // The slot is emptied, not erased, so the other listeners' numbers remain valid as indexes.
    byNumber[static_cast<size_t>(number)] = nullptr;
    const auto found = std::find_if(listeners.begin(), listeners.end(),
        [&](const std::unique_ptr<SListener>& each) { return each.get() == &listener; });
    // This destroys the listener, so the reference passed in is dead from here on; the log line
    // and the slot above had to come first.
    if (found != listeners.end()) listeners.erase(found);
}

void CRadioTransmissionList::Untune(int32_t number)
{
    SListener* listener = ListenerOf(number);
    if (!listener) {
        writeATCLog("untune: could not find listener %d\n", number);
        return;
    }
    // Has to precede DropListener, which destroys the listener. ForgetRadio skips this step
    // because its radio is going away.
    if (listener->hearsLive && listener->radio) listener->radio->StopVoice();
    DropListener(*listener);
}

void CRadioTransmissionList::ForgetRadio(int32_t radioId)
{
    // Controllers all carry -1, so without this test a call with -1 would drop every one of them.
    if (radioId < 0) return;
    // Each erase invalidates the iterators, so the search starts again from the front until no
    // listener has the id.
    for (;;) {
        const auto found = std::find_if(listeners.begin(), listeners.end(),
            [&](const std::unique_ptr<SListener>& each) { return each->radioId == radioId; });
        if (found == listeners.end()) return;
        DropListener(**found);
    }
}

bool CRadioTransmissionList::IsFrequencyClear(float frequency, const SPosition& position) const
{
    for (const std::unique_ptr<CRadioTransmission>& each : onAir) {
        // The limit itself is out of range: a transmitter exactly 792000 feet away leaves the
        // frequency clear, one at 791999 blocks it.
        if (each->frequency == frequency && position.DistanceTo(each->llPos) < kRadioRangeFeet) return false;
    }
    return true;
}

CRadioTransmission* CRadioTransmissionList::FindNearest(float frequency, const SPosition& position)
{
    CRadioTransmission* nearest = nullptr;
    double best = kFarAway;
    for (const std::unique_ptr<CRadioTransmission>& each : onAir) {
        if (each->frequency != frequency) continue;
        const double distance = position.DistanceTo(each->llPos);
        if (distance < kRadioRangeFeet && distance < best) {
            best = distance;
            nearest = each.get();
        }
    }
    // Stored in the shared message, so each query that picks it overwrites the distance; the value
    // belongs to the latest caller's position.
    if (nearest) nearest->transmitterDistance = static_cast<float>(best);
    return nearest;
}

void CRadioTransmissionList::Transmit(const CRadioTransmission& t)
{
    if (!VRK_CHECK(t.frequency != 0.0) || !VRK_CHECK(t.sender != 0)) return;
    // A bad wave raises here, before the message goes on the air; the timer
    // and the duration of a message read from a stream count for nothing.
    const float duration = t.GetDuration();
    std::unique_ptr<CRadioTransmission> clone(t.Clone());
    clone->timer = 0.0f;
    clone->duration = duration;
    onAir.push_back(std::move(clone));
    // Stays valid when the vector grows, since only the owning pointers move and not the message.
    CRadioTransmission* sent = onAir.back().get();
    writeATCLog("%s (%d) says %3.2f %s\n", sent->senderName.c_str(), sent->senderListener,
        static_cast<double>(sent->frequency), sent->text.c_str());

    // The user's radios switch to the new message only when it is the
    // nearest one on their frequency.
    auto* user = gSituation ? dynamic_cast<CVehicle*>(gSituation->FindControlled()) : nullptr;
    // Without a user vehicle only the live playing is skipped; the message is on the air and
    // Update still delivers it.
    if (!user) return;
    CRadio* const comms[] = {static_cast<CRadio*>(user->GetRadio(1, 1)), static_cast<CRadio*>(user->GetRadio(1, 2))};
    // Both radios may play the same message, yet the callback below is told once.
    bool heard = false;
    for (CRadio* radio : comms) {
        if (!radio) continue;
        for (const std::unique_ptr<SListener>& listener : listeners) {
            if (listener->radioId != radio->GetRadioId()) continue;
            // With a message under way from 40000 feet, a new one from 90000 feet does not
            // interrupt it. At equal distance the earlier one also wins.
            if (FindNearest(listener->tunedFrequency, listener->position) != sent) continue;
            radio->StopVoice();
            radio->PlayTransmission(sent);
            radio->ShowTransmissionText(sent);
            heard = true;
        }
    }
    if (heard && gUserHearsTransmission) gUserHearsTransmission(*sent);
}

void CRadioTransmissionList::Update(float seconds)
{
    size_t kept = 0;
    for (size_t i = 0; i < onAir.size(); ++i) {
        std::unique_ptr<CRadioTransmission>& each = onAir[i];
        each->timer += seconds;
        // Time must exceed the duration: a message of 2 seconds in frames of 0.5 is still on the
        // air after four frames and ends in the fifth.
        if (!(each->timer > each->duration)) {
            // Survivors close the gaps in place and keep their order, on which FindNearest relies
            // for ties. If the second of three ends, the third moves from slot 2 to slot 1 and
            // kept finishes at 2.
            if (kept != i) onAir[kept] = std::move(each);
            ++kept;
            continue;
        }
        const CRadioTransmission* r = each.get();
        // Range is judged now, at the end of the message, from the position last given to
        // MoveListener, not from where the listener was when it began.
        if (SListener* listener = ListenerOf(r->receiverListener)) {
            // Controllers and AI radios get their messages at any distance.
            const bool heard = !listener->hearsLive || listener->position.DistanceTo(r->llPos) < kRadioRangeFeet;
            if (VRK_CHECK(listener->tunedFrequency == r->frequency) && heard &&
                VRK_CHECK(!listener->queue->IsFull())) {
                listener->queue->Push(*r);
                writeATCLog("%s (%d) gets msg from (%d) (%s) on %3.2f\n", listener->name.c_str(), listener->number,
                    r->senderListener, r->text.c_str(), static_cast<double>(r->frequency));
            }
        }
        // Finished messages go whether or not they were delivered; one that meets a full queue is
        // not tried again.
        each.reset();
    }
    // The slots past kept hold null pointers by now, moved from or reset, so no live message is
    // cut off.
    onAir.resize(kept);
}
