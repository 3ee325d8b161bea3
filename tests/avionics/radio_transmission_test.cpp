// The ring of transmissions a radio keeps: order, a full ring, emptying.
#include <gtest/gtest.h>

#include <string>

#include "avionics/radio/radio_transmission.h"

namespace {

CRadioTransmission transmission(const std::string& text)
{
    CRadioTransmission heard;
    heard.frequency = 118.3f;
    heard.text = text;
    heard.waveFiles = {text + ".wav"};
    return heard;
}

TEST(RadioTransmissionQueue, TransmissionsComeOutInTheOrderHeardUntilTheRingIsFull)
{
    CRadioTransmissionQueue queue;
    // One slot stays free: seven fit, the eighth is refused and the seven
    // heard before it stay.
    for (int i = 0; i < 7; ++i) EXPECT_TRUE(queue.Push(transmission("call " + std::to_string(i)))) << i;
    EXPECT_FALSE(queue.Push(transmission("one too many")));
    EXPECT_EQ(queue.GetCount(), 7);
    for (int i = 0; i < 3; ++i) {
        ASSERT_NE(queue.Front(), nullptr);
        EXPECT_EQ(queue.Front()->text, "call " + std::to_string(i));
        queue.Pop();
    }
    // Room again, across the end of the ring.
    for (int i = 7; i < 10; ++i) EXPECT_TRUE(queue.Push(transmission("call " + std::to_string(i)))) << i;
    for (int i = 3; i < 10; ++i) {
        ASSERT_NE(queue.Front(), nullptr) << i;
        EXPECT_EQ(queue.Front()->waveFiles.front(), "call " + std::to_string(i) + ".wav");
        queue.Pop();
    }
    EXPECT_TRUE(queue.IsEmpty());
    EXPECT_EQ(queue.Front(), nullptr);
    queue.Pop();
    EXPECT_EQ(queue.GetCount(), 0);
}

TEST(RadioTransmissionQueue, EmptyingPutsBothIndexesBackToTheStart)
{
    CRadioTransmissionQueue queue;
    queue.Push(transmission("a"));
    queue.Push(transmission("b"));
    queue.Pop();
    queue.Clear();
    EXPECT_TRUE(queue.IsEmpty());
    EXPECT_EQ(queue.GetReadIndex(), 0);
    EXPECT_EQ(queue.GetWriteIndex(), 0);
}

TEST(RadioTransmission, TheTextFromAPosition)
{
    const CRadioTransmission heard = transmission("cleared to land");
    struct Case {
        int32_t position;
        const char* rest;
    };
    const Case cases[] = {{0, "cleared to land"}, {8, "to land"}, {14, "d"}, {15, ""}, {-1, ""}, {99, ""}};
    for (const Case& c : cases) EXPECT_EQ(heard.GetTextFrom(c.position), c.rest) << c.position;
    EXPECT_EQ(heard.GetTextLength(), 15);
}

} // namespace
