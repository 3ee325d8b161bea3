/*
 * Keeps the texts end to end in one character pool, with an array that gives the start of each
 * id's text. initMessages runs an RMessage builder whose addText appends a text and gives it the
 * next free id, so ids follow purely from the order of the calls; beginGroup checks the expected
 * first id against that order. The lookups read the shared gTable, which outlives the builder.
 * Pointers from messageText point into the pool and end with freeMessages.
 */
#include "tools/message_table.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

#include "foundation/text/vrk_str.h"

namespace {

constexpr const char* kSourceFile = "support/messages";

constexpr uint32_t kInitialPoolCapacity = 10240;
constexpr uint32_t kPoolGrowth = 1024;
constexpr uint16_t kInitialOffsetCapacity = 300;
constexpr uint16_t kOffsetGrowth = 50;
// Pool bytes used and the message count are 16-bit fields of the builder.
constexpr uint32_t kMaxPoolBytes = 0xFFFF;
constexpr int kMaxMessages = 0x7FFF;

// Used both for table ids 4 and 5 and by CMessageTableError, so the two places cannot drift apart.
constexpr const char* kTextOutOfMemory =
    "Application memory is running low.  Please quit the game and free some memory.";
constexpr const char* kTextInternalError = "An internal error has occurred.";

// A non-null pool is the sign that the table exists; initMessages, requireMessages and
// messagesExist test just that.
struct STable {
    std::unique_ptr<char[]> pool;
    uint32_t poolCapacity = 0;
    std::unique_ptr<uint32_t[]> offsets;
    uint16_t offsetCapacity = 0;
    // Ids entered so far; the offsets beyond are not set.
    int filled = 0;
};

STable gTable;

[[noreturn]] void fail(const char* message, int16_t userMessageId, int line)
{
    throw CMessageTableError(message, userMessageId, line);
}

}  // namespace

// Takes the user text from the constants and not through messageText, because the error may be
// that the table is absent or could not be built. An id other than the out-of-memory one gets the
// internal-error text.
CMessageTableError::CMessageTableError(const char* message, int16_t userMessageId, int line)
    : mUserMessageId(userMessageId)
{
    set(message, userMessageId == kMsgIdOutOfMemory ? kTextOutOfMemory : kTextInternalError, kSourceFile,
        line);
}

// Resets the builder's counters but not gTable: a pool that already exists is kept and filled
// again from its start.
void RMessage::init()
{
    mCurrentGroup = -1;
    mMessageCount = 0;
    mGroupCount = 0;
    mPoolBytesUsed = 0;
    messageGroups();
    projectGroups();
}

void RMessage::newGroup(const char* name)
{
    if (mGroupCount >= kMaxGroups) fail("RMessage - Too many string groups", kMsgIdInternalError, __LINE__);
    // Has to be read before mCurrentGroup moves on, as it takes the end of the preceding group;
    // the first group starts at the message count.
    const uint16_t start = mCurrentGroup >= 0 ? mGroups[mCurrentGroup].endId : static_cast<uint16_t>(mMessageCount);
    mCurrentGroup = mGroupCount++;
    SGroup& group = mGroups[mCurrentGroup];
    // Cut to 8 characters, which with ".txt" and its NUL fill the 13 bytes of fileName exactly:
    // "ProjErrors" becomes "ProjErro.txt".
    const size_t length = std::min<size_t>(std::strlen(name), 8);
    std::memcpy(group.fileName, name, length);
    std::memcpy(group.fileName + length, ".txt", 5);
    group.opened = 1;
    group.firstId = start;
    group.endId = start;
}

// firstId is a cross-check, not a setting: ids come from the running count, and a mismatch throws.
// Adding a text to one group therefore means raising the number passed for the groups after it.
void RMessage::beginGroup(const char* name, int firstId)
{
    newGroup(name);
    mGroups[mCurrentGroup].firstId = static_cast<uint16_t>(mMessageCount);
    if (firstId == mMessageCount) return;
    VRKStr text("RMessage - String IDs not sequential (<<3>>) \nExpected: <<1>>  Recieved: <<<2>>");
    text.substitute(static_cast<int>(mMessageCount));
    text.substitute(firstId);
    text.substitute(name);
    fail(text.getText(), kMsgIdInternalError, __LINE__);
}

uint16_t RMessage::addText(const char* text)
{
    // The first text creates the table. Both blocks are held in locals until both exist, so a
    // failed second allocation frees the first and leaves no half-made table.
    if (!gTable.pool) {
        auto pool = std::unique_ptr<char[]>(new (std::nothrow) char[kInitialPoolCapacity]);
        if (!pool) fail("RMessage - cannot allocate space for message table", kMsgIdOutOfMemory, __LINE__);
        auto offsets = std::unique_ptr<uint32_t[]>(new (std::nothrow) uint32_t[kInitialOffsetCapacity]);
        if (!offsets) fail("RMessage - cannot allocate space for offset table", kMsgIdOutOfMemory, __LINE__);
        gTable.pool = std::move(pool);
        gTable.poolCapacity = kInitialPoolCapacity;
        gTable.offsets = std::move(offsets);
        gTable.offsetCapacity = kInitialOffsetCapacity;
        gTable.filled = 0;
        mPoolBytesUsed = 0;
    }

    // The closing NUL is stored too, which lets messageText return a plain C string straight from
    // the pool.
    const uint32_t length = static_cast<uint32_t>(std::strlen(text)) + 1;
    const uint32_t needed = mPoolBytesUsed + length;
    // The running total is a 16-bit count: a pool beyond it could not be
    // addressed, so it is refused like memory that cannot be had.
    if (needed > kMaxPoolBytes) fail("RMessage - cannot allocate space for message table", kMsgIdOutOfMemory, __LINE__);
    if (needed > gTable.poolCapacity) {
        // Grows in whole steps: with 10240 bytes, a need of 12000 goes to 11264 and then 12288.
        uint32_t capacity = gTable.poolCapacity;
        while (needed > capacity) capacity += kPoolGrowth;
        auto pool = std::unique_ptr<char[]>(new (std::nothrow) char[capacity]);
        if (!pool) fail("RMessage - cannot allocate space for message table", kMsgIdOutOfMemory, __LINE__);
        // The old bytes must be copied before the move below frees them. The offsets stay valid in
        // the new block, which stored pointers would not.
        std::memcpy(pool.get(), gTable.pool.get(), mPoolBytesUsed);
        gTable.pool = std::move(pool);
        gTable.poolCapacity = capacity;
    }

    if (mMessageCount >= kMaxMessages)
        fail("RMessage - cannot allocate space for offset table", kMsgIdOutOfMemory, __LINE__);
    // One id is added per call, so a single step of 50 entries is enough, for example from 300 to
    // 350.
    if (mMessageCount >= gTable.offsetCapacity) {
        const uint16_t capacity = static_cast<uint16_t>(gTable.offsetCapacity + kOffsetGrowth);
        auto offsets = std::unique_ptr<uint32_t[]>(new (std::nothrow) uint32_t[capacity]);
        if (!offsets) fail("RMessage - cannot allocate space for offset table", kMsgIdOutOfMemory, __LINE__);
        std::memcpy(offsets.get(), gTable.offsets.get(), sizeof(uint32_t) * gTable.offsetCapacity);
        gTable.offsets = std::move(offsets);
        gTable.offsetCapacity = capacity;
    }

    // Everything that can throw lies above, so a refused text leaves the count and the earlier
    // texts as they were. The offset is stored before the used bytes advance, since it is the
    // start of this text.
    std::memcpy(gTable.pool.get() + mPoolBytesUsed, text, length);
    gTable.offsets[mMessageCount] = mPoolBytesUsed;
    ++mMessageCount;
    gTable.filled = mMessageCount;
    mPoolBytesUsed = static_cast<uint16_t>(needed);
    return mPoolBytesUsed;
}

void RMessage::endGroup()
{
    if (mCurrentGroup >= 0) mGroups[mCurrentGroup].endId = static_cast<uint16_t>(mMessageCount);
}

// The order here fixes the ids. messageStringText asks for id 1, so the second text of the first
// group has to stay second.
void RMessage::messageGroups()
{
    beginGroup("General", 0);
    addText("NULL");
    addText("");
    addText("Kestovar Inc.");
    endGroup();

    beginGroup("Errors", 3);
    // Sixteen texts take ids 3 to 18, which is why the next group starts at 19. The second and
    // third must remain at 4 and 5, the values of kMsgIdOutOfMemory and kMsgIdInternalError.
    for (const char* text : {"An unexpected error has occurred.  The requested action cannot be completed.",
                             kTextOutOfMemory, kTextInternalError, "A file could not be opened for reading.",
                             "A file could not be opened for writing.", "Unknown C-Exception", "Access Violation",
                             "Datatype Misalignment", "Invalid Instruction", "Floating Point Error",
                             "Integer - Divide By Zero", "Integer - Overflow", "Priviledged Instruction",
                             "Stack Overflow", "DLL Initialization Failed", "<Unknown>"})
        addText(text);
    endGroup();

    beginGroup("ProjName", 19);
    addText("Put project name here");
    endGroup();

    // An empty group: its first and end id are both 20.
    beginGroup("ProjErrors", 20);
    endGroup();
}

void initMessages()
{
    if (gTable.pool) return;
    RMessage builder;
    builder.init();
}

void freeMessages()
{
    gTable.pool.reset();
    gTable.offsets.reset();
    gTable.poolCapacity = 0;
    gTable.offsetCapacity = 0;
    gTable.filled = 0;
}

void requireMessages()
{
    if (!gTable.pool) fail("Message system is not initialized.", kMsgIdInternalError, __LINE__);
}

const char* messageText(int id)
{
    requireMessages();
    // Negative ids wrap to large ones: -1 becomes 65535, beyond the highest possible count, and so
    // gives the empty text.
    const uint16_t index = static_cast<uint16_t>(id);
    if (index >= gTable.filled) return "";
    return gTable.pool.get() + gTable.offsets[index];
}

// Needs the table only when the string is empty; in that case a missing table throws.
const char* messageStringText(const VRKStr& text)
{
    return text.getLength() > 0 ? text.getText() : messageText(1);
}

uint32_t messagePoolCapacity() { return gTable.poolCapacity; }
uint16_t messageOffsetCapacity() { return gTable.offsetCapacity; }
bool messagesExist() { return gTable.pool != nullptr; }
