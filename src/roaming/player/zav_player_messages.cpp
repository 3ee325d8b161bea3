/*
 * Adds four texts to the library's announce and update messages for a player. A message built from
 * a player takes the texts from that player's getters, while one built empty waits for ReadSelf to
 * fill them. Both classes move the library's part first and then the four texts, through one
 * shared pair of helpers.
 */
#include "roaming/player/zav_player_messages.h"

#include "roaming/messages/roam_message_stream.h"
#include "roaming/player/zav_player.h"

namespace {

// The array bound rejects a fifth text, but a shorter list would compile with null pointers that
// the loop dereferences.
void writeZavTexts(ROAM_MessageStream& stream, const VRKStr* const (&texts)[4])
{
    for (const VRKStr* text : texts) stream.WriteText(*text);
}

void readZavTexts(ROAM_MessageStream& stream, VRKStr* const (&texts)[4])
{
    for (VRKStr* text : texts) stream.ReadText(*text);
}

}  // namespace

CZavNewPlayer::CZavNewPlayer(CZavPlayer* player)
    : ROAM_NewPlayer(kZavNewPlayerType, player), textC(player->GetTextC()), textD(player->GetTextD()),
      textE(player->GetTextE()), textF(player->GetTextF())
{
}

void CZavNewPlayer::WriteSelf(ROAM_MessageStream& stream)
{
    ROAM_NewPlayer::WriteSelf(stream);
    writeZavTexts(stream, {&textC, &textD, &textE, &textF});
}

void CZavNewPlayer::ReadSelf(ROAM_MessageStream& stream)
{
    ROAM_NewPlayer::ReadSelf(stream);
    readZavTexts(stream, {&textC, &textD, &textE, &textF});
}

CZavPlayerUpdate::CZavPlayerUpdate(CZavPlayer* player)
    : ROAM_PlayerUpdate(kZavPlayerUpdateType, player), textC(player->GetTextC()), textD(player->GetTextD()),
      textE(player->GetTextE()), textF(player->GetTextF())
{
}

void CZavPlayerUpdate::WriteSelf(ROAM_MessageStream& stream)
{
    ROAM_PlayerUpdate::WriteSelf(stream);
    writeZavTexts(stream, {&textC, &textD, &textE, &textF});
}

void CZavPlayerUpdate::ReadSelf(ROAM_MessageStream& stream)
{
    ROAM_PlayerUpdate::ReadSelf(stream);
    readZavTexts(stream, {&textC, &textD, &textE, &textF});
}
