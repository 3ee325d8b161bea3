// The player classes' registrations with the program's creators.
#include "roaming/player/player_registration.h"

#include "roaming/entities/roam_creator.h"
#include "roaming/player/roam_player.h"
#include "roaming/player/zav_player.h"

namespace {

// Makes an empty message, ready for ReadSelf to fill. It starts with one reference, which passes
// to the caller.
template <class Message> ROAM_Message* makeRoamPlayerMessage()
{
    return new Message();
}

// The two player makers differ only in the constructor they pick: from a game for a local player,
// from an announcement for a copy.
template <class Player> ROAM_Entity* makeLocalRoamPlayer(ROAM_Game* game)
{
    return new Player(game);
}

template <class Player> ROAM_Entity* makeRemoteRoamPlayer(ROAM_NewEntityMessage* message)
{
    return new Player(message);
}

// Each type code is paired with the maker of its own class; a mismatch would still compile, since
// the makers return base pointers.
const ROAM_EntityRegistrar gRoamPlayerEntity(
    kRoamPlayerType, &makeLocalRoamPlayer<ROAM_Player>, &makeRemoteRoamPlayer<ROAM_Player>);
const ROAM_MessageRegistrar gRoamNewPlayerMessage(kRoamNewPlayerType, &makeRoamPlayerMessage<ROAM_NewPlayer>);
const ROAM_MessageRegistrar gRoamPlayerUpdateMessage(
    kRoamPlayerUpdateType, &makeRoamPlayerMessage<ROAM_PlayerUpdate>);
const ROAM_EntityRegistrar gZavPlayerEntity(
    kZavPlayerType, &makeLocalRoamPlayer<CZavPlayer>, &makeRemoteRoamPlayer<CZavPlayer>);
const ROAM_MessageRegistrar gZavNewPlayerMessage(kZavNewPlayerType, &makeRoamPlayerMessage<CZavNewPlayer>);
const ROAM_MessageRegistrar gZavPlayerUpdateMessage(
    kZavPlayerUpdateType, &makeRoamPlayerMessage<CZavPlayerUpdate>);

}  // namespace

int32_t roamPlayerTypeCount()
{
    // Two entity types and four message types are registered above; the number is written by hand,
    // so it must follow the list.
    return 6;
}
