#pragma once
// A message between the machines of a multiplayer game: a four-character
// type, its addressing (address kind, option bytes, target and source entity
// serials with the flag that says whose serials they are), the connection it
// came or goes over, the transport's id of its sender and a reference count.
// Each kind of message writes and reads its own body; the transport frames
// the type and the addressing.
//
// A message starts with one reference, its maker's; Release frees it at the
// last. A heap message deleted while references remain is logged and
// reported, and freed all the same.
#include <cstddef>
#include <cstdint>
#include <new>

class ROAM_Connection;
class ROAM_Entity;
class ROAM_MessageStream;

class ROAM_Message {
public:
    // Address kinds the library itself sets.
    static constexpr int32_t kNoAddress = 0;
    static constexpr int32_t kEntityAddress = 1;

    explicit ROAM_Message(uint32_t type);
    // Addressed to the entity (see AddressToEntity).
    ROAM_Message(uint32_t type, ROAM_Entity* entity, uint8_t option1, uint8_t option2);
    virtual ~ROAM_Message();
    ROAM_Message(const ROAM_Message&) = delete;
    ROAM_Message& operator=(const ROAM_Message&) = delete;

    // Sees the reference count before the message is destroyed: a count
    // above 0 is a release still owed. It frees the whole object with the
    // global operator delete, so a message is allocated by the global
    // operator new. The class names that pair as its own, so that a compiler
    // matches every new of a message with its delete; the plain delete frees
    // the memory of a message whose constructor threw.
    void operator delete(ROAM_Message* message, std::destroying_delete_t);
    // Defined apart, so that a compiler sees the class's pair and not the
    // global functions behind it.
    static void* operator new(std::size_t size);
    static void operator delete(void* memory);

    // Carries out a received message; false when it has no action of its
    // own (the transport then hands it to its target entity).
    virtual bool DoIt();
    // Address kind 1 and the local flag, the option bytes, and the entity's
    // serial as target (0 without an entity).
    virtual void AddressToEntity(ROAM_Entity* entity, uint8_t option1, uint8_t option2);
    // The kind, the option bytes and the local flag; no target.
    virtual void SetAddress(int32_t kind, uint8_t option1, uint8_t option2);
    // The entity a serial names on the message's connection: one of the
    // receiving game's own when the local flag is set, else the copy of a
    // peer's entity. Null for serial 0 or without connection or game.
    virtual ROAM_Entity* GetTargetEntity();
    virtual ROAM_Entity* GetSourceEntity();
    virtual void SetConnection(ROAM_Connection* connection);
    // The body; the base has none.
    virtual void WriteSelf(ROAM_MessageStream& stream);
    virtual void ReadSelf(ROAM_MessageStream& stream);

    uint32_t GetType() const { return mType; }
    int32_t GetAddressKind() const { return mAddressKind; }
    uint8_t GetOption1() const { return mOption1; }
    uint8_t GetOption2() const { return mOption2; }
    int32_t GetTargetSerial() const { return mTargetSerial; }
    int32_t GetSourceSerial() const { return mSourceSerial; }
    bool IsLocallyAddressed() const { return mLocal != 0; }
    ROAM_Connection* GetConnection() const { return mConnection; }
    // What a transport restores from its frame.
    void SetTargetSerial(int32_t serial) { mTargetSerial = serial; }
    void SetSourceSerial(int32_t serial) { mSourceSerial = serial; }
    void SetLocallyAddressed(bool local) { mLocal = local ? 1 : 0; }

    // The sending machine's id; the transport sets it from its frame.
    int32_t GetSenderID() const { return mSenderID; }
    void SetSenderID(int32_t id) { mSenderID = id; }

    int32_t GetRefCount() const { return mRefCount; }
    void AddRef() { ++mRefCount; }
    void Release();

private:
    ROAM_Entity* FindEntity(int32_t serial);

    uint32_t mType;
    int32_t mAddressKind = kNoAddress;
    [[maybe_unused]] uint32_t mWord = 0;
    uint8_t mOption1 = 0;
    uint8_t mOption2 = 0;
    [[maybe_unused]] uint8_t mUnused[2] = {};
    int32_t mTargetSerial = 0;
    uint8_t mLocal = 1;
    int32_t mSourceSerial = 0;
    ROAM_Connection* mConnection = nullptr;
    int32_t mRefCount = 1;
    int32_t mSenderID = 0;
};

// Releases a message held by a unique_ptr.
struct ROAM_MessageRelease {
    void operator()(ROAM_Message* message) const
    {
        if (message) message->Release();
    }
};
