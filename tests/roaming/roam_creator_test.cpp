/*
 * Exercises the registries that map four-character codes to functions building messages and
 * entities. The tests fill a registrations table through the free register functions, construct a
 * creator on it and then look up, build, replace and remove types. The table has to outlive its
 * creator, because the creator links the table's own records. Refusals show up as log lines, null
 * results, a refused count or an exception, so the tests that provoke them keep a log capture
 * open. The last test asks the program's global creators instead.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "foundation/errors/vrk_exception.h"
#include "roam_log_capture.h"
#include "roaming/entities/roam_creator.h"
#include "roaming/entities/roam_entity.h"
#include "roaming/messages/roam_entity_messages.h"
#include "roaming/messages/roam_message.h"
#include "roaming/player/roam_player_messages.h"
#include "roaming/player/zav_player_messages.h"

namespace {

using roaming_test::RoamLogCapture;

// The message bears a type other than the code it gets registered under, so the type of a built
// message tells which of the two functions ran.
ROAM_Message* makeTestMessageOne()
{
    return new ROAM_Message('one ');
}

ROAM_Message* makeTestMessageTwo()
{
    return new ROAM_Message('two ');
}

ROAM_Entity* makeLocalTestEntity(ROAM_Game* game)
{
    return new ROAM_Entity(game, 'tent');
}

ROAM_Entity* makeRemoteTestEntity(ROAM_NewEntityMessage* message)
{
    return new ROAM_Entity(message, 'tent');
}

// The type a message built by a creator has; 0 for none. Releases it.
uint32_t typeMade(ROAM_Creator& creator, uint32_t type)
{
    // Create gives null for a type it cannot build. The type is read before Release, because a new
    // message has a single reference and the release deletes it.
    ROAM_Message* message = creator.Create(type);
    if (!message) return 0;
    const uint32_t made = message->GetType();
    message->Release();
    return made;
}

TEST(RoamCreator, EarlyRegistrationsAreTakenOverLaterOnesAreAppended)
{
    RoamLogCapture log;
    // Constant-initialised like the program's, so that registering first
    // finds it empty.
    auto registrations = std::make_unique<SRoamMessageRegistrations>();
    // With no creator built yet, the entry is only stored in the table and counted.
    roamRegisterMessage(*registrations, 'test', &makeTestMessageOne);
    EXPECT_EQ(registrations->count, 1);
    EXPECT_FALSE(registrations->built);
    {
        // Construction takes over the stored entries, logging each one, and marks the table as
        // built. The inner block ends the creator while the table is still there to be checked.
        ROAM_Creator creator(*registrations);
        EXPECT_TRUE(registrations->built);
        EXPECT_TRUE(log.contains("\tAuto-Registering ID=test\n")) << log.text();
        ROAM_CreatorInfo* early = creator.Find('test');
        ASSERT_NE(early, nullptr);
        EXPECT_EQ(early->isStatic, 1);
        // The record found is the table's own entry, not a copy, which is why it is marked static
        // and must not be freed.
        EXPECT_EQ(early, &registrations->table[0]);

        // Once built, a registration goes to the creator as a heap record.
        roamRegisterMessage(*registrations, 'late', &makeTestMessageTwo);
        // The count stays at 1 because the table takes no entries while a creator is attached.
        EXPECT_EQ(registrations->count, 1);
        ROAM_CreatorInfo* late = creator.Find('late');
        ASSERT_NE(late, nullptr);
        EXPECT_EQ(late->isStatic, 0);
        EXPECT_TRUE(log.contains("Start Section - ROAM_Creator::Register - inID = late {"));
        EXPECT_EQ(creator.GetInfoList().count(), 2);
        EXPECT_EQ(typeMade(creator, 'test'), static_cast<uint32_t>('one '));
        EXPECT_EQ(typeMade(creator, 'late'), static_cast<uint32_t>('two '));

        // Unregistering frees the heap record (ASan would see a leak or a
        // double free) and only unlinks the static one.
        creator.Unregister('late');
        creator.Unregister('test');
        EXPECT_EQ(creator.Find('late'), nullptr);
        EXPECT_EQ(creator.Find('test'), nullptr);
        EXPECT_EQ(registrations->table[0].type, static_cast<uint32_t>('test'));
        // This heap record is left registered on purpose, so that the creator's destruction has
        // one to free.
        roamRegisterMessage(*registrations, 'left', &makeTestMessageTwo);
    }
    // The destroyed creator freed its heap record and is no longer built.
    EXPECT_FALSE(registrations->built);
    EXPECT_EQ(registrations->creator, nullptr);
}

TEST(RoamCreator, DuplicatesUnknownTypesAndAFullTable)
{
    RoamLogCapture log;
    auto registrations = std::make_unique<SRoamMessageRegistrations>();
    ROAM_Creator creator(*registrations);
    creator.Register('dupl', &makeTestMessageOne);
    // With replacing off, a second registration is logged as an error and dropped, so 'dupl' still
    // builds 'one '.
    creator.SetReplacesDuplicates(false);
    creator.Register('dupl', &makeTestMessageTwo);
    EXPECT_TRUE(log.contains("***\t"));
    EXPECT_TRUE(log.contains("\tIllegal duplicate entry\n"));
    EXPECT_EQ(typeMade(creator, 'dupl'), static_cast<uint32_t>('one '));
    // With replacing on, the existing record gets the new function: 'dupl' now builds 'two ' and
    // the list still holds one entry.
    creator.SetReplacesDuplicates(true);
    creator.Register('dupl', &makeTestMessageTwo);
    EXPECT_EQ(typeMade(creator, 'dupl'), static_cast<uint32_t>('two '));
    EXPECT_EQ(creator.GetInfoList().count(), 1);

    EXPECT_EQ(creator.Create('none'), nullptr);
    EXPECT_TRUE(log.contains("\tID is not registered (none)\n"));

    // Before the creator: 200 fit, the 201st is refused and counted.
    auto early = std::make_unique<SRoamMessageRegistrations>();
    // Counting from i + 1 gives the distinct types 1 to 201, so the refusal comes from the full
    // table and not from a duplicate.
    for (int i = 0; i < 201; ++i) roamRegisterMessage(*early, static_cast<uint32_t>(i + 1), &makeTestMessageOne);
    EXPECT_EQ(early->count, 200);
    EXPECT_EQ(early->refused, 1);
    auto entities = std::make_unique<SRoamEntityRegistrations>();
    // Two tries past the limit show that refusals are counted one by one: 202 tries leave 200
    // entries and 2 refused.
    for (int i = 0; i < 202; ++i)
        roamRegisterEntity(*entities, static_cast<uint32_t>(i + 1), &makeLocalTestEntity, &makeRemoteTestEntity);
    EXPECT_EQ(entities->count, 200);
    EXPECT_EQ(entities->refused, 2);
    ROAM_EntityCreator fromFull(*entities);
    EXPECT_EQ(fromFull.GetInfoList().count(), 200);
}

TEST(RoamEntityCreator, BothFunctionsAreRegisteredTogether)
{
    RoamLogCapture log;
    auto registrations = std::make_unique<SRoamEntityRegistrations>();
    roamRegisterEntity(*registrations, 'tent', &makeLocalTestEntity, &makeRemoteTestEntity);
    ROAM_EntityCreator creator(*registrations);
    // The cast is unchecked and relies on an entity creator holding records of the entity kind.
    // The pointer stays good below, since replacing changes the record in place.
    auto* info = static_cast<ROAM_EntityCreatorInfo*>(creator.Find('tent'));
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->reserved, 0);
    EXPECT_EQ(info->isStatic, 1);

    // An entity type alone makes nothing, and one function is not enough.
    EXPECT_EQ(creator.Create('tent'), nullptr);
    EXPECT_THROW(creator.Register('tent', &makeTestMessageOne), VRK_BasicException);
    try {
        // The call is repeated to read the exception's text. Should it not throw, this block would
        // pass silently, which the expectation above rules out.
        creator.Register('tent', &makeTestMessageOne);
    } catch (const VRK_BasicException& e) {
        EXPECT_STREQ(e.getMessage(), "Invalid Register() call");
    }

    // Replacing sets both functions: the other one is cleared.
    creator.RegisterLocal('tent', &makeLocalTestEntity);
    EXPECT_EQ(info->createLocal, &makeLocalTestEntity);
    EXPECT_EQ(info->createRemote, nullptr);
    EXPECT_TRUE(log.contains("Start Section - ROAM_EntityCreator::Register - inID = tent {"));
    ROAM_NewEntityMessage announcement;
    // Building from an announcement needs the remote function, which RegisterLocal has just
    // cleared, so the type is known but nothing is made.
    EXPECT_EQ(creator.Create('tent', &announcement), nullptr);
    creator.RegisterRemote('tent', &makeRemoteTestEntity);
    EXPECT_EQ(info->createLocal, nullptr);
    // The cast picks the overload for a local entity, as a bare nullptr would fit the message
    // overload too.
    EXPECT_EQ(creator.Create('tent', static_cast<ROAM_Game*>(nullptr)), nullptr);

    // A type never registered is logged for a copy, not for a local one.
    log.mark();
    EXPECT_EQ(creator.Create('none', static_cast<ROAM_Game*>(nullptr)), nullptr);
    EXPECT_EQ(log.text(), "");
    EXPECT_EQ(creator.Create('none', &announcement), nullptr);
    EXPECT_TRUE(log.contains("***\t"));
    EXPECT_TRUE(log.contains("\tcould not find info\n"));

    // A heap record of the entity kind is freed as one.
    creator.Register('heap', &makeLocalTestEntity, &makeRemoteTestEntity);
    creator.Unregister('heap');
    // This one stays registered, so it falls to the creator's destruction instead of Unregister.
    creator.Register('kept', &makeLocalTestEntity, &makeRemoteTestEntity);
}

TEST(RoamCreator, TheProgramsCreatorsHoldTheLibrarysTypes)
{
    struct Case {
        uint32_t type;
        bool entity;
    };
    const Case cases[] = {{'newE', false}, {'remE', false}, {'nwpl', false}, {'pupd', false}, {'nzpl', false},
        {'zlpu', false}, {'lmic', false}, {'plyr', true}, {'zplr', true}};
    for (const Case& c : cases) {
        // Both kinds are searched through the base class, as Find works alike for them.
        ROAM_Creator& creator = c.entity ? gRoamEntityCreator : gRoamMessageCreator;
        EXPECT_NE(creator.Find(c.type), nullptr) << c.type;
        if (!c.entity) {
            // Unlike the test functions above, the library's build messages that bear the very
            // code they are registered under.
            EXPECT_EQ(typeMade(gRoamMessageCreator, c.type), c.type);
        }
    }
    // A nonzero count would mean that a type was lost because its table was full at registration.
    EXPECT_EQ(gRoamMessageRegistrations.refused, 0);
    EXPECT_EQ(gRoamEntityRegistrations.refused, 0);
}

} // namespace
