/*
 * Announces and removes entities between peers. A message is filled from an entity and WriteSelf
 * puts its fields on the stream; on the receiving side ReadSelf restores them and DoIt acts on the
 * game found through the message's connection. The serial sent is the sender's own, so the
 * receiver looks its copies up by it as a remote id.
 */
#include "roaming/messages/roam_entity_messages.h"

#include "foundation/errors/vrk_exception.h"
#include "roaming/entities/roam_creator.h"
#include "roaming/entities/roam_entity.h"
#include "roaming/entities/roam_game.h"
#include "roaming/log/roam_logger.h"
#include "roaming/messages/roam_message_stream.h"

// A message without a connection, or whose connection has no game, gives null and a warning, on
// which both DoIt methods return false.
ROAM_Game* roamMessageGame(ROAM_Message& message)
{
    ROAM_Connection* connection = message.GetConnection();
    if (!connection) {
        ROAM_WARNING("conn is NULL");
        return nullptr;
    }
    ROAM_Game* game = connection->GetGame();
    if (!game) ROAM_WARNING("game is NULL");
    return game;
}

ROAM_NewEntityMessage::ROAM_NewEntityMessage(uint32_t type, ROAM_Entity* entity)
    : ROAM_Message(type), mEntityType(entity ? entity->GetType() : 0), mSerial(entity ? entity->GetSerial() : 0)
{
}

bool ROAM_NewEntityMessage::DoIt()
{
    ROAM_TRACE("ROAM_NewEntityMessage::DoIt");
    ROAM_Game* game = roamMessageGame(*this);
    if (!game) return false;
    // A second announcement would leave two copies answering one remote id,
    // one of which no removal ever finds.
    if (game->FindRemoteEntity(mSerial, GetConnection())) {
        ROAM_ERROR("Entity already exists");
        return true;
    }
    ROAM_Entity* entity = game->CreateRemoteEntity(this);
    if (!entity) {
        ROAM_WARNING("entity is NULL");
        return false;
    }
    // Called once the copy is fully built, so an override in a derived class is reached, which it
    // would not be from the base constructor.
    entity->InitFromNewMessage(this);
    return true;
}

void ROAM_NewEntityMessage::WriteSelf(ROAM_MessageStream& stream)
{
    ROAM_TRACE("ROAM_NewEntityMessage::WriteSelf");
    // ReadSelf must take the same two 32-bit values in the same order.
    stream.Write32(mEntityType);
    stream.Write32(static_cast<uint32_t>(mSerial));
}

void ROAM_NewEntityMessage::ReadSelf(ROAM_MessageStream& stream)
{
    ROAM_TRACE("ROAM_NewEntityMessage::ReadSelf");
    mEntityType = stream.Read32();
    mSerial = static_cast<int32_t>(stream.Read32());
}

ROAM_RemoveEntityMessage::ROAM_RemoveEntityMessage(ROAM_Entity* entity)
    : ROAM_Message(kRoamRemoveEntityType), mSerial(entity ? entity->GetSerial() : 0)
{
}

bool ROAM_RemoveEntityMessage::DoIt()
{
    ROAM_TRACE("ROAM_RemoveEntityMessage::DoIt");
    ROAM_Game* game = roamMessageGame(*this);
    if (!game) return false;
    // The serial alone is not enough, since each peer counts its own entities from 1. Deleting the
    // copy also takes it out of its game, through the destructor.
    if (ROAM_Entity* entity = game->FindRemoteEntity(mSerial, GetConnection()))
        delete entity;
    else
        ROAM_ERROR("Could not find entity");
    return true;
}

void ROAM_RemoveEntityMessage::WriteSelf(ROAM_MessageStream& stream)
{
    ROAM_TRACE("ROAM_RemoveEntityMessage::WriteSelf");
    stream.Write32(static_cast<uint32_t>(mSerial));
}

void ROAM_RemoveEntityMessage::ReadSelf(ROAM_MessageStream& stream)
{
    ROAM_TRACE("ROAM_RemoveEntityMessage::ReadSelf");
    mSerial = static_cast<int32_t>(stream.Read32());
}

namespace {

template <class Message> ROAM_Message* makeRoamEntityMessage()
{
    return new Message();
}

const ROAM_MessageRegistrar gRoamNewEntityMessage(kRoamNewEntityType, &makeRoamEntityMessage<ROAM_NewEntityMessage>);
const ROAM_MessageRegistrar gRoamRemoveEntityMessage(
    kRoamRemoveEntityType, &makeRoamEntityMessage<ROAM_RemoveEntityMessage>);

}  // namespace

int32_t roamEntityMessageTypeCount()
{
    // One for each registrar above; the number must change with them.
    return 2;
}
