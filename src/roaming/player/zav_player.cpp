/*
 * Extends the player with more texts and a world object, and reports its life and changes to a
 * list's owner. Players join the global list in their constructors and leave it in their
 * destructor, but only while the in-use flag is set. The setters, the base's included, end in
 * SendUpdate, which sends for a local player and notifies the owner for local players and copies
 * alike.
 */
#include "roaming/player/zav_player.h"

#include "foundation/errors/vrk_exception.h"
#include "foundation/objects/event_message.h"
#include "roaming/log/roam_logger.h"
#include "sim/body/simulated_object.h"
#include "sim/situation.h"

CZavPlayerList* gZavPlayerList = nullptr;
bool gZavPlayerListInUse = false;

namespace {

// Gives the list only while the flag is set, so callers need just one null test.
CZavPlayerList* zavPlayerListInUse()
{
    return gZavPlayerListInUse ? gZavPlayerList : nullptr;
}

}  // namespace

void CZavPlayerList::Notify(int32_t action, CZavPlayer* player)
{
    if (!mOwner) return;
    // The message lives on the stack for this one call, so the owner must not keep a pointer to
    // it.
    EventMessage message;
    message.SetAction(action);
    message.SetVoid(player);
    mOwner->ReceiveMessage(action, kZavPlayerGroup, &message);
}

CZavPlayer::CZavPlayer(ROAM_Game* game) : ROAM_Player(game, kZavPlayerType)
{
    JoinList();
}

CZavPlayer::CZavPlayer(ROAM_NewEntityMessage* message) : ROAM_Player(message, kZavPlayerType)
{
    JoinList();
}

// A result of 0 from find means the player is not listed, so none is added twice. This runs inside
// the constructor: the owner hears 'addp' while texts C to F are still empty.
void CZavPlayer::JoinList()
{
    CZavPlayerList* list = zavPlayerListInUse();
    if (!list || list->find(this) != 0) return;
    list->add(this);
    list->Notify(kZavPlayerAdded, this);
}

CZavPlayer::~CZavPlayer()
{
    ROAM_TRACE("CZavPlayer::~CZavPlayer");
    if (CZavPlayerList* list = zavPlayerListInUse(); list && list->find(this) != 0) {
        // Removed before the notice, so the owner no longer finds the player in the list, though
        // its texts and world object can still be read.
        list->remove(this);
        list->Notify(kZavPlayerRemoved, this);
    }
    // A situation reset has already freed the objects it no longer lists.
    if (IsRemote() && mWorldObject && gSituation && gSituation->ContainsWorldObject(mWorldObject)) {
        // Taken out of the situation before it is deleted, so the situation does not list a freed
        // object.
        gSituation->RemoveWorldObject(mWorldObject, false);
        delete mWorldObject;
    }
    mWorldObject = nullptr;
}

void CZavPlayer::ReceiveMessage(ROAM_Message* message)
{
    ROAM_TRACE("CZavPlayer::ReceiveMessage");
    if (!message || message->GetType() != kZavPlayerUpdateType) return;
    auto* update = dynamic_cast<CZavPlayerUpdate*>(message);
    if (!update) return;
    // One update causes four 'delt' notices on a listed copy: one each for A and B, one for C to E
    // together and one for F. At the earlier ones the later texts still have their old values.
    TakeTexts(update->textA, update->textB);
    SetTextsCDE(update->textC, update->textD, update->textE);
    SetTextF(update->textF);
}

ROAM_Message* CZavPlayer::CreateNewMessage()
{
    ROAM_TRACE("CZavPlayer::CreateNewMessage");
    return new CZavNewPlayer(this);
}

void CZavPlayer::InitFromNewMessage(ROAM_Message* message)
{
    ROAM_TRACE("CZavPlayer::InitFromNewMessage");
    ROAM_Player::InitFromNewMessage(message);
    if (auto* announcement = dynamic_cast<CZavNewPlayer*>(message)) {
        SetTextsCDE(announcement->textC, announcement->textD, announcement->textE);
        SetTextF(announcement->textF);
    }
}

// The base only stores the value; here a change also sends an update and notifies the owner.
void CZavPlayer::SetValue(int32_t value)
{
    ROAM_Player::SetValue(value);
    SendUpdate();
}

void CZavPlayer::SetTextsCDE(const VRKStr& c, const VRKStr& d, const VRKStr& e)
{
    mTextC = c;
    mTextD = d;
    mTextE = e;
    SendUpdate();
}

void CZavPlayer::SetTextF(const VRKStr& f)
{
    mTextF = f;
    SendUpdate();
}

// Stores the pointer alone; the destructor deletes the object for a copy, not for a local player.
void CZavPlayer::SetWorldObject(CSimulatedObject* object)
{
    mWorldObject = object;
    SendUpdate();
}

void CZavPlayer::SendUpdate()
{
    ROAM_TRACE("CZavPlayer::SendUpdate");
    if (!IsRemote()) SendAddressed(new CZavPlayerUpdate(this));
    if (CZavPlayerList* list = zavPlayerListInUse()) list->Notify(kZavPlayerChanged, this);
}
