// The bodies the library's messages write, byte for byte, and what a peer's
// bad text lengths do to a reading.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "roam_log_capture.h"
#include "roaming/messages/roam_entity_messages.h"
#include "roaming/messages/roam_message_stream.h"
#include "roaming/player/roam_player_messages.h"
#include "roaming/player/zav_player_messages.h"

namespace {

using roaming_test::RoamLogCapture;

// Pins the byte layout of the library's messages by writing them to a memory stream and reading
// fixed bytes back. writtenBody gives the bytes of a message in either byte order, and the tests
// compare them with literal arrays or feed them to a second message. A text travels as a four-byte
// length followed by its characters without a terminator. A stream that meets a bad length turns
// not ok and stays readable as a state, so callers check ok() after reading.
std::vector<uint8_t> writtenBody(ROAM_Message& message, bool otherOrder = false)
{
    ROAM_MemoryMessageStream stream;
    stream.SetSwapBytes(otherOrder);
    message.WriteSelf(stream);
    return stream.bytes();
}

TEST(RoamWire, AnnouncementsAndRemovalsAreWrittenInTheSendersOrder)
{
    // Four bytes of type, four of serial 7, then length 3 with "Ann" and length 0 for the empty
    // text: 4 + 4 + 7 + 4 = 19 bytes. The other order reverses the numbers but not the characters.
    const std::vector<uint8_t> little = {0x72, 0x79, 0x6C, 0x70, 0x07, 0x00, 0x00, 0x00, 0x03, 0x00, 0x00, 0x00,
        0x41, 0x6E, 0x6E, 0x00, 0x00, 0x00, 0x00};
    const std::vector<uint8_t> big = {0x70, 0x6C, 0x79, 0x72, 0x00, 0x00, 0x00, 0x07, 0x00, 0x00, 0x00, 0x03, 0x41,
        0x6E, 0x6E, 0x00, 0x00, 0x00, 0x00};
    struct Case {
        const std::vector<uint8_t>* bytes;
        bool swapped;
    };
    // Whichever order the bytes came in, the message holds the same values, so it can be written
    // again in both orders.
    for (const Case& c : {Case{&little, false}, Case{&big, true}}) {
        ROAM_NewPlayer announcement;
        ROAM_MemoryMessageStream in(c.bytes->data(), c.bytes->size(), c.swapped);
        announcement.ReadSelf(in);
        ASSERT_TRUE(in.ok()) << c.swapped;
        EXPECT_EQ(in.BytesLeft(), 0);
        EXPECT_EQ(announcement.GetEntityType(), static_cast<uint32_t>('plyr'));
        EXPECT_EQ(announcement.GetSerial(), 7);
        EXPECT_EQ(announcement.textA, "Ann");
        EXPECT_EQ(announcement.textB, "");
        EXPECT_EQ(writtenBody(announcement), little);
        EXPECT_EQ(writtenBody(announcement, true), big);
    }

    const std::vector<uint8_t> removal = {0x07, 0x00, 0x00, 0x00};
    ROAM_RemoveEntityMessage remove;
    ROAM_MemoryMessageStream in(removal.data(), removal.size(), false);
    remove.ReadSelf(in);
    EXPECT_EQ(remove.GetSerial(), 7);
    EXPECT_EQ(writtenBody(remove), removal);
}

TEST(RoamWire, UpdatesCarryOnlyTheirTexts)
{
    // Six texts are written although three are set: six lengths take 24 bytes and the characters 3
    // + 1 + 1, which gives 29. The last five bytes show that textF closes the body.
    CZavPlayerUpdate update;
    update.textA = "Ann";
    update.textB = "B";
    update.textF = "F";
    const std::vector<uint8_t> body = writtenBody(update);
    ASSERT_EQ(body.size(), 29u);
    const std::vector<uint8_t> tail = {0x01, 0x00, 0x00, 0x00, 'F'};
    EXPECT_EQ(std::vector<uint8_t>(body.end() - 5, body.end()), tail);

    ROAM_PlayerUpdate plain;
    plain.textA = "Ann";
    plain.textB = "B";
    const std::vector<uint8_t> expected = {3, 0, 0, 0, 'A', 'n', 'n', 1, 0, 0, 0, 'B'};
    EXPECT_EQ(writtenBody(plain), expected);

    // The longer update reads back whole, in either order.
    for (const bool swapped : {false, true}) {
        const std::vector<uint8_t> wire = writtenBody(update, swapped);
        CZavPlayerUpdate read;
        ROAM_MemoryMessageStream in(wire.data(), wire.size(), swapped);
        read.ReadSelf(in);
        EXPECT_TRUE(in.ok());
        EXPECT_EQ(read.textA, "Ann");
        EXPECT_EQ(read.textB, "B");
        EXPECT_EQ(read.textE, "");
        EXPECT_EQ(read.textF, "F");
    }
}

TEST(RoamWire, ATextLengthBeyondTheMessageOrTheLimitFailsTheStream)
{
    RoamLogCapture log;
    // Little-endian 65536, one above the limit. All the characters are supplied, so the limit
    // alone can cause the failure.
    std::vector<uint8_t> huge = {0x00, 0x00, 0x01, 0x00};
    huge.resize(4 + 65536, 'x');
    std::vector<uint8_t> most = {0xFF, 0xFF, 0x00, 0x00};
    most.resize(4 + 65535, 'y');
    struct Case {
        std::vector<uint8_t> bytes;
        bool ok;
        const char* logged;
    };
    // Length 5 fails because three characters follow. With three bytes in total the length itself
    // cannot be read, which fails without a log line.
    const Case cases[] = {
        {{0xFF, 0xFF, 0xFF, 0xFF}, false, "\tBad text length 4294967295\n"},
        {{0x05, 0x00, 0x00, 0x00, 'a', 'b', 'c'}, false, "\tBad text length 5\n"},
        {huge, false, "\tBad text length 65536\n"},
        {{0x03, 0x00, 0x00}, false, nullptr},
        {most, true, nullptr},
        {{0x00, 0x00, 0x00, 0x00}, true, nullptr},
    };
    for (const Case& c : cases) {
        // Marking here keeps lines logged by earlier cases out of the checks for this one.
        log.mark();
        ROAM_MemoryMessageStream in(c.bytes.data(), c.bytes.size(), false);
        // The old content shows that a failed read empties the text instead of leaving it as it
        // was.
        VRKStr text("stale");
        in.ReadText(text);
        EXPECT_EQ(in.ok(), c.ok) << c.bytes.size();
        EXPECT_EQ(text.getLength(), c.ok ? static_cast<int>(c.bytes.size()) - 4 : 0) << c.bytes.size();
        if (c.logged) {
            EXPECT_TRUE(log.contains(std::string("***\t")) && log.contains(c.logged)) << log.text();
        } else {
            EXPECT_EQ(log.text(), "") << c.bytes.size();
        }
    }
}

} // namespace
