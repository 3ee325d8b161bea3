/*
 * Pairs AddListener with RemoveListener over a listener's lifetime, so a game given here must
 * outlive the listener.
 */
#include "roaming/messages/roam_listener.h"

#include "roaming/entities/roam_game.h"

ROAM_Listener::ROAM_Listener(ROAM_Game* game) : mGame(game)
{
    if (mGame) mGame->AddListener(this);
}

ROAM_Listener::~ROAM_Listener()
{
    if (mGame) mGame->RemoveListener(this);
}

void ROAM_Listener::ReceiveMessage(ROAM_Message&) {}
