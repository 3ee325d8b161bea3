/*
 * Copies a player's texts into messages and moves them through the stream. The fields carry no
 * tags, so each ReadSelf must take them in the exact order WriteSelf put them.
 */
#include "roaming/player/roam_player_messages.h"

#include "foundation/errors/vrk_exception.h"
#include "roaming/log/roam_logger.h"
#include "roaming/messages/roam_message_stream.h"
#include "roaming/player/roam_player.h"

// Reads the texts straight from the player, which must therefore not be null.
ROAM_NewPlayer::ROAM_NewPlayer(uint32_t type, ROAM_Player* player)
    : ROAM_NewEntityMessage(type, player), textA(player->GetTextA()), textB(player->GetTextB())
{
}

void ROAM_NewPlayer::WriteSelf(ROAM_MessageStream& stream)
{
    ROAM_NewEntityMessage::WriteSelf(stream);
    stream.WriteText(textA);
    stream.WriteText(textB);
}

void ROAM_NewPlayer::ReadSelf(ROAM_MessageStream& stream)
{
    // The base fields come first, as they were written; read later, they would take the texts'
    // bytes.
    ROAM_NewEntityMessage::ReadSelf(stream);
    stream.ReadText(textA);
    stream.ReadText(textB);
}

ROAM_PlayerUpdate::ROAM_PlayerUpdate(uint32_t type, ROAM_Player* player)
    : ROAM_Message(type, player, 1, 0), textA(player->GetTextA()), textB(player->GetTextB())
{
}

// Texts "ab" and "" make a body of 10 bytes: 4 + 2, then 4 + 0.
void ROAM_PlayerUpdate::WriteSelf(ROAM_MessageStream& stream)
{
    ROAM_TRACE("ROAM_PlayerUpdate::WriteSelf");
    stream.WriteText(textA);
    stream.WriteText(textB);
}

void ROAM_PlayerUpdate::ReadSelf(ROAM_MessageStream& stream)
{
    ROAM_TRACE("ROAM_PlayerUpdate::ReadSelf");
    stream.ReadText(textA);
    stream.ReadText(textB);
}
