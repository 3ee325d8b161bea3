/*
 * Tests event messages, the handlers that pass them on, and their written descriptions. A handler
 * keeps linked lists of receivers and senders; Broadcast offers a message to the sender's
 * receivers in the order they were added until one takes it, while Send goes only to the receiver
 * set in the message. The answer is kept in the message as its result. The later tests turn text
 * into message fields and pass whole messages through memory streams, where a stream has to be
 * rewound between writing and reading.
 */
#include "foundation/objects/event_message.h"
#include "foundation/objects/event_frame_counters.h"
#include "foundation/objects/event_message_description.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "foundation/streams/memory_stream.h"
#include "foundation/errors/vrk_exception.h"
#include "foundation/text/vrk_str.h"
#include "platform/assertion.h"

namespace {

// A receiver that records what reaches it and answers as told.
class CRecorder : public CEventHandler {
public:
    // The log is optional and may be shared by several recorders, which gives the order of
    // delivery across them. The recorder does not own it, so it must outlive the deliveries.
    explicit CRecorder(int answer = 0, std::vector<CRecorder*>* log = nullptr)
        : mAnswer(answer)
        , mLog(log)
    {
    }
    // The system code is not among the parameters, so it is taken from the message while the
    // delivery is running.
    int ReceiveMessage(int32_t id, int32_t group, EventMessage* message) override
    {
        mIds.push_back(id);
        mGroups.push_back(group);
        mSystems.push_back(message->GetSystem());
        if (mLog) mLog->push_back(this);
        return mAnswer;
    }
    int mAnswer;
    std::vector<CRecorder*>* mLog;
    std::vector<int32_t> mIds;
    std::vector<int32_t> mGroups;
    std::vector<int32_t> mSystems;
};

// The second receiver answers 1, so the third is not reached. The receipt count of 2 includes the
// receiver that took the message, and the result is that receiver's answer.
TEST(EventHandler, BroadcastStopsAtTheFirstReceiverThatConsumes)
{
    std::vector<CRecorder*> log;
    CEventHandler sender;
    CRecorder a(0, &log), b(1, &log), c(0, &log);
    sender.AddReceiver(&a);
    sender.AddReceiver(&b);
    sender.AddReceiver(&c);
    EventMessage message(&sender);
    EXPECT_EQ(message.Broadcast('idnt', 'grup', 'syst'), 1);
    EXPECT_EQ(log, (std::vector<CRecorder*> { &a, &b }));
    EXPECT_EQ(message.GetReceiptCount(), 2);
    EXPECT_EQ(message.GetResult(), 1);
    EXPECT_EQ(a.mIds, std::vector<int32_t> { 'idnt' });
    EXPECT_EQ(a.mGroups, std::vector<int32_t> { 'grup' });
    EXPECT_EQ(a.mSystems, std::vector<int32_t> { 'syst' });
}

TEST(EventHandler, DisabledReceiverIsPassedOverAndNotCounted)
{
    std::vector<CRecorder*> log;
    CEventHandler sender;
    CRecorder a(0, &log), b(0, &log), c(0, &log);
    sender.AddReceiver(&a);
    sender.AddReceiver(&b);
    sender.AddReceiver(&c);
    // The switch answers with the state before the call, true for a fresh handler. Being disabled
    // does not unlink the receiver; the broadcast skips it and goes on to the next.
    EXPECT_TRUE(b.DisableReceiving());
    EventMessage message(&sender);
    EXPECT_EQ(message.Broadcast('idnt', 'grup', 0), 0);
    EXPECT_EQ(log, (std::vector<CRecorder*> { &a, &c }));
    EXPECT_EQ(message.GetReceiptCount(), 2);
}

TEST(EventHandler, DisabledSenderDeliversNothing)
{
    CEventHandler sender;
    CRecorder a(1);
    sender.AddReceiver(&a);
    EXPECT_TRUE(sender.DisableSending());
    EventMessage message(&sender);
    // A leftover result shows that a broadcast from a disabled sender still resets it to 0, rather
    // than leaving the 5 of an earlier use.
    message.SetResult(5);
    EXPECT_EQ(message.Broadcast('idnt', 'grup', 0), 0);
    EXPECT_EQ(message.GetResult(), 0);
    EXPECT_TRUE(a.mIds.empty());
    // Answers false because sending was off until this call. The broadcast after it reaches the
    // receiver, which answers 1.
    EXPECT_FALSE(sender.EnableSending());
    EXPECT_EQ(message.Broadcast(), 1);
}

// The one-argument form replaces the id and keeps group and system; the form without arguments
// repeats all three. Hence 'two ' appears twice, while 'grup' and 'sys1' appear three times.
TEST(EventHandler, ShortBroadcastsUseTheStoredCodes)
{
    CEventHandler sender;
    CRecorder a;
    sender.AddReceiver(&a);
    EventMessage message(&sender);
    message.Broadcast('one ', 'grup', 'sys1');
    message.Broadcast('two ');
    message.Broadcast();
    EXPECT_EQ(a.mIds, (std::vector<int32_t> { 'one ', 'two ', 'two ' }));
    EXPECT_EQ(a.mGroups, (std::vector<int32_t> { 'grup', 'grup', 'grup' }));
    EXPECT_EQ(a.mSystems, (std::vector<int32_t> { 'sys1', 'sys1', 'sys1' }));
    EXPECT_EQ(message.GetReceiver(), nullptr);
}

TEST(EventHandler, FrameCountersCountBroadcastsSendsAndDeliveriesUntilReset)
{
    CEventHandler sender;
    CRecorder a, b, target;
    sender.AddReceiver(&a);
    sender.AddReceiver(&b);
    // The counters are shared by all messages, so whatever earlier tests delivered has to be
    // cleared before counting.
    resetEventFrameCounters();
    EventMessage message(&sender);
    message.Broadcast('idnt', 'grup', 0);
    EXPECT_TRUE(sender.DisableSending());
    message.Broadcast(); // a disabled sender broadcasts nothing
    // Sets the datum and the receiver in one call. It comes after the broadcasts because a
    // broadcast clears the receiver.
    message.SetInt(1, &target);
    message.Send('idnt', 'grup', 0);
    EventMessage unaddressed(&sender);
    unaddressed.Send(); // no receiver: nothing sent
    // The reference is held across the second reset, so the zeros read below show that the
    // counters are cleared in place.
    const SEventFrameCounters& counters = eventFrameCounters();
    EXPECT_EQ(counters.broadcasts, 1u);
    EXPECT_EQ(counters.sends, 1u);
    // Two deliveries come from the broadcast to a and b, and one from the send to target.
    EXPECT_EQ(counters.deliveries, 3u);
    resetEventFrameCounters();
    EXPECT_EQ(counters.broadcasts, 0u);
    EXPECT_EQ(counters.sends, 0u);
    EXPECT_EQ(counters.deliveries, 0u);
}

// Whether the last broadcast or send was taken: only an answer of 1 counts,
// and each new delivery replaces what the one before left.
TEST(EventMessage, WasProcessedFollowsTheLastAnswer)
{
    // A sender whose own broadcast answers without storing the answer.
    class Answering : public CEventHandler {
    public:
        // Leaves the message alone, so a positive WasProcessed afterwards can only come from the
        // message storing the returned answer itself.
        int Broadcast(int32_t, int32_t, EventMessage*) override { return answer; }
        int answer = 1;
    };
    CEventHandler sender;
    CRecorder taker(1), passer(0), other(2);
    EventMessage message(&sender);
    struct Step {
        const char* name;
        CEventHandler* receiver; // null: a broadcast
        bool sent;
        bool processed;
    };
    sender.AddReceiver(&passer);
    // The order matters: each step that expects false after a taken send would fail if the earlier
    // answer of 1 were still there. An answer of 2 is non-zero but does not count as processed.
    const Step steps[] = {
        {"broadcast nobody takes", nullptr, false, false},
        {"send taken", &taker, true, true},
        {"send answered 2", &other, true, false},
        {"send taken again", &taker, true, true},
        {"send without receiver", nullptr, true, false},
    };
    for (const Step& step : steps) {
        if (step.sent) {
            message.SetReceiver(step.receiver);
            message.Send('getd');
        } else {
            message.Broadcast('getd', 'grup', 0);
        }
        EXPECT_EQ(message.WasProcessed(), step.processed) << step.name;
        EXPECT_EQ(message.WasHandled(), step.processed) << step.name;
    }
    Answering answering;
    EventMessage own(&answering);
    own.Broadcast('getd', 'grup', 0);
    EXPECT_TRUE(own.WasProcessed());
    answering.answer = 0;
    own.Broadcast('getd', 'grup', 0);
    EXPECT_FALSE(own.WasProcessed());
    EventMessage orphan(nullptr);
    // The preset 1 would pass for a taken message. A broadcast without a sender must replace it
    // with 0.
    orphan.SetResult(1);
    EXPECT_EQ(orphan.Broadcast('getd', 'grup', 0), 0);
    EXPECT_FALSE(orphan.WasProcessed());
}

// The receiver in the sender's list sees nothing of the send. The target is not in that list and
// is still reached, because the message names it, and its answer of 3 becomes both return value
// and result.
TEST(EventHandler, SendGoesToTheReceiverAlone)
{
    CEventHandler sender;
    CRecorder listed, target(3);
    sender.AddReceiver(&listed);
    EventMessage message(&sender);
    EXPECT_EQ(message.Send('idnt', 'grup', 'syst'), 0); // no receiver set
    message.SetInt(9, &target);
    EXPECT_EQ(message.Send('idnt', 'grup', 'syst'), 3);
    EXPECT_EQ(message.GetResult(), 3);
    EXPECT_EQ(target.mIds, std::vector<int32_t> { 'idnt' });
    EXPECT_TRUE(listed.mIds.empty());
    message.Broadcast(); // a broadcast clears the receiver
    EXPECT_EQ(message.GetReceiver(), nullptr);
}

TEST(EventHandler, DestroyingEitherSideUnlinksIt)
{
    CEventHandler sender;
    auto* receiver = new CRecorder;
    sender.AddReceiver(receiver);
    ASSERT_NE(receiver->GetSenders(), nullptr);
    EXPECT_EQ(receiver->GetSenders()->first(), &sender);
    // The destructor has to take the receiver out of the sender's list, or the sender would keep a
    // dangling pointer and use it in the next broadcast.
    delete receiver;
    EXPECT_EQ(sender.GetReceivers(), nullptr); // the list went with its last member

    CRecorder survivor;
    {
        // The same link seen from the other side: this sender dies at the end of the block, and
        // the survivor's list of senders must drop from two to one.
        CEventHandler shortLived;
        shortLived.AddReceiver(&survivor);
        sender.AddReceiver(&survivor);
        EXPECT_EQ(survivor.GetSenders()->count(), 2);
    }
    ASSERT_NE(survivor.GetSenders(), nullptr);
    EXPECT_EQ(survivor.GetSenders()->count(), 1);
    EXPECT_EQ(survivor.GetSenders()->first(), &sender);
    // Removing a link updates both ends, and a list that becomes empty is reported as null rather
    // than as a list with count 0.
    sender.RemoveReceiver(&survivor);
    EXPECT_EQ(survivor.GetSenders(), nullptr);
    EXPECT_EQ(sender.GetReceivers(), nullptr);
}

// A receiver that destroys another receiver of the same broadcast.
class CKiller : public CEventHandler {
public:
    // Deleted by the first delivery and then set to null, so a second delivery deletes nothing.
    // The victim must therefore be on the heap and must not be deleted by the test.
    CEventHandler* mVictim = nullptr;
    int ReceiveMessage(int32_t, int32_t, EventMessage*) override
    {
        delete mVictim;
        mVictim = nullptr;
        return 0;
    }
};

TEST(EventHandler, AReceiverDestroyedDuringABroadcastIsNotReached)
{
    CEventHandler sender;
    CKiller killer;
    auto* victim = new CRecorder;
    CRecorder last;
    killer.mVictim = victim;
    // The killer comes before its victim, so the victim is still waiting for its turn when it is
    // destroyed. The receiver behind it must still get the message exactly once, so the walk
    // through the list has to survive a removal.
    sender.AddReceiver(&killer);
    sender.AddReceiver(victim);
    sender.AddReceiver(&last);
    EventMessage message(&sender);
    message.Broadcast('idnt', 'grup', 0);
    EXPECT_EQ(last.mIds.size(), 1u);
    EXPECT_EQ(sender.GetReceivers()->count(), 2);
}

TEST(EventHandler, NullSenderIsRefused)
{
    CEventHandler handler;
    // Caught by hand because both the internal message and the text meant for the user are
    // compared. FAIL ends the test if nothing was thrown.
    try {
        handler.AddSender(nullptr);
        FAIL() << "nothing raised";
    } catch (const VRK_WinException& e) {
        EXPECT_STREQ(e.getMessage(), "Invalid sender");
        EXPECT_STREQ(e.getUserMessageText(), "Internal Error");
    }
    handler.AddReceiver(nullptr); // does nothing
    EXPECT_EQ(handler.GetReceivers(), nullptr);
}

TEST(EventHandler, EventMaskAndSwitches)
{
    CEventHandler handler;
    // The default 0x70 consists of the bits 0x10, 0x20 and 0x40, so 0x10 passes and 0x80 does not.
    // SetEventMask replaces the mask instead of adding to it, which is why 0x10 fails after 0x20
    // is set.
    EXPECT_EQ(handler.GetEventMask(), 0x70);
    EXPECT_TRUE(handler.TestEventMask(0x10));
    EXPECT_FALSE(handler.TestEventMask(0x80));
    handler.SetEventMask(0x20);
    EXPECT_FALSE(handler.TestEventMask(0x10));
    EXPECT_TRUE(handler.DisableReceiving());
    // Answers true although receiving was off just before, whereas EnableSending answers false in
    // the same situation. The return values of the two switches cannot be read alike.
    EXPECT_TRUE(handler.EnableReceiving());
    EXPECT_TRUE(handler.IsReceivingEnabled());
}

// The two handlers answer 11 and 22, so a returned number tells which path a binding took.
class CBound : public CEventHandler {
public:
    int Handler(CKey* key, int32_t value)
    {
        mKey = key;
        mValue = value;
        return 11;
    }
    int HandleKey(int32_t keyCode) override
    {
        mKeyCode = keyCode;
        return 22;
    }
    CKey* mKey = nullptr;
    int32_t mValue = -1;
    int32_t mKeyCode = -1;
};

TEST(EventHandler, BindingsCallTheirHandlerOrTheKeyHandler)
{
    CBound owner;
    CKey* key = reinterpret_cast<CKey*>(&owner); // only passed through
    CControlEvent binding;
    binding.key = key;
    binding.owner = &owner;
    binding.argument = 5;
    binding.handler = bindingHandler<&CBound::Handler>;
    EXPECT_EQ(owner.InvokeBinding(binding), 11);
    EXPECT_EQ(owner.mKey, key);
    EXPECT_EQ(owner.mValue, 5);
    // The value given here takes the place of the binding's stored argument 5.
    EXPECT_EQ(owner.InvokeBindingValue(binding, -40), 11);
    EXPECT_EQ(owner.mValue, -40);

    // Without a handler of its own the binding goes to the owner's HandleKey, and the hook
    // supplies the key code. The hook ignores its pointer, which is needed here because the key is
    // not a real CKey.
    binding.handler = nullptr;
    setBindingKeyCodeHook([](const CKey*) -> int32_t { return 0x1C; });
    EXPECT_EQ(owner.InvokeBindingValue(binding, 3), 22);
    EXPECT_EQ(owner.mKeyCode, 0x1C);
    // The hook would answer 0x1C for any pointer, so the key code of 0 shows that it is not used
    // when the binding has no key.
    binding.key = nullptr;
    EXPECT_EQ(owner.InvokeBinding(binding), 22);
    EXPECT_EQ(owner.mKeyCode, 0);
    // The hook is global and would stay in force for later tests if it were not taken out.
    setBindingKeyCodeHook(nullptr);
}

TEST(EventHandler, DragIsAPressByDefault)
{
    class CPressed : public CEventHandler {
    public:
        int OnMouseDown(int32_t x, int32_t y, int32_t buttons, CEventHandler*& handler) override
        {
            mSeen = x + y + buttons;
            mHandler = handler;
            return 1;
        }
        int mSeen = 0;
        CEventHandler* mHandler = nullptr;
    } pressed;
    // The default drag forwards its coordinates and buttons to OnMouseDown, so 1 + 2 + 4 gives 7,
    // and it passes the object itself as the handler. The default move answers 0.
    EXPECT_EQ(pressed.OnMouseDrag(1, 2, 4), 1);
    EXPECT_EQ(pressed.mSeen, 7);
    EXPECT_EQ(pressed.mHandler, &pressed);
    EXPECT_EQ(pressed.OnMouseMove(1, 1), 0);
}

// Each setter replaces both the datum and its type, and a getter succeeds only when the type
// matches. After SetReal, for example, GetInt answers false.
TEST(EventMessage, DataOfEachType)
{
    EventMessage message;
    EXPECT_EQ(message.GetDataType(), EventMessage::kTypeNone);
    int32_t i = 0;
    double r = 0;
    void* v = nullptr;
    message.SetInt(7);
    EXPECT_TRUE(message.GetInt(i));
    EXPECT_EQ(i, 7);
    EXPECT_FALSE(message.GetReal(r));
    message.SetReal(2.5);
    EXPECT_TRUE(message.GetReal(r));
    EXPECT_EQ(r, 2.5);
    EXPECT_FALSE(message.GetInt(i));
    int32_t cells[2] = {};
    message.SetIntPtr(cells);
    int32_t* p = nullptr;
    EXPECT_TRUE(message.GetIntPtr(p));
    EXPECT_EQ(p, cells);
    message.SetVoid(&i);
    EXPECT_TRUE(message.GetVoid(v));
    EXPECT_EQ(v, &i);
    EXPECT_EQ(message.GetDataType(), 'void');

    // The arguments after the sender are the integer datum, the hardware index and the engine. The
    // hardware index can be read both as a user field and through GetHardware.
    EventMessage withValue(nullptr, 12, 3, 4);
    EXPECT_TRUE(withValue.GetInt(i));
    EXPECT_EQ(i, 12);
    EXPECT_EQ(withValue.GetUser(EventMessage::HARDWARE), 3);
    EXPECT_EQ(withValue.GetHardware(), 3);
    EXPECT_EQ(withValue.GetEngine(), 4);
}

TEST(EventMessage, CopyTakesAllButResultTargetAndFlags)
{
    EventMessage original;
    original.SetReal(1.25);
    original.SetId('idnt');
    original.SetGroup('grup');
    original.SetSystem('syst');
    original.SetAction('actn');
    original.ParseField("TARGET", "'targ");
    original.SetResult(9);
    original.SetFromDescription(true);
    original.SetUser(EventMessage::GEAR, 2);
    original.SetHardwareEngine(5, 6);
    original.AddReceipt();
    EventMessage copy;
    copy = original;
    double r = 0;
    EXPECT_TRUE(copy.GetReal(r));
    EXPECT_EQ(r, 1.25);
    EXPECT_EQ(copy.GetId(), 'idnt');
    EXPECT_EQ(copy.GetAction(), 'actn');
    EXPECT_EQ(copy.GetReceiptCount(), 1);
    EXPECT_EQ(copy.GetUser(EventMessage::GEAR), 2);
    EXPECT_EQ(copy.GetEngine(), 6);
    EXPECT_EQ(copy.GetResult(), 0);
    EXPECT_EQ(copy.GetTarget(), 0);
    EXPECT_FALSE(copy.IsFromDescription());
    // Equality holds although result, target and the description flag differ, so those three take
    // no part in the comparison.
    EXPECT_TRUE(copy == original);
    EventMessage& same = copy;
    // Assigning a message to itself must leave its contents intact.
    copy = same;
    EXPECT_TRUE(copy == original);
}

TEST(EventMessage, MatchesTreatsZeroFieldsAsWildcards)
{
    EventMessage pattern;
    EventMessage other;
    other.SetUser(EventMessage::UNIT, 3);
    other.SetUser(EventMessage::SWITCH, 'swch');
    EXPECT_TRUE(pattern.Matches(other));
    pattern.SetUser(EventMessage::UNIT, 3);
    EXPECT_TRUE(pattern.Matches(other));
    // Zero is a wildcard only on the pattern's side: the pattern now asks for TANK 1, and the 0 in
    // the other message does not satisfy it.
    pattern.SetUser(EventMessage::TANK, 1);
    EXPECT_FALSE(pattern.Matches(other));
    EXPECT_FALSE(pattern == other);
}

// Throwing keeps control from returning into the checked function, which would otherwise go on
// with the bad index. The failed expression travels as the exception text.
void throwingHandler(const char* expression, const char*, int)
{
    throw std::runtime_error(expression);
}

TEST(EventMessage, UserIndexOutsideTheFieldsFailsTheCheck)
{
    // The handler applies to the whole process, so the previous one is kept and put back at the
    // end.
    platform::AssertionHandler previous = platform::setAssertionHandler(throwingHandler);
    EventMessage message;
    try {
        message.SetUser(8, 1);
        ADD_FAILURE() << "no check failed";
    } catch (const std::runtime_error& e) {
        // The text is the check's own source expression, so rewording that check in SetUser breaks
        // this comparison. Valid indexes are 0 to 7.
        EXPECT_STREQ(e.what(), "IsBetween(0,ndx,7)");
    }
    EXPECT_THROW(message.GetUser(-1), std::runtime_error);
    platform::setAssertionHandler(previous);
}

TEST(EventMessage, ParseFieldCodes)
{
    struct Case {
        const char* value;
        int32_t code;
    };
    // A leading quote marks a character code, and a closing quote is optional. Text that starts
    // like a number is read as an integer, so ".5" gives 0. Other text gives its first four
    // characters, and shorter text is filled with zero bytes on the right: "ab" is 0x61, 0x62, 0,
    // 0.
    const Case cases[] = {
        { "'abcd", 'abcd' },
        { "'abcd'", 'abcd' },
        { "12", 12 },
        { "-3", -3 },
        { ".5", 0 },
        { "abcd", 'abcd' },
        { "abcdef", 'abcd' },
        { "ab", 0x61620000 },
    };
    for (const Case& c : cases) {
        EventMessage message;
        message.ParseField("ID", c.value);
        EXPECT_EQ(message.GetId(), c.code) << c.value;
        message.ParseField("SWITCH", c.value);
        EXPECT_EQ(message.GetUser(EventMessage::SWITCH), c.code) << c.value;
    }
    EventMessage message;
    message.ParseField("id", "12"); // names are case-sensitive
    EXPECT_EQ(message.GetId(), 0);
}

TEST(EventMessage, ParseFieldDataType)
{
    struct Case {
        const char* value;
        int32_t type;
    };
    // Known names map to type codes, while quoted codes, numbers and a bare word such as wxyz are
    // converted directly. NOPE has four letters too but leaves the type at none, so not every bare
    // word passes as a code.
    const Case cases[] = {
        { "CHAR", 'char' },
        { "CHARPTR", 'cptr' },
        { "STRING", 'stri' },
        { "INT", 'int ' },
        { "INTPTR", 'iptr' },
        { "REAL", 'real' },
        { "REALPTR", 'rptr' },
        { "VOID", 'void' },
        { "NOPE", EventMessage::kTypeNone }, // unknown names change nothing
        { "'abcd", 'abcd' },
        { "1234", 1234 },
        { "wxyz", 'wxyz' },
        { "", EventMessage::kTypeNone },
    };
    for (const Case& c : cases) {
        EventMessage message;
        message.ParseField("DATATYPE", c.value);
        EXPECT_EQ(message.GetDataType(), c.type) << c.value;
    }

    EventMessage message;
    // What follows the comma is the datum, set together with the type. REAL accepts an exponent
    // (-2.5e1 is -25), CHAR keeps only the first character, and STRING keeps the rest, spaces
    // included.
    message.ParseField("DATATYPE", "INT,42");
    int32_t i = 0;
    EXPECT_TRUE(message.GetInt(i));
    EXPECT_EQ(i, 42);
    message.ParseField("DATATYPE", "REAL,-2.5e1");
    double r = 0;
    EXPECT_TRUE(message.GetReal(r));
    EXPECT_EQ(r, -25.0);
    message.ParseField("DATATYPE", "CHAR,xyz");
    char c = 0;
    EXPECT_TRUE(message.GetChar(c));
    EXPECT_EQ(c, 'x');
    message.ParseField("DATATYPE", "STRING,hello there");
    VRKStr* text = nullptr;
    ASSERT_TRUE(message.GetString(text));
    EXPECT_STREQ(text->getText(), "hello there"); // owned: freed with the message
    message.ParseField("DATATYPE", "STRING,again"); // the first one is freed
    // Fetched again because the pointer obtained before belonged to the string that has just been
    // freed.
    ASSERT_TRUE(message.GetString(text));
    EXPECT_STREQ(text->getText(), "again");
}

TEST(EventMessage, ParseFieldHardware)
{
    struct Case {
        const char* value;
        int32_t index;
    };
    // Names are looked up with their case, so "Bus" gives 0 just like an unknown name. A number is
    // taken as the index itself.
    const Case cases[]
        = { { "BUS", 1 }, { "INVERTER", 20 }, { "LIGHT", 3 }, { "Bus", 0 }, { "NOTHING", 0 }, { "7", 7 } };
    for (const Case& c : cases) {
        EventMessage message;
        message.ParseField("HARDWARE", c.value);
        EXPECT_EQ(message.GetUser(EventMessage::HARDWARE), c.index) << c.value;
        EXPECT_EQ(message.GetHardware(), c.index) << c.value;
    }
}

TEST(EventMessageReader, DescriptionText)
{
    EventMessage message;
    message.SetId(12);
    message.SetGroup('grup');
    message.SetSystem(0);
    message.SetAction('actn');
    message.SetInt(3);
    message.SetUser(EventMessage::UNIT, 2);
    message.SetUser(EventMessage::SWITCH, 'swch');
    EventMessageReader reader(&message);
    // The third argument is true here and false in the tests that read back. Here the tags carry
    // labels and the lines are indented, while the datum test below looks for bare lines.
    CMemoryStream stream(1024, 'test', true, kTextStream);
    reader.WriteObject(stream);
    // The length comes from the stream position, since the buffer is larger than the text. User
    // fields left at 0 are omitted, but a system of 0 is written. The INT line shows the type
    // without its value 3, and codes appear in quotes while small numbers are decimal.
    EXPECT_EQ(std::string(stream.GetBuffer(), static_cast<size_t>(stream.GetPosition())),
        "<bgno> ========== BEGIN OBJECT ==========\n"
        "\t<id__> -- message ID --\n\t12\n"
        "\t<grou> -- message group --\n\t'grup'\n"
        "\t<type> -- data type --\n\tINT\n"
        "\t<syst> -- message system --\n\t0\n"
        "\t<acti> -- message action --\n\t'actn'\n"
        "\t<user> -- user data --\n\tUNIT,2\n"
        "\t<user> -- user data --\n\tSWITCH,'swch'\n"
        "<endo> ========== END OBJECT ==========\n");
}

TEST(EventMessageReader, DescriptionReadsBack)
{
    EventMessage message;
    message.SetId('idnt');
    message.SetGroup(-4);
    message.SetSystem('syst');
    message.SetHardwareEngine(2, 3);
    message.SetUser(EventMessage::DATATAG, 'data');
    for (int32_t mode : { kTextStream, kBinaryStream }) {
        EventMessageReader writer(&message);
        CMemoryStream stream(1024, 'test', false, mode);
        writer.WriteObject(stream);
        // After writing, the position stands at the end; reading has to start from the front.
        stream.Rewind();
        EventMessage back;
        EventMessageReader reader(&back);
        // The second argument makes the reader mark the message as coming from a description.
        // Equality ignores that mark, so the comparison with the original still holds.
        reader.ReadObject(stream, true);
        EXPECT_TRUE(back.IsFromDescription());
        EXPECT_TRUE(back == message) << mode;
        EXPECT_EQ(back.GetId(), 'idnt');
        EXPECT_EQ(back.GetGroup(), -4);
        EXPECT_EQ(back.GetEngine(), 3);
        EXPECT_EQ(back.GetDataType(), EventMessage::kTypeNone);
    }
}

// A description written with its datum reads back with the same datum, in
// both stream modes; the plain description keeps only the type.
TEST(EventMessageReader, TheDatumWriterKeepsTheValue)
{
    // The comma inside the text shows that only the first comma separates the type from the value.
    VRKStr text("on, then off");
    struct Case {
        const char* name;
        void (*set)(EventMessage&, VRKStr&);
        const char* typeLine;
    } cases[] = {
        {"int", [](EventMessage& m, VRKStr&) { m.SetInt(-7); }, "INT,-7"},
        {"real", [](EventMessage& m, VRKStr&) { m.SetReal(0.1); }, "REAL,0.10000000000000001"},
        {"char", [](EventMessage& m, VRKStr&) { m.SetChar('x'); }, "CHAR,x"},
        {"string", [](EventMessage& m, VRKStr& t) { m.SetString(&t); }, "STRING,on, then off"},
    };
    for (const Case& c : cases) {
        EventMessage message;
        message.SetGroup('grup');
        c.set(message, text);
        for (int32_t mode : { kTextStream, kBinaryStream }) {
            CMemoryStream stream(1024, 'test', false, mode);
            EventMessageDatumWriter(message).WriteObject(stream);
            if (mode == kTextStream) {
                const std::string written(stream.GetBuffer(), static_cast<size_t>(stream.GetPosition()));
                // The line breaks on both sides make the search match a whole line, not a part of
                // a longer one.
                EXPECT_NE(written.find(std::string("\n") + c.typeLine + "\n"), std::string::npos) << written;
            }
            stream.Rewind();
            EventMessage back;
            EventMessageReader reader(&back);
            reader.ReadObject(stream, true);
            EXPECT_EQ(back.GetDataType(), message.GetDataType()) << c.name;
            EXPECT_EQ(back.GetGroup(), 'grup') << c.name;
            int32_t i = 0;
            double r = 0.0;
            char ch = 0;
            VRKStr* s = nullptr;
            // The getter on the original succeeds for one type only and so selects the check that
            // applies. The call on back then overwrites the same variable, so the value compared
            // is the one that was read.
            if (message.GetInt(i)) { EXPECT_TRUE(back.GetInt(i) && i == -7) << mode; }
            if (message.GetReal(r)) { EXPECT_TRUE(back.GetReal(r) && r == 0.1) << mode; }
            if (message.GetChar(ch)) { EXPECT_TRUE(back.GetChar(ch) && ch == 'x') << mode; }
            if (message.GetString(s)) {
                ASSERT_TRUE(back.GetString(s)) << mode;
                EXPECT_STREQ(s->getText(), "on, then off") << mode;
            }
        }
    }
}

TEST(EventMessageReader, ConnIsReadAsTheGroupAndUserValuesNeedAComma)
{
    const std::string text
        = "<bgno>\n<conn>\n'conn\n<user>\nGEAR,2\n<user>\nTANK\n<user>\nHARDWARE,BATTERY\n<endo>\n";
    // The stream works directly on the string's storage, so the text has to outlive it. It is only
    // read from here.
    CMemoryStream stream(
        const_cast<char*>(text.data()), static_cast<int32_t>(text.size()), 'test', false, kTextStream);
    EventMessage message;
    EventMessageReader reader(&message);
    reader.ReadObject(stream, false);
    EXPECT_EQ(message.GetGroup(), 'conn');
    EXPECT_EQ(message.GetUser(EventMessage::GEAR), 2);
    // The TANK line has no comma and therefore no value, so the field stays 0 and reading goes on
    // with the next entry.
    EXPECT_EQ(message.GetUser(EventMessage::TANK), 0);
    // The name after the comma goes through the hardware names, where BATTERY has index 13.
    EXPECT_EQ(message.GetHardware(), 13);
    EXPECT_FALSE(message.IsFromDescription()); // no hooks asked for
}

} // namespace
