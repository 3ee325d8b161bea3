#pragma once
// The program-wide message-string table of the console tools: every fixed
// text has a 16-bit id, and texts are entered group by group (a named run of
// consecutive ids) by the builder RMessage. Once built, only the character
// pool and the offset of each id remain, and texts are fetched by id. Id 1 is
// the empty text handed out for a string that holds no text of its own.
#include <cstdint>

#include "foundation/errors/vrk_exception.h"

class VRKStr;

// What every failure of the table throws: the internal text, the user
// message (id 4, low memory, or id 5, internal error, of the "Errors" group),
// the source name and the line.
class CMessageTableError : public VRK_BasicException {
public:
    CMessageTableError(const char* message, int16_t userMessageId, int line);
    int16_t getUserMessageId() const { return mUserMessageId; }

private:
    int16_t mUserMessageId;
};

inline constexpr int16_t kMsgIdOutOfMemory = 4;
inline constexpr int16_t kMsgIdInternalError = 5;

class RMessage {
public:
    static constexpr int kMaxGroups = 64;

    struct SGroup {
        // The first 8 characters of the group's name and ".txt".
        char fileName[13] = {};
        uint16_t firstId = 0;
        // One past the group's last id once it is ended.
        uint16_t endId = 0;
        uint8_t opened = 0;
    };

    // Resets the builder, then enters the default groups and the project's.
    void init();
    void beginGroup(const char* name, int firstId);
    // Enters text under the next id; returns the pool bytes used afterwards.
    uint16_t addText(const char* text);
    void endGroup();

    int16_t getMessageCount() const { return mMessageCount; }
    uint16_t getPoolBytesUsed() const { return mPoolBytesUsed; }
    int16_t getGroupCount() const { return mGroupCount; }
    int16_t getCurrentGroup() const { return mCurrentGroup; }
    const SGroup& getGroup(int index) const { return mGroups[index]; }

private:
    void newGroup(const char* name);
    // The default groups every program holds.
    void messageGroups();
    // The project's own groups; the console tools add none.
    void projectGroups() { }

    int16_t mMessageCount = 0;
    uint16_t mPoolBytesUsed = 0;
    int16_t mGroupCount = 0;
    SGroup mGroups[kMaxGroups];
    int16_t mCurrentGroup = -1;
};

// Builds the table with the default groups when it does not exist yet.
void initMessages();
// Frees the table; it no longer exists afterwards.
void freeMessages();
// Throws "Message system is not initialized." when the table does not exist.
void requireMessages();
// The text of an id (taken as unsigned 16-bit). An id that holds no text
// gives the empty text.
const char* messageText(int id);
// The string's own text, or the table's empty text (id 1) when it has none.
const char* messageStringText(const VRKStr& text);

// The table's sizes, for its owners' checks: pool capacity in bytes and
// offset-table capacity in entries, both 0 while the table does not exist.
uint32_t messagePoolCapacity();
uint16_t messageOffsetCapacity();
bool messagesExist();
