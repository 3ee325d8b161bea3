#pragma once
// CZavPlayer: the simulator's player, the library's player with four more
// texts (C to F) and, for a copy of a peer's player, the world object that
// shows it in the simulation, which the copy owns. Every change of a local
// player goes to its copies at once.
//
// The player list holds the simulator's players and tells its owner, an
// event handler, of each one added ('addp'), removed ('rmvp') or changed
// ('delt'), with the group 'ZAVp' and the player as the message's datum.
// The program sets neither the list nor its in-use flag: there is no
// transport to bring players.
#include <cstdint>

#include "foundation/containers/ds_list.h"
#include "foundation/text/vrk_str.h"
#include "roaming/player/roam_player.h"
#include "roaming/player/zav_player_messages.h"

class CEventHandler;
class CSimulatedObject;

class CZavPlayer : public ROAM_Player {
public:
    explicit CZavPlayer(ROAM_Game* game);
    explicit CZavPlayer(ROAM_NewEntityMessage* message);
    // Leaves the list; a copy takes its world object out of the situation
    // and deletes it.
    ~CZavPlayer() override;

    // Only "zlpu" is taken.
    void ReceiveMessage(ROAM_Message* message) override;
    // "nzpl" with texts A to F.
    ROAM_Message* CreateNewMessage() override;
    void InitFromNewMessage(ROAM_Message* message) override;
    void SetValue(int32_t value) override;
    // "zlpu" from a local player; then 'delt' to the list's owner.
    void SendUpdate() override;

    virtual void SetTextsCDE(const VRKStr& c, const VRKStr& d, const VRKStr& e);
    virtual void SetTextF(const VRKStr& f);
    virtual void SetWorldObject(CSimulatedObject* object);

    const VRKStr& GetTextC() const { return mTextC; }
    const VRKStr& GetTextD() const { return mTextD; }
    const VRKStr& GetTextE() const { return mTextE; }
    const VRKStr& GetTextF() const { return mTextF; }
    CSimulatedObject* GetWorldObject() const { return mWorldObject; }

private:
    void JoinList();

    VRKStr mTextC;
    VRKStr mTextD;
    VRKStr mTextE;
    VRKStr mTextF;
    CSimulatedObject* mWorldObject = nullptr;
};

inline constexpr int32_t kZavPlayerAdded = 'addp';
inline constexpr int32_t kZavPlayerRemoved = 'rmvp';
inline constexpr int32_t kZavPlayerChanged = 'delt';
inline constexpr int32_t kZavPlayerGroup = 'ZAVp';

class CZavPlayerList : public DSTypedList<CZavPlayer> {
public:
    // The players are not the list's.
    CZavPlayerList() : DSTypedList(true) {}

    // The handler told of every change; none by default.
    void SetOwner(CEventHandler* owner) { mOwner = owner; }
    CEventHandler* GetOwner() const { return mOwner; }
    // Sends the action, the group 'ZAVp' and the player to the owner.
    void Notify(int32_t action, CZavPlayer* player);

private:
    CEventHandler* mOwner = nullptr;
};
using CZavPlayerIter = DSTypedIterator<CZavPlayer>;

extern CZavPlayerList* gZavPlayerList;
extern bool gZavPlayerListInUse;
