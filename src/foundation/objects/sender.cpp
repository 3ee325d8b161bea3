#include "foundation/objects/sender.h"

#include <new>
#include <utility>

#include "foundation/errors/vrk_exception.h"

CSender gEngineSender;

// ---- CSender ----

CSender::CSender() = default;

CSender::~CSender()
{
    // The list leaves the sender first, so nothing a receiver does from here
    // on reaches it.
    std::unique_ptr<CReceiverList> receivers = std::move(mReceivers);
    if (!receivers) return;
    CReceiverIter walk(receivers.get());
    while (!walk.isDone()) {
        if (CReceiver* receiver = walk.next(true)) receiver->removeSender(this);
    }
}

bool CSender::disable()
{
    mEnabled = false;
    return true;
}

bool CSender::enable()
{
    mEnabled = true;
    return false;
}

void CSender::addReceiver(CReceiver* receiver)
{
    if (!receiver) return;
    if (!mReceivers) {
        try {
            mReceivers = std::make_unique<CReceiverList>();
        } catch (const std::bad_alloc&) {
            VRK_RAISE("Could not allocate receiver list", "Out of Memory");
        }
    }
    mReceivers->add(receiver);
    receiver->addSender(this);
}

void CSender::removeReceiver(CReceiver* receiver)
{
    if (!receiver || !mReceivers) return;
    if (mReceivers->remove(receiver)) receiver->removeSender(this);
    if (mReceivers->isEmpty()) mReceivers.reset();
}

void CSender::send(uint32_t a, uint32_t b, uint32_t c)
{
    if (!mEnabled || !mReceivers) return;
    // The walk is registered with the list, which keeps it in step when a
    // receiver is added or removed during the broadcast and ends it when the
    // list (or this sender) goes away; nothing below touches the sender.
    CReceiverIter walk(mReceivers.get());
    while (!walk.isDone()) {
        CReceiver* receiver = walk.next(true);
        if (receiver && receiver->isEnabled()) receiver->receive(a, b, c);
    }
}

void CSender::sendTo(CReceiver* receiver, uint32_t a, uint32_t b, uint32_t c)
{
    if (receiver) receiver->receive(a, b, c);
}

// ---- CReceiver ----

CReceiver::CReceiver() = default;

CReceiver::~CReceiver()
{
    std::unique_ptr<CSenderList> senders = std::move(mSenders);
    if (!senders) return;
    CSenderIter walk(senders.get());
    while (!walk.isDone()) {
        if (CSender* sender = walk.next(true)) sender->removeReceiver(this);
    }
}

bool CReceiver::disable()
{
    mEnabled = false;
    return true;
}

bool CReceiver::enable()
{
    mEnabled = true;
    return true;
}

void CReceiver::receive(uint32_t, uint32_t, uint32_t) { }

void CReceiver::addSender(CSender* sender)
{
    if (!sender) VRK_RAISE("Invalid CSender", "Internal Error");
    if (!mSenders) {
        try {
            mSenders = std::make_unique<CSenderList>();
        } catch (const std::bad_alloc&) {
            VRK_RAISE("Could not allocate sender list", "Out of Memory");
        }
    }
    mSenders->add(sender);
}

void CReceiver::removeSender(CSender* sender)
{
    if (!sender || !mSenders) return;
    mSenders->remove(sender);
    if (mSenders->isEmpty()) mSenders.reset();
}
