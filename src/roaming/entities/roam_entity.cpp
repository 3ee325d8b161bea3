/*
 * Gives an entity its serial and keeps its membership of a game. Both constructors take a serial,
 * then go through InitLocal or InitRemote to SetGame, the one place that stores the game and
 * registers the entity with it. The destructor undoes that registration, and two factory methods
 * build the messages that announce and remove the entity.
 */
#include "roaming/entities/roam_entity.h"

#include "foundation/errors/vrk_exception.h"
#include "roaming/entities/roam_game.h"
#include "roaming/log/roam_logger.h"
#include "roaming/messages/roam_entity_messages.h"

namespace {

int32_t gRoamSerialCounter = 0;

int32_t takeRoamSerial()
{
    // Counting up before returning makes the first serial 1, which leaves 0 to stand for a missing
    // id, as InitRemote checks.
    return ++gRoamSerialCounter;
}

}  // namespace

int32_t roamNextSerial()
{
    return gRoamSerialCounter + 1;
}

ROAM_Entity::ROAM_Entity(ROAM_Game* game, uint32_t type) : mSerial(takeRoamSerial()), mType(type)
{
    ROAM_TRACE("ROAM_Entity::ROAM_Entity - local");
    ROAM_Entity::InitLocal(game);
}

ROAM_Entity::ROAM_Entity(ROAM_NewEntityMessage* message, uint32_t type)
    : mRemote(1), mSerial(takeRoamSerial()), mType(type)
{
    ROAM_TRACE("ROAM_Entity::ROAM_Entity - remote");
    ROAM_Entity::InitRemote(message ? message->GetConnection() : nullptr, message ? message->GetSerial() : 0);
}

ROAM_Entity::~ROAM_Entity()
{
    ROAM_TRACE("ROAM_Entity::~ROAM_Entity");
    if (mGame)
        mGame->RemoveEntity(this);
    else
        ROAM_WARNING("Game does not exist");
}

void ROAM_Entity::ReceiveMessage(ROAM_Message*) {}

void ROAM_Entity::Disconnect()
{
    ROAM_TRACE("ROAM_Entity::Disconnect");
    mConnection = nullptr;
}

void ROAM_Entity::SetGame(ROAM_Game* game, ROAM_Connection* connection)
{
    ROAM_TRACE("ROAM_Entity::SetGame");
    if (mGame) mGame->RemoveEntity(this);
    mGame = game;
    if (!mGame) return;
    // Set before AddEntity, so the entity already has its connection when the game receives it.
    mConnection = connection ? connection : mGame->GetDefaultConnection();
    mGame->AddEntity(this);
}

void ROAM_Entity::InitLocal(ROAM_Game* game)
{
    ROAM_TRACE("ROAM_Entity::InitLocal");
    mRemote = 0;
    ROAM_Entity::SetGame(game, nullptr);
}

void ROAM_Entity::InitRemote(ROAM_Connection* connection, int32_t remoteID)
{
    ROAM_TRACE("ROAM_Entity::InitRemote");
    mRemote = 1;
    mRemoteID = remoteID;
    mConnection = connection;
    // Neither a zero id nor a missing connection stops the set-up: each is logged, and without a
    // connection the entity ends in no game.
    if (remoteID == 0) ROAM_ERROR("No remote ID specified");
    ROAM_Game* game = nullptr;
    if (!connection)
        ROAM_ERROR("No connection specified");
    else
        game = connection->GetGame();
    ROAM_Entity::SetGame(game, connection);
}

ROAM_Message* ROAM_Entity::CreateNewMessage()
{
    ROAM_TRACE("ROAM_Entity::CreateNewMessage");
    return new ROAM_NewEntityMessage(this);
}

void ROAM_Entity::InitFromNewMessage(ROAM_Message*) {}

ROAM_Message* ROAM_Entity::CreateRemoveMessage()
{
    ROAM_TRACE("ROAM_Entity::CreateRemoveMessage");
    return new ROAM_RemoveEntityMessage(this);
}
