/*
 * Checks how a CSender hands notices to its receivers: in the order they were added, past disabled
 * ones, and without going astray when the list changes in the middle of a send. LogReceiver writes
 * what it gets to a log owned by the test, so the log shows both who was served and in what order.
 * Its onReceive hook runs inside the broadcast, and there the tests remove, add or destroy
 * objects. Links are held on both sides, so the tests look at getReceivers() and getSenders() too,
 * and expect null from them once the last link is gone.
 */
#include "foundation/objects/sender.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "foundation/errors/vrk_exception.h"
#include "foundation/text/vrk_str.h"

namespace {

struct Notice {
    std::string who;
    uint32_t a, b, c;
    bool operator==(const Notice&) const = default;
};

// A receiver that logs what it receives and may act on it.
class LogReceiver : public CReceiver {
public:
    // The log is held by reference and must outlive the receiver. The tests declare it first, so
    // it is destroyed last.
    LogReceiver(std::string name, std::vector<Notice>& log) : mName(std::move(name)), mLog(log) {}
    void receive(uint32_t a, uint32_t b, uint32_t c) override
    {
        mLog.push_back({ mName, a, b, c });
        // The hook runs after the logging because it may delete this receiver, and mName and mLog
        // are gone then. Code added below this call could not use any member.
        if (onReceive) onReceive();
    }
    std::function<void()> onReceive;

private:
    std::string mName;
    std::vector<Notice>& mLog;
};

std::vector<std::string> names(const std::vector<Notice>& log)
{
    std::vector<std::string> out;
    for (const Notice& n : log) out.push_back(n.who);
    return out;
}

TEST(Sender, SendsToEveryEnabledReceiverInOrder)
{
    std::vector<Notice> log;
    CSender sender;
    LogReceiver r1("r1", log), r2("r2", log), r3("r3", log);
    sender.addReceiver(&r1);
    sender.addReceiver(&r2);
    sender.addReceiver(&r3);
    EXPECT_TRUE(r2.disable());
    sender.send('idle', 'engn', 7);
    EXPECT_EQ(log, (std::vector<Notice> { { "r1", 'idle', 'engn', 7 }, { "r3", 'idle', 'engn', 7 } }));

    log.clear();
    EXPECT_TRUE(r2.enable());
    EXPECT_TRUE(sender.disable());
    sender.send('game', 'engn', 0);
    EXPECT_TRUE(log.empty());
    EXPECT_FALSE(sender.enable());
    sender.send('game', 'engn', 0);
    EXPECT_EQ(names(log), (std::vector<std::string> { "r1", "r2", "r3" }));
}

TEST(Sender, AReceiverAddedTwiceReceivesTwice)
{
    std::vector<Notice> log;
    CSender sender;
    LogReceiver r("r", log);
    sender.addReceiver(&r);
    sender.addReceiver(&r);
    sender.send('dpal', 'engn', 0);
    EXPECT_EQ(log.size(), 2u);
    // One removal takes out one registration, not both, so the next send still logs one notice.
    sender.removeReceiver(&r);
    log.clear();
    sender.send('dpal', 'engn', 0);
    EXPECT_EQ(log.size(), 1u);
}

TEST(Sender, AReceiverThatUnregistersDuringABroadcastDoesNotUpsetIt)
{
    std::vector<Notice> log;
    CSender sender;
    LogReceiver r1("r1", log), r2("r2", log), r3("r3", log), r4("r4", log);
    for (LogReceiver* r : { &r1, &r2, &r3, &r4 }) sender.addReceiver(r);
    // r2 leaves while it is being served at index 1. r3 then moves down to index 1, and a send
    // that simply stepped on to index 2 would miss it, so the log must still name r3 and r4.
    r2.onReceive = [&] { sender.removeReceiver(&r2); };
    sender.send('idle', 'engn', 0);
    EXPECT_EQ(names(log), (std::vector<std::string> { "r1", "r2", "r3", "r4" }));
    EXPECT_EQ(r2.getSenders(), nullptr);

    log.clear();
    sender.send('idle', 'engn', 0);
    EXPECT_EQ(names(log), (std::vector<std::string> { "r1", "r3", "r4" }));
}

TEST(Sender, RemovalsOfOthersDuringABroadcast)
{
    std::vector<Notice> log;
    CSender sender;
    LogReceiver r1("r1", log), r2("r2", log), r3("r3", log), r4("r4", log);
    for (LogReceiver* r : { &r1, &r2, &r3, &r4 }) sender.addReceiver(r);
    // r2 takes out the one before it (already served) and the one after it
    // (not to be served), and adds a newcomer, which is served at the end.
    LogReceiver late("late", log);
    // Taking out r1 shifts the entries behind it, so the position of the running send has to
    // follow. The newcomer shows that the end of the list is not fixed when the send starts.
    r2.onReceive = [&] {
        sender.removeReceiver(&r1);
        sender.removeReceiver(&r3);
        sender.addReceiver(&late);
    };
    sender.send('idle', 'engn', 0);
    EXPECT_EQ(names(log), (std::vector<std::string> { "r1", "r2", "r4", "late" }));
}

TEST(Sender, TheOnlyReceiverLeavingEndsTheBroadcastAndTheList)
{
    std::vector<Notice> log;
    CSender sender;
    LogReceiver r("r", log);
    sender.addReceiver(&r);
    // This removal empties the list while send() is still working through it.
    r.onReceive = [&] { sender.removeReceiver(&r); };
    sender.send('idle', 'engn', 0);
    EXPECT_EQ(log.size(), 1u);
    EXPECT_EQ(sender.getReceivers(), nullptr);
    // Without this the second send would take the receiver out again.
    r.onReceive = nullptr;
    sender.addReceiver(&r);  // a new list
    ASSERT_NE(sender.getReceivers(), nullptr);
    sender.send('idle', 'engn', 0);
    EXPECT_EQ(log.size(), 2u);
}

TEST(Sender, AReceiverDestroyedDuringABroadcast)
{
    std::vector<Notice> log;
    CSender sender;
    LogReceiver r1("r1", log), r3("r3", log);
    // On the heap because its own hook deletes it in the middle of the send. The other two end
    // with the test's scope.
    auto* r2 = new LogReceiver("r2", log);
    sender.addReceiver(&r1);
    sender.addReceiver(r2);
    sender.addReceiver(&r3);
    r2->onReceive = [&] { delete r2; };
    sender.send('idle', 'engn', 0);
    EXPECT_EQ(names(log), (std::vector<std::string> { "r1", "r2", "r3" }));
    // The destructor has unregistered r2, which leaves r1 and r3.
    EXPECT_EQ(sender.getReceivers()->count(), 2);
}

TEST(Sender, ASenderDestroyedDuringItsOwnBroadcast)
{
    std::vector<Notice> log;
    // On the heap so that the hook of r1 can destroy it while its send() is still running.
    auto* sender = new CSender;
    LogReceiver r1("r1", log), r2("r2", log);
    sender->addReceiver(&r1);
    sender->addReceiver(&r2);
    r1.onReceive = [&] { delete sender; };
    sender->send('idle', 'engn', 0);
    // r2 comes after the deletion and gets nothing: the send has to end without going back to the
    // list of a sender that is gone.
    EXPECT_EQ(names(log), (std::vector<std::string> { "r1" }));
    EXPECT_EQ(r1.getSenders(), nullptr);
    EXPECT_EQ(r2.getSenders(), nullptr);
}

TEST(Sender, DestroyingAReceiverTakesItOutOfEverySender)
{
    std::vector<Notice> log;
    CSender s1, s2;
    LogReceiver keep("keep", log);
    {
        LogReceiver gone("gone", log);
        s1.addReceiver(&gone);
        s2.addReceiver(&gone);
        s2.addReceiver(&gone);
        s2.addReceiver(&keep);
        // Registrations count, not different senders: one with s1 and two with s2 make 3.
        ASSERT_EQ(gone.getSenders()->count(), 3);
    }
    // s1 lost its only receiver and has no list any more. s2 lost both entries of the same
    // receiver and keeps one.
    EXPECT_EQ(s1.getReceivers(), nullptr);
    ASSERT_NE(s2.getReceivers(), nullptr);
    EXPECT_EQ(s2.getReceivers()->count(), 1);
    s1.send('idle', 'engn', 0);
    s2.send('idle', 'engn', 0);
    EXPECT_EQ(names(log), (std::vector<std::string> { "keep" }));
}

TEST(Sender, DestroyingASenderLeavesItsReceiversWithoutIt)
{
    std::vector<Notice> log;
    CSender keep;
    LogReceiver r("r", log);
    keep.addReceiver(&r);
    {
        CSender gone;
        gone.addReceiver(&r);
        EXPECT_EQ(r.getSenders()->count(), 2);
    }
    // Only the link to the destroyed sender goes; the one to keep stays.
    ASSERT_NE(r.getSenders(), nullptr);
    EXPECT_EQ(r.getSenders()->count(), 1);
    EXPECT_EQ(r.getSenders()->first(), &keep);
}

TEST(Sender, SendToReachesOneReceiverWhateverItsState)
{
    std::vector<Notice> log;
    CSender sender;
    LogReceiver r("r", log);
    // The receiver was never added to this sender, so sendTo() does not depend on registration.
    // The null receiver on the next line is passed over without a notice.
    sender.sendTo(&r, 'disp', 'mfrm', 3);
    sender.sendTo(nullptr, 'disp', 'mfrm', 3);
    EXPECT_EQ(log, (std::vector<Notice> { { "r", 'disp', 'mfrm', 3 } }));
    // A null receiver must not even create a list, as the check below shows.
    sender.addReceiver(nullptr);
    sender.removeReceiver(nullptr);
    EXPECT_EQ(sender.getReceivers(), nullptr);
}

TEST(Sender, AddingANullSenderRaises)
{
    std::vector<Notice> log;
    LogReceiver r("r", log);
    try {
        r.addSender(nullptr);
        // FAIL() records the failure and returns from the test, so a call that does not raise
        // cannot pass unnoticed.
        FAIL() << "nothing raised";
    } catch (const VRK_WinException& e) {
        EXPECT_STREQ(e.getMessage(), "Invalid CSender");
        EXPECT_STREQ(e.getUserMessageText(), "Internal Error");
    }
}

TEST(Sender, TheEngineSenderBroadcasts)
{
    std::vector<Notice> log;
    LogReceiver r("r", log);
    gEngineSender.addReceiver(&r);
    gEngineSender.send('idle', 'engn', 0);
    // The engine sender is a global that outlives this test, so the receiver is taken out again.
    // The send that follows must add nothing to the log.
    gEngineSender.removeReceiver(&r);
    gEngineSender.send('idle', 'engn', 0);
    // The codes are given as numbers to pin how the four characters are packed: the first one is
    // in the highest byte, so 'i' (0x69) leads in 0x69646C65. The language leaves this order to
    // the compiler.
    EXPECT_EQ(log, (std::vector<Notice> { { "r", 0x69646C65u, 0x656E676Eu, 0 } }));
}

}  // namespace
