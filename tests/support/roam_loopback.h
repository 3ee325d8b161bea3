#pragma once
// An in-memory transport for the multiplayer library: games joined in pairs,
// each with one connection to its peer. Send frames a message as a transport
// would (type, address kind, option bytes, serials, local flag, sender id,
// body) and puts it in the peer's inbox; the peer's Receive carries the
// frames out as a receiving machine does: the program's message creator
// builds the message, ReadSelf reads the body (a body that does not read
// whole is dropped), DoIt carries it out or else the target entity takes it,
// every listener sees it, and it is released.
//
// A game may stand for a machine of the other byte order: its bodies are
// written in that order and read swapped.
#include <algorithm>
#include <cstdint>
#include <deque>
#include <vector>

#include "roaming/entities/roam_creator.h"
#include "roaming/entities/roam_entity.h"
#include "roaming/entities/roam_game.h"
#include "roaming/messages/roam_entity_messages.h"
#include "roaming/messages/roam_listener.h"
#include "roaming/messages/roam_message.h"
#include "roaming/messages/roam_message_stream.h"
#include "roaming/messages/roam_transport.h"

namespace test_support {

struct SRoamFrame {
    uint32_t type = 0;
    int32_t addressKind = 0;
    uint8_t option1 = 0;
    uint8_t option2 = 0;
    int32_t targetSerial = 0;
    int32_t sourceSerial = 0;
    // As the sender set it; flipped on arrival.
    bool local = true;
    int32_t sender = 0;
    bool swapped = false;
    std::vector<uint8_t> body;
};

class CRoamLoopbackGame : public ROAM_Game {
public:
    class CConnection : public ROAM_Connection {
    public:
        explicit CConnection(ROAM_Game* game) : mGame(game) {}
        ROAM_Game* GetGame() override { return mGame; }

    private:
        ROAM_Game* mGame;
    };

    explicit CRoamLoopbackGame(int32_t id, bool otherByteOrder = false)
        : mID(id), mOtherByteOrder(otherByteOrder), mConnection(this)
    {
    }
    ~CRoamLoopbackGame() override { DeleteEntities(); }
    CRoamLoopbackGame(const CRoamLoopbackGame&) = delete;
    CRoamLoopbackGame& operator=(const CRoamLoopbackGame&) = delete;

    static void Join(CRoamLoopbackGame& a, CRoamLoopbackGame& b)
    {
        a.mPeer = &b;
        b.mPeer = &a;
    }

    // ---- the transport's side
    void Send(ROAM_Message* message, int32_t) override
    {
        SRoamFrame frame;
        frame.type = message->GetType();
        frame.addressKind = message->GetAddressKind();
        frame.option1 = message->GetOption1();
        frame.option2 = message->GetOption2();
        frame.targetSerial = message->GetTargetSerial();
        frame.sourceSerial = message->GetSourceSerial();
        frame.local = message->IsLocallyAddressed();
        frame.sender = mID;
        frame.swapped = mOtherByteOrder;
        ROAM_MemoryMessageStream stream;
        stream.SetSwapBytes(mOtherByteOrder);
        message->WriteSelf(stream);
        frame.body = stream.bytes();
        mSent.push_back(frame);
        if (mPeer) mPeer->mInbox.push_back(frame);
    }
    ROAM_Entity* CreateRemoteEntity(ROAM_NewEntityMessage* message) override
    {
        return gRoamEntityCreator.Create(message->GetEntityType(), message);
    }
    void AddEntity(ROAM_Entity* entity) override
    {
        if (std::find(mEntities.begin(), mEntities.end(), entity) == mEntities.end()) mEntities.push_back(entity);
    }
    void RemoveEntity(ROAM_Entity* entity) override
    {
        mEntities.erase(std::remove(mEntities.begin(), mEntities.end(), entity), mEntities.end());
    }
    ROAM_Entity* FindLocalEntity(int32_t serial) override
    {
        for (ROAM_Entity* e : mEntities)
            if (!e->IsRemote() && e->GetSerial() == serial) return e;
        return nullptr;
    }
    ROAM_Entity* FindRemoteEntity(int32_t remoteID, ROAM_Connection* connection) override
    {
        for (ROAM_Entity* e : mEntities)
            if (e->IsRemote() && e->GetRemoteID() == remoteID && e->GetConnection() == connection) return e;
        return nullptr;
    }
    void AddListener(ROAM_Listener* listener) override { mListeners.push_back(listener); }
    void RemoveListener(ROAM_Listener* listener) override
    {
        mListeners.erase(std::remove(mListeners.begin(), mListeners.end(), listener), mListeners.end());
    }
    ROAM_Connection* GetDefaultConnection() override { return &mConnection; }

    // ---- the receiving machine
    // Carries out one frame; false when its message was dropped (unknown
    // type or a body that does not read).
    bool Receive(const SRoamFrame& frame)
    {
        ROAM_Message* message = gRoamMessageCreator.Create(frame.type);
        if (!message) return false;
        message->SetAddress(frame.addressKind, frame.option1, frame.option2);
        message->SetTargetSerial(frame.targetSerial);
        message->SetSourceSerial(frame.sourceSerial);
        // The sender's own serials are remote ids here, and the other way.
        message->SetLocallyAddressed(!frame.local);
        message->SetSenderID(frame.sender);
        message->SetConnection(&mConnection);
        ROAM_MemoryMessageStream stream(frame.body.data(), frame.body.size(), frame.swapped);
        message->ReadSelf(stream);
        if (!stream.ok()) {
            message->Release();
            return false;
        }
        if (!message->DoIt())
            if (ROAM_Entity* target = message->GetTargetEntity()) target->ReceiveMessage(message);
        const std::vector<ROAM_Listener*> listeners = mListeners;
        for (ROAM_Listener* listener : listeners) listener->ReceiveMessage(*message);
        message->Release();
        return true;
    }
    // Every frame waiting; the number carried out.
    int ReceiveAll()
    {
        int taken = 0;
        while (!mInbox.empty()) {
            const SRoamFrame frame = mInbox.front();
            mInbox.pop_front();
            if (Receive(frame)) ++taken;
        }
        return taken;
    }

    // The peer is gone: every copy is told (a player's copy deletes itself).
    void Disconnect()
    {
        const std::vector<ROAM_Entity*> entities = mEntities;
        for (ROAM_Entity* e : entities)
            if (e->IsRemote() && std::find(mEntities.begin(), mEntities.end(), e) != mEntities.end()) e->Disconnect();
    }
    // Deletes what is left in the game (tests own their entities this way).
    void DeleteEntities()
    {
        while (!mEntities.empty()) delete mEntities.back();
    }

    // Sends the message (its maker keeps its reference) and releases it.
    void SendAndRelease(ROAM_Message* message)
    {
        Send(message, 0);
        message->Release();
    }

    // The voice's send hook through this game.
    static CRoamLoopbackGame*& VoiceGame()
    {
        static CRoamLoopbackGame* game = nullptr;
        return game;
    }
    void InstallVoiceTransport()
    {
        VoiceGame() = this;
        gRoamTransportHooks.send = [](ROAM_Message& message) {
            if (VoiceGame()) VoiceGame()->Send(&message, 0);
        };
    }

    ROAM_Connection* GetConnection() { return &mConnection; }
    const std::vector<ROAM_Entity*>& GetEntities() const { return mEntities; }
    std::vector<SRoamFrame>& Sent() { return mSent; }
    std::deque<SRoamFrame>& Inbox() { return mInbox; }
    int32_t GetID() const { return mID; }

    // Frames of a type sent so far.
    int SentOfType(uint32_t type) const
    {
        return static_cast<int>(
            std::count_if(mSent.begin(), mSent.end(), [type](const SRoamFrame& f) { return f.type == type; }));
    }

private:
    int32_t mID;
    bool mOtherByteOrder;
    CConnection mConnection;
    CRoamLoopbackGame* mPeer = nullptr;
    std::vector<ROAM_Entity*> mEntities;
    std::vector<ROAM_Listener*> mListeners;
    std::vector<SRoamFrame> mSent;
    std::deque<SRoamFrame> mInbox;
};

} // namespace test_support
