#pragma once
// An object shared between the machines of a game: a local entity on the
// machine that owns it, a remote copy on every other. Every entity built,
// local or remote, takes the next serial of one program-wide counter; a
// copy also keeps the serial its entity has on its own machine (its remote
// id).
#include <cstdint>

class ROAM_Connection;
class ROAM_Game;
class ROAM_Message;
class ROAM_NewEntityMessage;

class ROAM_Entity {
public:
    // A local entity, joined to the game when there is one.
    ROAM_Entity(ROAM_Game* game, uint32_t type);
    // The copy of a peer's entity that the message announces.
    ROAM_Entity(ROAM_NewEntityMessage* message, uint32_t type);
    // Leaves its game.
    virtual ~ROAM_Entity();
    ROAM_Entity(const ROAM_Entity&) = delete;
    ROAM_Entity& operator=(const ROAM_Entity&) = delete;

    // A message addressed to the entity; the base ignores it.
    virtual void ReceiveMessage(ROAM_Message* message);
    // The connection is gone.
    virtual void Disconnect();
    // Leaves any game it is in and joins this one (none for null), over the
    // connection or, without one, the game's default.
    virtual void SetGame(ROAM_Game* game, ROAM_Connection* connection);
    virtual void InitLocal(ROAM_Game* game);
    virtual void InitRemote(ROAM_Connection* connection, int32_t remoteID);
    // The announcement of this entity ("newE"), for the caller to release.
    virtual ROAM_Message* CreateNewMessage();
    // Takes what the announcement carries; the base takes nothing.
    virtual void InitFromNewMessage(ROAM_Message* message);
    // The removal of this entity ("remE"), for the caller to release.
    virtual ROAM_Message* CreateRemoveMessage();

    bool IsRemote() const { return mRemote != 0; }
    int32_t GetSerial() const { return mSerial; }
    int32_t GetRemoteID() const { return mRemoteID; }
    ROAM_Connection* GetConnection() const { return mConnection; }
    ROAM_Game* GetGame() const { return mGame; }
    uint32_t GetType() const { return mType; }

protected:
    void ClearConnection() { mConnection = nullptr; }

private:
    int32_t mRemote = 0;
    int32_t mSerial = 0;
    int32_t mRemoteID = 0;
    ROAM_Connection* mConnection = nullptr;
    ROAM_Game* mGame = nullptr;
    uint32_t mType = 0;
};

// The serial the next entity built takes.
int32_t roamNextSerial();
