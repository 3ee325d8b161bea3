/*
 * Holds a player's texts and carries their changes to its copies. A setter stores and calls the
 * virtual SendUpdate, which builds a message from the current texts and passes it to
 * SendAddressed; on a copy, ReceiveMessage puts the texts back through the same setters, and the
 * IsRemote test stops them from being sent on.
 */
#include "roaming/player/roam_player.h"

#include "foundation/errors/vrk_exception.h"
#include "roaming/entities/roam_game.h"
#include "roaming/log/roam_logger.h"

ROAM_Player::ROAM_Player(ROAM_Game* game, uint32_t type) : ROAM_Entity(game, type) {}

ROAM_Player::ROAM_Player(ROAM_NewEntityMessage* message, uint32_t type) : ROAM_Entity(message, type) {}

ROAM_Player::~ROAM_Player() = default;

// Each setter calls SendUpdate, so a local player would send two updates here.
void ROAM_Player::TakeTexts(const VRKStr& a, const VRKStr& b)
{
    SetTextA(a);
    SetTextB(b);
}

void ROAM_Player::ReceiveMessage(ROAM_Message* message)
{
    ROAM_TRACE("ROAM_Player::ReceiveMessage");
    if (!message || message->GetType() != kRoamPlayerUpdateType) return;
    if (auto* update = dynamic_cast<ROAM_PlayerUpdate*>(message)) TakeTexts(update->textA, update->textB);
}

// A copy is gone when this returns, so the caller must not use it afterwards.
void ROAM_Player::Disconnect()
{
    ROAM_TRACE("ROAM_Player::Disconnect");
    ClearConnection();
    if (IsRemote()) delete this;
}

ROAM_Message* ROAM_Player::CreateNewMessage()
{
    ROAM_TRACE("ROAM_Player::CreateNewMessage");
    return new ROAM_NewPlayer(this);
}

void ROAM_Player::InitFromNewMessage(ROAM_Message* message)
{
    ROAM_TRACE("ROAM_Player::InitFromNewMessage");
    if (auto* announcement = dynamic_cast<ROAM_NewPlayer*>(message))
        TakeTexts(announcement->textA, announcement->textB);
}

void ROAM_Player::SetTextA(const VRKStr& text)
{
    mTextA = text;
    SendUpdate();
}

void ROAM_Player::SetTextB(const VRKStr& text)
{
    mTextB = text;
    SendUpdate();
}

void ROAM_Player::SetValue(int32_t value)
{
    mValue = value;
}

void ROAM_Player::SendUpdate()
{
    ROAM_TRACE("ROAM_Player::SendUpdate");
    if (IsRemote()) return;
    SendAddressed(new ROAM_PlayerUpdate(this));
}

// Takes over the maker's reference and drops it whether or not there is a game. The address set
// here replaces the one from the message's constructor, so option bytes 1, 0 become 0, 1.
void ROAM_Player::SendAddressed(ROAM_Message* update)
{
    update->AddressToEntity(this, 0, 1);
    if (ROAM_Game* game = GetGame())
        game->Send(update, 0);
    else
        ROAM_WARNING("game is NULL");
    update->Release();
}
