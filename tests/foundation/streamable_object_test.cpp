/*
 * Checks how objects write themselves as tagged text to a memory stream and read themselves back.
 * WriteObject puts a begin and an end line round an object's fields; ReadObject handles tags up to
 * its own end line and gives a nested object its own ReadObject. The last test listens on the
 * global engine sender while a stream reads tags, so its receiver has to be taken off again before
 * the test ends.
 */
#include "foundation/streams/streamable_object.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/streams/memory_stream.h"
#include "foundation/objects/sender.h"
#include "stream_test_support.h"

namespace {

using stream_test::CTestLeaf;
using stream_test::CTestRecord;

class CPlainObject : public CStreamableObject { };

TEST(StreamableObject, WithoutOverridesOnlyTheFrameIsWritten)
{
    CPlainObject object;
    CMemoryStream stream(256, 'test', false, kTextStream);
    EXPECT_NE(object.WriteObject(stream), 0);
    EXPECT_EQ(std::string(stream.GetBuffer(), static_cast<size_t>(stream.GetPosition())), "<bgno>\n<endo>\n");
    const int32_t end = stream.GetPosition();
    stream.Rewind();
    // Without hooks ReadObject answers 2. The position check shows that the end line was consumed
    // as well.
    EXPECT_EQ(object.ReadObject(stream, false), 2);
    EXPECT_EQ(stream.GetPosition(), end);
}

TEST(StreamableObject, HooksRunOnlyWhenAskedFor)
{
    CTestRecord written;
    written.fill();
    CMemoryStream stream(4096, 'test', true, kTextStream);
    written.WriteObject(stream);
    written.WriteObject(stream);
    stream.Rewind();

    CTestRecord withHooks;
    EXPECT_EQ(withHooks.ReadObject(stream, true), 7); // EndRead's answer
    EXPECT_EQ(withHooks.mBeginReads, 1);
    EXPECT_EQ(withHooks.mEndReads, 1);
    ASSERT_TRUE(withHooks.mLeaf);
    EXPECT_EQ(withHooks.mLeaf->mNumber, 42);

    // The stream stands after the first object's end line: the second reads
    // from there.
    CTestRecord withoutHooks;
    EXPECT_EQ(withoutHooks.ReadObject(stream, false), 2);
    EXPECT_EQ(withoutHooks.mBeginReads, 0);
    EXPECT_EQ(withoutHooks.mEndReads, 0);
    EXPECT_EQ(withoutHooks.mInt, written.mInt);
    EXPECT_STREQ(withoutHooks.mName.getText(), written.mName.getText());
}

TEST(StreamableObject, NestedObjectIsReadByItsOwnReadObject)
{
    // The first end line closes only the leaf, so 11 still reaches the record. The second closes
    // the record, and the 99 behind it must stay unread: reading on would leave mInt at 99.
    const std::string text = "<bgno>\n<leaf>\n<bgno>\n<numb>\n3\n<endo>\n<int_>\n11\n<endo>\n<int_>\n99\n";
    CMemoryStream stream(
        const_cast<char*>(text.data()), static_cast<int32_t>(text.size()), 'test', false, kTextStream);
    CTestRecord record;
    record.ReadObject(stream, false);
    ASSERT_TRUE(record.mLeaf);
    EXPECT_EQ(record.mLeaf->mNumber, 3);
    EXPECT_EQ(record.mInt, 11); // the outer loop went on after the leaf
}

// Counts the idle notices of the engine sender.
class CIdleCounter : public CReceiver {
public:
    int mIdles = 0;
    void receive(uint32_t a, uint32_t b, uint32_t c) override
    {
        if (a == 'idle' && b == 'engn' && c == 0) ++mIdles;
    }
};

TEST(StreamableObject, LongReadsSendTheIdleNoticeEvery101Tags)
{
    std::string text;
    for (int i = 0; i < 400; ++i) text += "<xtra>\n1\n";
    CIdleCounter counter;
    gEngineSender.addReceiver(&counter);
    CMemoryStream stream(
        const_cast<char*>(text.data()), static_cast<int32_t>(text.size()), 'test', false, kTextStream);
    CPlainObject object;
    // The count runs over all streams: note the reads that brought a notice.
    std::vector<int> noticedAt;
    for (int call = 0; call < 400; ++call) {
        const int before = counter.mIdles;
        stream.ReadNextTag(object);
        if (counter.mIdles != before) noticedAt.push_back(call);
    }
    // The counter lives on the stack, so it is removed before the assertion below, which can leave
    // the test early.
    gEngineSender.removeReceiver(&counter);
    // A count starting afresh brings notices at calls 100, 201 and 302, so 400 calls hold at least
    // three wherever the shared count stood.
    ASSERT_GE(noticedAt.size(), 3u);
    for (size_t i = 1; i < noticedAt.size(); ++i) EXPECT_EQ(noticedAt[i] - noticedAt[i - 1], 101);
}

} // namespace
