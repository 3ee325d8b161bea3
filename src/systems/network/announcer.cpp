/*
 * Keeps an id, a private copy of a message and a value, and tells a list of listeners when the
 * value changes. SetValue detects the change and Notify calls OnAnnouncement on each listener in
 * turn. A CAnnouncement holds the announcers it can raise, and LinkAnnouncer matches another
 * announcer against them to sign up that one's sender. The lists do not own their entries, so an
 * object must be taken out of them before it is deleted.
 */
#include "systems/network/announcer.h"

#include <new>

#include "foundation/streams/tagged_stream.h"
#include "platform/assertion.h"
#include "sim/vehicle/vehicle.h"

// ---------------------------------------------------------------- CAnnouncer

CAnnouncer::CAnnouncer() = default;

CAnnouncer::~CAnnouncer()
{
    delete listeners;
    delete msgSS;
}

int CAnnouncer::ReadTag(STag tag, CStream& stream)
{
    if (tag.getCode() != 'anId') return CStreamableObject::ReadTag(tag, stream);
    stream.ReadTagValue(id);
    delete msgSS;
    msgSS = new EventMessage(nullptr);
    EventMessageReader reader(msgSS);
    reader.ReadObject(stream, true);
    return kTagHandled;
}

void CAnnouncer::WriteTags(CStream& stream)
{
    CStreamableObject::WriteTags(stream);
    if (stream.GetStreamTag().getCode() != kVehicleStream || !HasId()) return;
    WriteItems(stream);
}

void CAnnouncer::WriteInfo(CStream& stream)
{
    WriteItems(stream);
}

void CAnnouncer::WriteItems(CStream& stream)
{
    if (!msgSS) return;
    stream.WriteTag('anId', "-- Announciator Info --");
    stream.WriteTagValue(id);
    EventMessageReader reader(msgSS);
    reader.WriteObject(stream);
}

CAnnouncer* CAnnouncer::Clone()
{
    auto* copy = new CAnnouncer;
    copy->id = id;
    if (msgSS) {
        // Each announcer deletes its own message, so the clone needs a separate copy.
        copy->msgSS = new (std::nothrow) EventMessage(*msgSS);
        if (VRK_CHECK(copy->msgSS)) copy->msgSS->SetReceiver(nullptr);
    }
    copy->value = value;
    copy->change = change;
    if (listeners) {
        // The clone tells the same listeners as the original; the listeners themselves are not
        // changed.
        CAnnouncementIter walk(*listeners);
        while (!walk.isDone()) copy->AddListener(walk.next());
    }
    return copy;
}

void CAnnouncer::AddListener(CAnnouncement* listener)
{
    if (!listener) return;
    if (!listeners) listeners = new (std::nothrow) CAnnouncementList;
    CAnnouncementList* annList = listeners;
    if (VRK_CHECK(annList)) listeners->add(listener);
}

void CAnnouncer::Set(const STag& announcerId, const EventMessage* message)
{
    id = announcerId;
    // The old message is deleted before the new one is copied, so the argument must not be this
    // announcer's own message.
    delete msgSS;
    msgSS = nullptr;
    if (!message) return;
    msgSS = new EventMessage(*message);
    msgSS->SetReceiver(nullptr);
}

void CAnnouncer::SetSender(CEventHandler* sender)
{
    if (!msgSS) return;
    msgSS->SetSender(sender);
    msgSS->SetReceiver(nullptr);
}

void CAnnouncer::SetValue(int32_t newValue)
{
    // Cleared first, so setting the same value again reads as no change. From the initial -1,
    // SetValue(1) notifies with a change of 1, and a second SetValue(1) leaves 0 and notifies
    // nobody. A change to 0 does notify although GetChange then returns 0.
    change = 0;
    if (newValue == value) return;
    change = newValue;
    value = newValue;
    Notify();
}

void CAnnouncer::Notify()
{
    if (!listeners) return;
    CAnnouncementIter walk(*listeners);
    while (!walk.isDone()) {
        if (CAnnouncement* listener = walk.next()) listener->OnAnnouncement(this);
    }
}

// ---------------------------------------------------------------- CAnnouncement

CAnnouncement::CAnnouncement(STag typeId)
    : CSubsystem(typeId)
{
}

CAnnouncement::~CAnnouncement()
{
    delete announcers;
}

CAnnouncement& CAnnouncement::operator=(const CAnnouncement& other)
{
    if (this == &other) return *this;
    CSubsystem::operator=(other);
    // Adds to the entries already in this list; it does not replace them.
    if (other.announcers) {
        CAnnouncerIter walk(*other.announcers);
        while (!walk.isDone()) AddAnnouncer(walk.next());
    }
    return *this;
}

int CAnnouncement::LinkAnnouncer(CAnnouncer* other)
{
    if (!other || !announcers) return 0;
    const EventMessage* wanted = other->GetMessage();
    CAnnouncerIter walk(*announcers);
    while (!walk.isDone()) {
        CAnnouncer* announcer = walk.next();
        if (!announcer || announcer->GetId() != other->GetId()) continue;
        const EventMessage* own = announcer->GetMessage();
        // Either both have a message or neither has.
        if ((own == nullptr) != (wanted == nullptr)) continue;
        if (own && !(*own == *wanted)) continue;
        // The first match decides: if its message is missing or the sender is no CAnnouncement,
        // the result is 0 and later announcers are not tried.
        auto* listener = wanted ? dynamic_cast<CAnnouncement*>(wanted->GetSender()) : nullptr;
        if (!listener) return 0;
        announcer->AddListener(listener);
        return 1;
    }
    return 0;
}

void CAnnouncement::WriteAnnouncers(CStream& stream)
{
    if (!announcers) return;
    CAnnouncerIter walk(*announcers);
    while (!walk.isDone()) {
        if (CAnnouncer* announcer = walk.next()) announcer->WriteInfo(stream);
    }
}

void CAnnouncement::OnAnnouncement(CAnnouncer*) { }

void CAnnouncement::AddAnnouncer(CAnnouncer* announcer)
{
    if (!announcer) return;
    if (!announcers) announcers = new (std::nothrow) CAnnouncerList;
    CAnnouncerList* annList = announcers;
    if (VRK_CHECK(annList)) announcers->add(announcer);
}
