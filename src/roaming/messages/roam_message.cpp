/*
 * Keeps a message's addressing, resolves its serials to entities and ends its life by reference
 * count. The addressing calls fill in the target, and FindEntity later turns a serial into an
 * entity through the connection's game, so the connection must be set before the entity getters
 * are used. Release leads to the class's own delete, which looks at the count before it destroys
 * anything.
 */
#include "roaming/messages/roam_message.h"

#include <string>

#include "foundation/errors/vrk_exception.h"
#include "platform/assertion.h"
#include "roaming/entities/roam_entity.h"
#include "roaming/entities/roam_game.h"
#include "roaming/log/roam_log_string.h"
#include "roaming/log/roam_logger.h"

namespace {

// Tests the logging flag first, so no text is built for each message while logging is off.
void traceCreated(uint32_t type)
{
    if (!gRoamLoggingOn) return;
    ROAM_LogString text("Created as type - <<1>>");
    text.Substitute(ROAM_LogString::_char(type));
    ROAM_WRITE(text);
}

}  // namespace

ROAM_Message::ROAM_Message(uint32_t type) : mType(type)
{
    ROAM_TRACE("ROAM_Message::ROAM_Message - no address");
    traceCreated(type);
}

ROAM_Message::ROAM_Message(uint32_t type, ROAM_Entity* entity, uint8_t option1, uint8_t option2) : mType(type)
{
    ROAM_TRACE("ROAM_Message::ROAM_Message - entity address");
    traceCreated(type);
    // Not through the virtual call: a derived class is not built yet.
    ROAM_Message::AddressToEntity(entity, option1, option2);
}

ROAM_Message::~ROAM_Message()
{
    ROAM_TRACE("ROAM_Message::~ROAM_Message");
}

void* ROAM_Message::operator new(std::size_t size) { return ::operator new(size); }

void ROAM_Message::operator delete(void* memory) { ::operator delete(memory); }

void ROAM_Message::operator delete(ROAM_Message* message, std::destroying_delete_t)
{
    // Copied to a local because the check at the end runs after the message's memory is gone.
    const int32_t count = message->mRefCount;
    if (count > 0 && gRoamLoggingOn) {
        const std::string text = "Message deleted while object reference count is " + std::to_string(count);
        ROAM_ERROR(text.c_str());
    }
    // The whole object, wherever the message lies within it.
    void* whole = dynamic_cast<void*>(message);
    // A virtual call, so the derived destructors run too; the start of the whole object had to be
    // found before it, while the object was still alive.
    message->~ROAM_Message();
    ::operator delete(whole);
    VRK_CHECK(count <= 0);
}

// A new message has count 1; after one AddRef it takes two calls, 2 to 1 to 0, and the second
// deletes it. The caller must not touch the message after giving up its reference.
void ROAM_Message::Release()
{
    if (--mRefCount <= 0) delete this;
}

bool ROAM_Message::DoIt()
{
    return false;
}

void ROAM_Message::AddressToEntity(ROAM_Entity* entity, uint8_t option1, uint8_t option2)
{
    mAddressKind = kEntityAddress;
    mLocal = 1;
    mOption1 = option1;
    mOption2 = option2;
    mTargetSerial = entity ? entity->GetSerial() : 0;
}

// Clears the target serial, so that an entity addressed earlier does not stay behind under the new
// kind.
void ROAM_Message::SetAddress(int32_t kind, uint8_t option1, uint8_t option2)
{
    mAddressKind = kind;
    mOption1 = option1;
    mOption2 = option2;
    mLocal = 1;
    mTargetSerial = 0;
}

// With the local flag set, serial 7 is looked up among the game's own entities; with it clear,
// among those of this connection. The same number can therefore give different entities, and the
// flag must be right before the lookup.
ROAM_Entity* ROAM_Message::FindEntity(int32_t serial)
{
    if (serial == 0 || !mConnection) return nullptr;
    ROAM_Game* game = mConnection->GetGame();
    if (!game) return nullptr;
    return mLocal ? game->FindLocalEntity(serial) : game->FindRemoteEntity(serial, mConnection);
}

ROAM_Entity* ROAM_Message::GetTargetEntity()
{
    return FindEntity(mTargetSerial);
}

ROAM_Entity* ROAM_Message::GetSourceEntity()
{
    return FindEntity(mSourceSerial);
}

void ROAM_Message::SetConnection(ROAM_Connection* connection)
{
    mConnection = connection;
}

void ROAM_Message::WriteSelf(ROAM_MessageStream&)
{
    ROAM_TRACE("ROAM_Message::WriteSelf");
}

void ROAM_Message::ReadSelf(ROAM_MessageStream&)
{
    ROAM_TRACE("ROAM_Message::ReadSelf");
}
