#pragma once
// A message between the players of a multiplayer game: a four-character
// type, the id of the player that sent it and a reference count. Each kind
// of message writes and reads its own body after the header that the
// transport frames it with.
#include <cstdint>

class ROAM_MessageStream;

class ROAM_Message {
public:
    explicit ROAM_Message(uint32_t type) : mType(type) {}
    virtual ~ROAM_Message() = default;
    ROAM_Message(const ROAM_Message&) = delete;
    ROAM_Message& operator=(const ROAM_Message&) = delete;

    uint32_t GetType() const { return mType; }
    // The sending player's id; the transport sets it from the header.
    int32_t GetSenderID() const { return mSenderID; }
    void SetSenderID(int32_t id) { mSenderID = id; }

    // A message starts with one reference, its maker's; the last release
    // deletes it.
    int32_t GetRefCount() const { return mRefCount; }
    void AddRef() { ++mRefCount; }
    void Release();

    // The body after the header; the base has none.
    virtual void WriteSelf(ROAM_MessageStream& stream);
    virtual void ReadSelf(ROAM_MessageStream& stream);

private:
    uint32_t mType;
    int32_t mSenderID = 0;
    int32_t mRefCount = 1;
};
