/*
 * Checks how messages, open and close requests reach whichever sink gMessageSink points to. The
 * pointer is shared by the tests, and the first one expects the default sink there, so a test that
 * installs its own must leave the default behind.
 */
#include "foundation/objects/message_sink.h"

#include <gtest/gtest.h>

namespace {

class TakingSink : public CMessageSink {
public:
    bool accept(uintptr_t value, uint32_t flags) override
    {
        lastValue = value;
        lastFlags = flags;
        return true;
    }
    uintptr_t lastValue = 0;
    // Starts away from 0, so the later check for 0 proves that accept() was given that value.
    uint32_t lastFlags = 99;
};

TEST(MessageSink, TheDefaultSinkIsInstalledAndTakesNothing)
{
    ASSERT_EQ(gMessageSink, &defaultMessageSink());
    EXPECT_FALSE(offerToMessageSink(42));
    EXPECT_FALSE(defaultMessageSink().isActive());
    EXPECT_TRUE(openMessageSink());
    EXPECT_TRUE(defaultMessageSink().isActive());
    closeMessageSink();
    EXPECT_FALSE(defaultMessageSink().isActive());
}

TEST(MessageSink, AnInstalledSinkIsOfferedMessagesWithFlagsZero)
{
    {
        TakingSink sink;
        gMessageSink = &sink;
        EXPECT_TRUE(offerToMessageSink(1234));
        EXPECT_EQ(sink.lastValue, 1234u);
        EXPECT_EQ(sink.lastFlags, 0u);
        openMessageSink();
        EXPECT_TRUE(sink.isActive());
    }
    // The dying sink put the default back.
    EXPECT_EQ(gMessageSink, &defaultMessageSink());
}

TEST(MessageSink, CloseOnlyClosesAnActiveSink)
{
    class CountingSink : public CMessageSink {
    public:
        void close() override
        {
            ++closes;
            CMessageSink::close();
        }
        int closes = 0;
    } sink;
    gMessageSink = &sink;
    closeMessageSink();
    // The sink has not been opened yet, so the request must not reach close().
    EXPECT_EQ(sink.closes, 0);
    openMessageSink();
    closeMessageSink();
    EXPECT_EQ(sink.closes, 1);
    // The local sink dies at the end of this test, so the shared pointer must not keep its
    // address.
    gMessageSink = &defaultMessageSink();
}

TEST(MessageSink, ASinkThatIsNotInstalledLeavesThePointerAlone)
{
    {
        TakingSink other;
    }
    EXPECT_EQ(gMessageSink, &defaultMessageSink());
}

}  // namespace
