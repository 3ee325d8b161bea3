/*
 * Checks the parts that roaming messages rest on without any game: the byte stream, the reference
 * count and the transport hooks. Values written to a stream in memory are read back from the same
 * bytes, plain and swapped, and then past the end. The hooks are global, so the test that changes
 * them restores them.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "roaming/messages/roam_listener.h"
#include "roaming/messages/roam_message.h"
#include "roaming/messages/roam_message_stream.h"
#include "roaming/messages/roam_transport.h"
#include "support/restored_value.h"

namespace {

TEST(RoamMessageStream, ValuesAreWrittenAsTheSenderHoldsThemAndSwappedOnRequest)
{
    ROAM_MemoryMessageStream out;
    out.Write8(0xA1);
    out.Write16(0x1234);
    out.Write32(0x89ABCDEF);
    out.WriteFlag(1);
    // This machine keeps the low byte first.
    const std::vector<uint8_t> expected = {0xA1, 0x34, 0x12, 0xEF, 0xCD, 0xAB, 0x89, 0x01};
    ASSERT_EQ(out.bytes(), expected);

    struct Case {
        bool swap;
        uint16_t value16;
        uint32_t value32;
    };
    // The bytes 34 12 read as 0x1234 unswapped and as 0x3412 swapped. Single bytes and flags are
    // the same either way.
    const Case cases[] = {{false, 0x1234, 0x89ABCDEF}, {true, 0x3412, 0xEFCDAB89}};
    for (const Case& c : cases) {
        ROAM_MemoryMessageStream in(expected.data(), expected.size(), c.swap);
        EXPECT_EQ(in.SwapsBytes(), c.swap);
        EXPECT_EQ(in.BytesLeft(), 8);
        EXPECT_EQ(in.Read8(), 0xA1);
        EXPECT_EQ(in.Read16(), c.value16) << c.swap;
        EXPECT_EQ(in.Read32(), c.value32) << c.swap;
        EXPECT_EQ(in.ReadFlag(), 1);
        EXPECT_EQ(in.BytesLeft(), 0);
        EXPECT_TRUE(in.ok());
    }
}

TEST(RoamMessageStream, AReadPastTheEndFailsTheStreamForGood)
{
    const uint8_t bytes[] = {1, 2, 3, 4, 5};
    // After three bytes a 16-bit read still fits, a 32-bit one runs past.
    for (const int width : {2, 4}) {
        ROAM_MemoryMessageStream in(bytes, sizeof bytes, false);
        EXPECT_EQ(in.Read16(), 0x0201);
        EXPECT_EQ(in.Read8(), 3);
        // Two of the five bytes are left: the 16-bit read takes 4 and 5 as 0x0504, while the
        // 32-bit one returns 0 and fails the stream.
        EXPECT_EQ(width == 2 ? in.Read16() : in.Read32(), width == 2 ? 0x0504u : 0u) << width;
        EXPECT_EQ(in.ok(), width == 2) << width;
        // Once failed, nothing more is read, even what would fit.
        if (!in.ok()) {
            EXPECT_EQ(in.Read8(), 0);
            // The failed reads used up nothing, so the two bytes still count as left.
            EXPECT_EQ(in.BytesLeft(), 2);
        }
    }
    ROAM_MemoryMessageStream in(bytes, sizeof bytes, false);
    uint8_t out[6] = {};
    // A refused block read takes nothing and leaves the stream usable, so the five bytes can still
    // be read after it. A negative length is refused too.
    EXPECT_FALSE(in.ReadBytes(out, 6));
    EXPECT_TRUE(in.ReadBytes(out, 5));
    EXPECT_FALSE(in.ReadBytes(out, 1));
    EXPECT_FALSE(in.ReadBytes(out, -1));
}

class CountedMessage : public ROAM_Message {
public:
    explicit CountedMessage(int& alive) : ROAM_Message('test'), mAlive(alive) { ++mAlive; }
    ~CountedMessage() override { --mAlive; }

private:
    int& mAlive;
};

TEST(RoamMessage, TheLastReleaseDeletesIt)
{
    int alive = 0;
    auto* message = new CountedMessage(alive);
    EXPECT_EQ(message->GetType(), static_cast<uint32_t>('test'));
    EXPECT_EQ(message->GetSenderID(), 0);
    EXPECT_EQ(message->GetRefCount(), 1);
    message->AddRef();
    message->Release();
    EXPECT_EQ(alive, 1);
    EXPECT_EQ(message->GetRefCount(), 1);
    // The message is gone after this, so only the counter outside it may be looked at.
    message->Release();
    EXPECT_EQ(alive, 0);

    // The base has no body.
    ROAM_Message plain('abcd');
    ROAM_MemoryMessageStream stream;
    plain.WriteSelf(stream);
    EXPECT_TRUE(stream.bytes().empty());
    plain.ReadSelf(stream);
    EXPECT_TRUE(stream.ok());
}

TEST(RoamTransport, WithoutATransportNothingGoesAndNoSenderIsKnown)
{
    test_support::RestoredValue<SRoamTransportHooks> restore(gRoamTransportHooks);
    gRoamTransportHooks = SRoamTransportHooks();
    ROAM_Message message('lmic');
    EXPECT_FALSE(sendRoamMessage(message));
    EXPECT_FALSE(isVouchedSender(3));

    // Being static, the counter can be used in the lambda without a capture. It is reset because
    // it keeps its value if the test is repeated.
    static int sends = 0;
    sends = 0;
    gRoamTransportHooks.send = [](ROAM_Message&) { ++sends; };
    gRoamTransportHooks.vouchesForSender = [](int32_t id) { return id == 3; };
    EXPECT_TRUE(sendRoamMessage(message));
    EXPECT_EQ(sends, 1);
    EXPECT_TRUE(isVouchedSender(3));
    EXPECT_FALSE(isVouchedSender(4));
    // The sender keeps its reference.
    EXPECT_EQ(message.GetRefCount(), 1);

    // A listener may exist without a game, and the base class accepts a message without needing
    // one.
    ROAM_Listener listener;
    EXPECT_EQ(listener.GetGame(), nullptr);
    listener.ReceiveMessage(message);
}

} // namespace
