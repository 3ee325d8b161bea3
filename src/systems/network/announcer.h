#pragma once
// Announcements: a subsystem raises a stored announcement (a CAnnouncer: an
// id, a message naming the subsystem, and the listeners to tell) when a value
// of it changes; the listeners (annunciators among them) are CAnnouncements
// that registered with it.
#include <cstdint>

#include "foundation/containers/ds_list.h"
#include "foundation/streams/streamable_object.h"
#include "systems/network/subsystem.h"

class CAnnouncement;
class CAnnouncer;

// Reference lists: the announcers and the listeners belong to others.
class CAnnouncerList : public DSTypedList<CAnnouncer> {
public:
    CAnnouncerList() : DSTypedList<CAnnouncer>(true) { }
};
using CAnnouncerIter = DSTypedIterator<CAnnouncer>;

class CAnnouncementList : public DSTypedList<CAnnouncement> {
public:
    CAnnouncementList() : DSTypedList<CAnnouncement>(true) { }
};
using CAnnouncementIter = DSTypedIterator<CAnnouncement>;

class CAnnouncer : public CStreamableObject {
public:
    CAnnouncer();
    ~CAnnouncer() override;
    CAnnouncer(const CAnnouncer&) = delete;
    CAnnouncer& operator=(const CAnnouncer&) = delete;

    // 'anId': the id, then the message as an embedded object.
    int ReadTag(STag tag, CStream& stream) override;
    // Into vehicle streams, when it has a message and an id.
    void WriteTags(CStream& stream) override;

    // The same id, message (same sender, no receiver), values and listeners.
    virtual CAnnouncer* Clone();
    virtual void AddListener(CAnnouncement* listener);
    // The id, and a copy of the message (none for null).
    virtual void Set(const STag& announcerId, const EventMessage* message);
    virtual void SetSender(CEventHandler* sender);
    virtual int32_t GetValue() const { return value; }
    // A new value notifies every listener; the changed value is the new
    // value, or 0 when it did not change.
    virtual void SetValue(int32_t newValue);
    virtual void Notify();
    virtual int32_t GetChange() const { return change; }
    // The 'anId' items whatever the stream's kind, when it has a message.
    virtual void WriteInfo(CStream& stream);
    virtual bool HasId() const { return id != 0; }

    STag GetId() const { return id; }
    const EventMessage* GetMessage() const { return msgSS; }
    const CAnnouncementList* GetListeners() const { return listeners; }

private:
    void WriteItems(CStream& stream);

    CAnnouncementList* listeners = nullptr; // created on first use
    int32_t value = -1;
    STag id;
    EventMessage* msgSS = nullptr;
    int32_t change = 0;
};

class CAnnouncement : public CSubsystem {
public:
    explicit CAnnouncement(STag id);
    // Empties and deletes the list, not the announcers.
    ~CAnnouncement() override;
    // The subsystem part, and the other's announcers (the same objects) added
    // to this one's list.
    CAnnouncement& operator=(const CAnnouncement& other);

    // 1 when one of this subsystem's announcers has other's id and an equal
    // message: the sender of other's message (a CAnnouncement) then listens
    // to it.
    virtual int LinkAnnouncer(CAnnouncer* other);
    virtual void WriteAnnouncers(CStream& stream);
    // A raised announcement this subsystem listens to; nothing here.
    virtual void OnAnnouncement(CAnnouncer* announcer);
    virtual void AddAnnouncer(CAnnouncer* announcer);

    const CAnnouncerList* GetAnnouncers() const { return announcers; }

protected:
    CAnnouncerList* announcers = nullptr; // created on first use
};
