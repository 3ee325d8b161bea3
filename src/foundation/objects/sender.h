#pragma once
// Window-level broadcasts: a CSender calls receive (a, b, c) on each of its
// CReceivers: usually a notification code and a group code (four-character
// codes) and a parameter. gEngineSender carries the engine-wide notices, all
// with the group 'engn': 'idle' while a long operation runs, 'game' and
// '!gam' when a situation starts and stops, 'dpal' when the screen palette
// was rebuilt.
//
// A sender and its receivers know each other through reference lists that
// are created on first use and deleted when they empty; whichever side dies
// first takes itself out of the other's list.
#include <cstdint>
#include <memory>

#include "foundation/containers/ds_list.h"

class CReceiver;
class CSender;

class CReceiverList : public DSTypedList<CReceiver> {
public:
    CReceiverList() : DSTypedList<CReceiver>(true) { }
};
using CReceiverIter = DSTypedIterator<CReceiver>;

class CSenderList : public DSTypedList<CSender> {
public:
    CSenderList() : DSTypedList<CSender>(true) { }
};
using CSenderIter = DSTypedIterator<CSender>;

class CSender {
public:
    CSender();
    CSender(const CSender&) = delete;
    CSender& operator=(const CSender&) = delete;
    // Every receiver forgets this sender.
    virtual ~CSender();

    // Sending off; returns true.
    virtual bool disable();
    // Sending on; returns false.
    virtual bool enable();
    // Appends receiver (null does nothing), which records this sender. A
    // receiver added twice receives every notice twice.
    virtual void addReceiver(CReceiver* receiver);
    // Takes out the first occurrence of receiver, which forgets this sender.
    virtual void removeReceiver(CReceiver* receiver);
    // While sending is on: receive (a, b, c) on every receiver whose
    // receiving is on, in the order they were added. Receivers may add or
    // remove receivers, or destroy themselves, while it runs: each receiver
    // present throughout the broadcast gets it exactly once.
    virtual void send(uint32_t a, uint32_t b, uint32_t c);
    // receive (a, b, c) on receiver alone, when it is not null.
    virtual void sendTo(CReceiver* receiver, uint32_t a, uint32_t b, uint32_t c);

    bool isEnabled() const { return mEnabled; }
    // The receivers, in order; null while there are none.
    const CReceiverList* getReceivers() const { return mReceivers.get(); }

private:
    bool mEnabled = true;
    std::unique_ptr<CReceiverList> mReceivers;
};

class CReceiver {
public:
    CReceiver();
    CReceiver(const CReceiver&) = delete;
    CReceiver& operator=(const CReceiver&) = delete;
    // Every sender this receiver was added to removes it.
    virtual ~CReceiver();

    // Receiving off; returns true.
    virtual bool disable();
    // Receiving on; returns true.
    virtual bool enable();
    // Each receiver class defines what a notice means to it; the base
    // ignores every notice.
    virtual void receive(uint32_t a, uint32_t b, uint32_t c);

    // Called by the sender's addReceiver and removeReceiver.
    void addSender(CSender* sender);
    void removeSender(CSender* sender);

    bool isEnabled() const { return mEnabled; }
    // The senders this receiver was added to; null while there are none.
    const CSenderList* getSenders() const { return mSenders.get(); }

private:
    bool mEnabled = true;
    std::unique_ptr<CSenderList> mSenders;
};

// The engine's broadcast channel; exists for the whole run.
extern CSender gEngineSender;
