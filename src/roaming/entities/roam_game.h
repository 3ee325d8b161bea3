#pragma once
// What a multiplayer transport supplies and the library calls: the game
// (the play space the machines share) and a connection to one peer. No
// transport is built into the program; a future one implements these and
// points the voice's send hook at its game.
#include <cstdint>

class ROAM_Connection;
class ROAM_Entity;
class ROAM_Listener;
class ROAM_Message;
class ROAM_NewEntityMessage;

class ROAM_Game {
public:
    virtual ~ROAM_Game() = default;

    // Hands a message to the peers; the caller keeps its reference. Flags
    // are 0.
    virtual void Send(ROAM_Message* message, int32_t flags) = 0;
    // The copy of a peer's entity that a received announcement describes,
    // normally made by the global entity creator; null when none is made.
    virtual ROAM_Entity* CreateRemoteEntity(ROAM_NewEntityMessage* message) = 0;
    virtual void AddEntity(ROAM_Entity* entity) = 0;
    virtual void RemoveEntity(ROAM_Entity* entity) = 0;
    // One of this game's own entities by its serial.
    virtual ROAM_Entity* FindLocalEntity(int32_t serial) = 0;
    // The copy of a peer's entity by the serial it has on that peer.
    virtual ROAM_Entity* FindRemoteEntity(int32_t remoteID, ROAM_Connection* connection) = 0;
    virtual void AddListener(ROAM_Listener* listener) = 0;
    virtual void RemoveListener(ROAM_Listener* listener) = 0;
    // The connection this game's own entities are reached over.
    virtual ROAM_Connection* GetDefaultConnection() = 0;
};

class ROAM_Connection {
public:
    virtual ~ROAM_Connection() = default;
    // The game this connection belongs to.
    virtual ROAM_Game* GetGame() = 0;
};
