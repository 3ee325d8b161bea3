// The message-string table: its default groups, the builder's checks and the
// growth of the pool and the offset table.
#include <gtest/gtest.h>

#include <string>

#include "foundation/text/vrk_str.h"
#include "tools/message_table.h"

namespace {

// Every test starts and ends without a table.
class MessageTable : public ::testing::Test {
protected:
    // The table is shared by the whole process: messageText reads what a local RMessage has built.
    // A table left by one test would therefore be seen by the next. The call must also work when
    // there is nothing to free.
    void SetUp() override { freeMessages(); }
    void TearDown() override { freeMessages(); }
};

// The error a call throws, with its user message id and source.
template <class Call>
CMessageTableError thrownBy(Call call)
{
    try {
        call();
    } catch (const CMessageTableError& error) {
        return error;
    }
    // A call that throws nothing is recorded as a failure without ending the test; the blank error
    // lets the caller's checks run on.
    ADD_FAILURE() << "nothing thrown";
    return CMessageTableError("", 0, 0);
}

TEST_F(MessageTable, HoldsTheDefaultGroups)
{
    RMessage builder;
    builder.init();
    EXPECT_EQ(builder.getMessageCount(), 20);
    EXPECT_EQ(builder.getGroupCount(), 4);
    const char* files[] = {"General.txt", "Errors.txt", "ProjName.txt", "ProjErro.txt"};
    // Each group covers the ids from its first up to but not including its end, and starts where
    // the one before it ended. Errors holds 3 to 18, and the last group, 20 to 20, is empty.
    const int firsts[] = {0, 3, 19, 20};
    const int ends[] = {3, 19, 20, 20};
    for (int i = 0; i < 4; ++i) {
        EXPECT_STREQ(builder.getGroup(i).fileName, files[i]);
        EXPECT_EQ(builder.getGroup(i).firstId, firsts[i]);
        EXPECT_EQ(builder.getGroup(i).endId, ends[i]);
        EXPECT_EQ(builder.getGroup(i).opened, 1);
    }
    EXPECT_STREQ(messageText(0), "NULL");
    EXPECT_STREQ(messageText(1), "");
    EXPECT_STREQ(messageText(2), "Kestovar Inc.");
    EXPECT_STREQ(messageText(4), "Application memory is running low.  Please quit the game and free some memory.");
    EXPECT_STREQ(messageText(5), "An internal error has occurred.");
    EXPECT_STREQ(messageText(15), "Priviledged Instruction");
    EXPECT_STREQ(messageText(18), "<Unknown>");
    EXPECT_STREQ(messageText(19), "Put project name here");
    // 65536 gives the text of id 0, as its low sixteen bits are zero.
    EXPECT_STREQ(messageText(65536), "NULL");
    // 20 is one past the last id and gives an empty text, not an error.
    EXPECT_STREQ(messageText(20), "");
}

TEST_F(MessageTable, IsBuiltOnceAndFreed)
{
    EXPECT_FALSE(messagesExist());
    initMessages();
    EXPECT_TRUE(messagesExist());
    const char* first = messageText(2);
    initMessages();
    // Both sides are pointers, so this compares addresses: a second initMessages must keep the
    // table, since a rebuilt one could hold equal text elsewhere.
    EXPECT_EQ(messageText(2), first);
    EXPECT_EQ(messagePoolCapacity(), 10240u);
    EXPECT_EQ(messageOffsetCapacity(), 300);
    freeMessages();
    EXPECT_FALSE(messagesExist());
    EXPECT_EQ(messagePoolCapacity(), 0u);
    EXPECT_EQ(messageOffsetCapacity(), 0);
}

TEST_F(MessageTable, RefusesTextsBeforeItExists)
{
    const CMessageTableError error = thrownBy([] { messageText(1); });
    EXPECT_STREQ(error.getMessage(), "Message system is not initialized.");
    EXPECT_EQ(error.getUserMessageId(), 5);
    // The user text for id 5 has to be available even though no table has been built in this test.
    EXPECT_STREQ(error.getUserMessageText(), "An internal error has occurred.");
    EXPECT_STREQ(error.getFile(), "support/messages");
    EXPECT_GT(error.getLine(), 0);
}

TEST_F(MessageTable, GivesAStringWithoutTextTheEmptyText)
{
    // The table must exist first, because messageText throws without one.
    initMessages();
    EXPECT_EQ(messageStringText(VRKStr()), messageText(1));
    VRKStr named("row1.tga");
    EXPECT_EQ(messageStringText(named), named.getText());
}

TEST_F(MessageTable, NamesGroupFilesAfterTheFirstEightCharacters)
{
    RMessage builder;
    builder.init();
    struct Case {
        const char* name;
        const char* file;
    };
    // Eleven characters are cut to eight, exactly eight stay whole, and a shorter name is not
    // padded.
    for (const Case& c : {Case{"Environment", "Environm.txt"}, Case{"Weather8", "Weather8.txt"}, Case{"Atc", "Atc.txt"}}) {
        // The first id must equal the current message count, or beginGroup throws.
        builder.beginGroup(c.name, builder.getMessageCount());
        builder.addText(c.name);
        builder.endGroup();
        EXPECT_STREQ(builder.getGroup(builder.getCurrentGroup()).fileName, c.file);
    }
}

TEST_F(MessageTable, RefusesIdsOutOfSequence)
{
    RMessage builder;
    builder.init();
    // Twenty messages take ids 0 to 19, so the next group must start at 20; 21 would leave a gap.
    const CMessageTableError error = thrownBy([&] { builder.beginGroup("Editor", 21); });
    EXPECT_STREQ(error.getMessage(), "RMessage - String IDs not sequential (Editor) \nExpected: 20  Recieved: <21");
    EXPECT_EQ(error.getUserMessageId(), 5);
    EXPECT_STREQ(error.getFile(), "support/messages");
}

TEST_F(MessageTable, RefusesASixtyFifthGroup)
{
    RMessage builder;
    builder.init();
    // Empty groups use up no ids, so only the group count moves, from the 4 defaults to 64.
    while (builder.getGroupCount() < RMessage::kMaxGroups) {
        builder.beginGroup("More", builder.getMessageCount());
        builder.endGroup();
    }
    const CMessageTableError error = thrownBy([&] { builder.beginGroup("Last", builder.getMessageCount()); });
    EXPECT_STREQ(error.getMessage(), "RMessage - Too many string groups");
    EXPECT_EQ(error.getUserMessageId(), 5);
    EXPECT_EQ(builder.getGroupCount(), 64);
}

TEST_F(MessageTable, GrowsTheOffsetTableBy50AndThePoolBy1024)
{
    RMessage builder;
    builder.init();
    builder.beginGroup("Many", 20);
    while (builder.getMessageCount() < 300) builder.addText("x");
    EXPECT_EQ(messageOffsetCapacity(), 300);
    // Id 300 is the first that does not fit into 300 offsets, so the table grows by one step of
    // 50.
    builder.addText("the 301st");
    EXPECT_EQ(messageOffsetCapacity(), 350);
    EXPECT_STREQ(messageText(300), "the 301st");

    const uint32_t used = builder.getPoolBytesUsed();
    // The text is 2000 bytes longer than the room left. One step of 1024 would not hold it, two
    // steps of 1024 do, hence the 2048 below.
    const std::string big(10240 - used + 2000, 'b');
    builder.addText(big.c_str());
    EXPECT_EQ(messagePoolCapacity(), 10240u + 2048u);
    EXPECT_EQ(messageText(301), big);
    // Texts stored before the growth must still be found by their ids afterwards.
    EXPECT_STREQ(messageText(299), "x");
    EXPECT_STREQ(messageText(2), "Kestovar Inc.");
}

TEST_F(MessageTable, RefusesAPoolBeyondSixteenBits)
{
    RMessage builder;
    builder.init();
    builder.beginGroup("Big", 20);
    // Two chunks make 60000 bytes and still fit below 65536 with the default texts; a third would
    // bring the pool past 90000.
    const std::string chunk(30000, 'c');
    builder.addText(chunk.c_str());
    builder.addText(chunk.c_str());
    // Use and capacity are noted before the refused call, to show that the failure leaves the
    // table as it was.
    const uint16_t used = builder.getPoolBytesUsed();
    const uint32_t capacity = messagePoolCapacity();
    const CMessageTableError error = thrownBy([&] { builder.addText(chunk.c_str()); });
    EXPECT_STREQ(error.getMessage(), "RMessage - cannot allocate space for message table");
    EXPECT_EQ(error.getUserMessageId(), 4);
    EXPECT_STREQ(error.getUserMessageText(),
                 "Application memory is running low.  Please quit the game and free some memory.");
    EXPECT_EQ(builder.getPoolBytesUsed(), used);
    // The 20 defaults and two chunks make 22; the refused text must not take an id, so id 21 is
    // still the second chunk.
    EXPECT_EQ(builder.getMessageCount(), 22);
    EXPECT_EQ(messagePoolCapacity(), capacity);
    EXPECT_EQ(messageText(21), chunk);
}

}  // namespace
