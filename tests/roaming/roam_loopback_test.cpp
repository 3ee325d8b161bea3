// Two games over the in-memory loopback: players announced, updated and
// removed, the player list's notices, and the voice's packets.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/objects/event_message.h"
#include "platform/assertion.h"
#include "roam_log_capture.h"
#include "roaming/entities/roam_creator.h"
#include "roaming/messages/roam_entity_messages.h"
#include "roaming/messages/roam_listener.h"
#include "roaming/messages/roam_transport.h"
#include "roaming/player/roam_player.h"
#include "roaming/player/zav_player.h"
#include "sim/body/simulated_object.h"
#include "sim/situation.h"
#include "sound/voice/radio_packet.h"
#include "support/restored_value.h"
#include "support/roam_loopback.h"

namespace {

using roaming_test::RoamLogCapture;
using test_support::CRoamLoopbackGame;

// Text logged when a message is deleted without going through its releases; the reference count
// follows it.
const char kCountedDelete[] = "Message deleted while object reference count is";

// Joins two games, A as the sender and B as the receiver, with the log captured around them. The
// log is declared first, so it already exists when the games are built and outlives them.
class RoamLoopbackTest : public ::testing::Test {
protected:
    RoamLoopbackTest() { CRoamLoopbackGame::Join(mA, mB); }
    ~RoamLoopbackTest() override
    {
        // The entities go while both games are still whole, and before the log is checked, so that
        // messages released during their deletion are covered too.
        mB.DeleteEntities();
        mA.DeleteEntities();
        // Every message went through its releases.
        EXPECT_FALSE(mLog.contains(kCountedDelete)) << mLog.text();
    }

    // The copies B holds.
    std::vector<ROAM_Entity*> copiesInB() const
    {
        std::vector<ROAM_Entity*> copies;
        // Only entities built from another game's announcement count here; any local ones of B are
        // skipped.
        for (ROAM_Entity* e : mB.GetEntities())
            if (e->IsRemote()) copies.push_back(e);
        return copies;
    }

    // Announces a local entity of A to B.
    void announce(ROAM_Entity* entity)
    {
        // The new message's reference is handed over with the call, so the message must not be
        // used afterwards. Nothing happens in B until ReceiveAll takes it from the inbox.
        mA.SendAndRelease(entity->CreateNewMessage());
        mB.ReceiveAll();
    }

    RoamLogCapture mLog;
    CRoamLoopbackGame mA{1};
    CRoamLoopbackGame mB{2, true};
};

TEST_F(RoamLoopbackTest, AnAnnouncedPlayerGetsACopyThatFollowsItsUpdates)
{
    // The player belongs to its game from construction on, and the fixture deletes it along with
    // A's other entities.
    auto* player = new ROAM_Player(&mA);
    EXPECT_FALSE(player->IsRemote());
    EXPECT_EQ(player->GetGame(), &mA);
    EXPECT_EQ(player->GetConnection(), mA.GetConnection());
    player->SetTextA("Ann");
    player->SetTextB("Bo");
    // Setting the texts may already have sent updates. Emptying the inbox makes sure the copy's
    // texts can only come from the announcement.
    mB.Inbox().clear();
    announce(player);

    ASSERT_EQ(copiesInB().size(), 1u);
    auto* copy = dynamic_cast<ROAM_Player*>(copiesInB()[0]);
    ASSERT_NE(copy, nullptr);
    // The copy remembers the original's serial as its remote ID and has a serial of its own. That
    // is the next one, though the copy lives in the other game.
    EXPECT_EQ(copy->GetRemoteID(), player->GetSerial());
    EXPECT_EQ(copy->GetSerial(), player->GetSerial() + 1);
    EXPECT_EQ(copy->GetTextA(), "Ann");
    EXPECT_EQ(copy->GetTextB(), "Bo");
    EXPECT_EQ(copy->GetGame(), &mB);
    EXPECT_EQ(copy->GetConnection(), mB.GetConnection());

    // The setters before the announcement count as well, so the expectation is relative to this
    // number.
    const int updates = mA.SentOfType('pupd');
    player->SetTextA("Cy");
    ASSERT_EQ(mA.SentOfType('pupd'), updates + 1);
    EXPECT_EQ(mA.Sent().back().option1, 0);
    EXPECT_EQ(mA.Sent().back().option2, 1);
    // The update names the player by its serial in A, the same number the copy in B holds as its
    // remote ID.
    EXPECT_EQ(mA.Sent().back().targetSerial, player->GetSerial());
    EXPECT_EQ(mB.ReceiveAll(), 1);
    EXPECT_EQ(copy->GetTextA(), "Cy");
    // A copy passes nothing on.
    copy->SetTextA("Dee");
    copy->SetValue(4);
    EXPECT_TRUE(mB.Sent().empty());

    // A second announcement makes no second copy.
    announce(player);
    EXPECT_EQ(copiesInB().size(), 1u);
    EXPECT_TRUE(mLog.contains("\tEntity already exists\n"));

    mA.SendAndRelease(player->CreateRemoveMessage());
    mB.ReceiveAll();
    EXPECT_TRUE(copiesInB().empty());
    // The copy is gone: a second removal finds nothing and is still done.
    ROAM_RemoveEntityMessage again(player);
    again.SetConnection(mB.GetConnection());
    again.SetLocallyAddressed(false);
    EXPECT_TRUE(again.DoIt());
    EXPECT_TRUE(mLog.contains("***\t"));
    EXPECT_TRUE(mLog.contains("\tCould not find entity\n"));
}

TEST_F(RoamLoopbackTest, MessagesWithoutConnectionOrGameAreNotCarriedOut)
{
    struct Case {
        ROAM_Connection* connection;
        const char* warning;
    };
    // This connection exists but leads to no game, which is the second thing DoIt checks.
    CRoamLoopbackGame::CConnection noGame(nullptr);
    for (const Case& c : {Case{nullptr, "\tconn is NULL\n"}, Case{&noGame, "\tgame is NULL\n"}}) {
        ROAM_NewEntityMessage announcement;
        ROAM_RemoveEntityMessage removal;
        announcement.SetConnection(c.connection);
        removal.SetConnection(c.connection);
        // Without the mark, a warning left by the previous round could satisfy the checks of this
        // one.
        mLog.mark();
        EXPECT_FALSE(announcement.DoIt());
        EXPECT_FALSE(removal.DoIt());
        EXPECT_TRUE(mLog.contains(std::string("---") + "\t")) << mLog.text();
        EXPECT_TRUE(mLog.contains(c.warning));
        EXPECT_EQ(announcement.GetTargetEntity(), nullptr);
    }
    // An announcement of a type no creator knows makes no copy.
    ROAM_NewEntityMessage unknown;
    unknown.SetConnection(mB.GetConnection());
    EXPECT_FALSE(unknown.DoIt());
    EXPECT_TRUE(mLog.contains("\tentity is NULL\n"));
}

TEST_F(RoamLoopbackTest, ABodyThatDoesNotReadIsDropped)
{
    auto* player = new ROAM_Player(&mA);
    mA.SendAndRelease(player->CreateNewMessage());
    ASSERT_EQ(mB.Inbox().size(), 1u);
    // The frame is copied out before the inbox is emptied, so that it can be damaged and then
    // delivered by hand.
    test_support::SRoamFrame frame = mB.Inbox().front();
    mB.Inbox().clear();
    // The text length of A now claims more than the body holds.
    frame.body[11] = 0x7F;
    // The failed read is reported to the caller and logged, and no half-filled copy stays behind.
    EXPECT_FALSE(mB.Receive(frame));
    EXPECT_TRUE(copiesInB().empty());
    EXPECT_TRUE(mLog.contains("\tBad text length "));
}

TEST_F(RoamLoopbackTest, TheSimulatorsPlayerTakesOnlyItsOwnUpdates)
{
    auto* player = new CZavPlayer(&mA);
    // Set before the announcement, these texts travel in its body and not as updates.
    player->SetTextsCDE("c", "d", "e");
    player->SetTextF("f");
    announce(player);
    ASSERT_EQ(copiesInB().size(), 1u);
    auto* copy = dynamic_cast<CZavPlayer*>(copiesInB()[0]);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetTextC(), "c");
    EXPECT_EQ(copy->GetTextF(), "f");

    // A library update addressed to it is ignored.
    auto* plain = new ROAM_PlayerUpdate(player);
    plain->textA = "ignored";
    // The same options accompany a plain player's change of text A, so only the message's type can
    // be the reason for ignoring it.
    plain->AddressToEntity(player, 0, 1);
    mA.SendAndRelease(plain);
    mB.ReceiveAll();
    EXPECT_EQ(copy->GetTextA(), "");

    const int before = static_cast<int>(mA.Sent().size());
    player->SetTextsCDE("C", "D", "E");
    // One call that changes three texts sends a single update. The value and text A below add one
    // each, which makes before + 3.
    ASSERT_EQ(static_cast<int>(mA.Sent().size()), before + 1);
    EXPECT_EQ(mA.Sent().back().type, static_cast<uint32_t>('zlpu'));
    player->SetValue(3);
    player->SetTextA("A");
    EXPECT_EQ(static_cast<int>(mA.Sent().size()), before + 3);
    mB.ReceiveAll();
    EXPECT_EQ(copy->GetTextA(), "A");
    EXPECT_EQ(copy->GetTextD(), "D");
    EXPECT_TRUE(mB.Sent().empty());
}

TEST_F(RoamLoopbackTest, CopiesWithoutConnectionAndDisconnectedCopies)
{
    ROAM_NewEntityMessage orphan;
    // A copy takes its game from the message's connection and its remote ID from the message. With
    // neither there it is still built, but belongs to no game, so the test deletes it itself.
    auto* stray = new ROAM_Player(&orphan);
    EXPECT_TRUE(stray->IsRemote());
    EXPECT_EQ(stray->GetGame(), nullptr);
    EXPECT_TRUE(mLog.contains("\tNo connection specified\n"));
    EXPECT_TRUE(mLog.contains("\tNo remote ID specified\n"));
    // The construction has logged lines of its own; from here on only the deletion is looked at.
    mLog.mark();
    delete stray;
    EXPECT_TRUE(mLog.contains("---\t")) << mLog.text();
    EXPECT_TRUE(mLog.contains("\tGame does not exist\n"));

    // A local player without a game sends nothing.
    auto* alone = new ROAM_Player(static_cast<ROAM_Game*>(nullptr));
    alone->SetTextA("x");
    delete alone;

    announce(new ROAM_Player(&mA));
    announce(new CZavPlayer(&mA));
    ASSERT_EQ(copiesInB().size(), 2u);
    // Disconnecting B deletes the copies it holds and leaves the originals in A alone.
    mB.Disconnect();
    EXPECT_TRUE(mB.GetEntities().empty());
    EXPECT_EQ(mA.GetEntities().size(), 2u);
}

// Stands in for the list's owner and keeps each notice in order of arrival. The player pointers
// are for comparison only, since a player may be gone by the time they are read.
class CRecordingPlayerListOwner : public CEventHandler {
public:
    struct SNotice {
        int32_t action;
        int32_t group;
        void* player;
    };
    int ReceiveMessage(int32_t id, int32_t group, EventMessage* message) override
    {
        void* player = nullptr;
        // The player comes inside the message as a bare pointer; a notice without a message is
        // kept with a null player.
        if (message) message->GetVoid(player);
        notices.push_back({id, group, player});
        return 1;
    }
    std::vector<SNotice> notices;
};

// Counts its deletions in an integer of the test, which has to outlive the object.
class CCountedSimObject : public CSimulatedObject {
public:
    explicit CCountedSimObject(int& deaths) : mDeaths(deaths) {}
    ~CCountedSimObject() override { ++mDeaths; }

private:
    int& mDeaths;
};

TEST_F(RoamLoopbackTest, TheListIsToldOfEveryPlayerAndACopyTakesItsObjectAlong)
{
    CZavPlayerList list;
    CRecordingPlayerListOwner owner;
    list.SetOwner(&owner);
    // Declared after the list and its owner, these put the old globals back before either is
    // destroyed.
    test_support::RestoredValue<CZavPlayerList*> restoreList(gZavPlayerList);
    test_support::RestoredValue<bool> restoreInUse(gZavPlayerListInUse);
    gZavPlayerList = &list;
    gZavPlayerListInUse = true;

    auto* player = new CZavPlayer(&mA);
    player->SetTextF("f");
    delete player;
    // Adding, the change of text F and the removal give at least three notices. Only the first two
    // and the last are pinned.
    ASSERT_GE(owner.notices.size(), 3u);
    EXPECT_EQ(owner.notices.front().action, static_cast<int32_t>('addp'));
    EXPECT_EQ(owner.notices[1].action, static_cast<int32_t>('delt'));
    EXPECT_EQ(owner.notices.back().action, static_cast<int32_t>('rmvp'));
    for (const auto& notice : owner.notices) {
        EXPECT_EQ(notice.group, static_cast<int32_t>('ZAVp'));
        // The player is already deleted here, so its address is compared but not followed.
        EXPECT_EQ(notice.player, player);
    }
    EXPECT_EQ(list.count(), 0);

    test_support::RestoredValue<CSituation*> restoreSituation(gSituation);
    CSituation situation;
    gSituation = &situation;
    auto* shown = new CZavPlayer(&mA);
    announce(shown);
    ASSERT_EQ(copiesInB().size(), 1u);
    auto* copy = dynamic_cast<CZavPlayer*>(copiesInB()[0]);
    ASSERT_NE(copy, nullptr);
    // The one list holds players of both games: the shown one in A and its copy in B.
    EXPECT_EQ(list.count(), 2);
    owner.notices.clear();
    int deaths = 0;
    auto* object = new CCountedSimObject(deaths);
    situation.AddWorldObject(object);
    copy->SetWorldObject(object);
    // A copy's change is told as well.
    ASSERT_EQ(owner.notices.size(), 1u);
    EXPECT_EQ(owner.notices[0].action, static_cast<int32_t>('delt'));
    EXPECT_EQ(owner.notices[0].player, copy);

    // Removing the copy also takes its object out of the situation and deletes it, so one death is
    // counted and only A's player stays listed.
    mA.SendAndRelease(shown->CreateRemoveMessage());
    mB.ReceiveAll();
    EXPECT_FALSE(situation.ContainsWorldObject(object));
    EXPECT_EQ(deaths, 1);
    EXPECT_EQ(list.count(), 1);

    // An object the situation no longer lists is not the copy's to delete.
    announce(shown);
    // The earlier copy died with its removal, so the pointer has to be fetched again.
    copy = dynamic_cast<CZavPlayer*>(copiesInB()[0]);
    // This object lives on the stack and is never added to the situation, so a copy that deleted
    // it would corrupt memory.
    CSimulatedObject unlisted;
    copy->SetWorldObject(&unlisted);
    mB.Disconnect();
    EXPECT_TRUE(copiesInB().empty());
    // A's player has to leave while the list is still alive. The fixture would delete it only
    // after the list is gone.
    mA.DeleteEntities();
    // Cleared before the local situation is destroyed, so that the global does not point at it
    // meanwhile.
    gSituation = nullptr;
}

int gRoamRecordedChecks = 0;

// Counts failed checks in a global, because a plain function used as handler has no object to keep
// the count in.
void recordRoamCheck(const char*, const char*, int)
{
    ++gRoamRecordedChecks;
}

TEST_F(RoamLoopbackTest, DeletingAMessageStillReferencedIsReported)
{
    const platform::AssertionHandler previous = platform::setAssertionHandler(&recordRoamCheck);
    gRoamRecordedChecks = 0;
    auto* held = new ROAM_PlayerUpdate();
    // The count is now 2, which is the number the report has to show.
    held->AddRef();
    delete held;
    // A message that lies behind another base is freed whole all the same.
    auto* packet = new SRadioPacket();
    // Even a new message with its single reference must go through Release; deleting it directly
    // is reported with a count of 1.
    delete packet;
    platform::setAssertionHandler(previous);
    EXPECT_EQ(gRoamRecordedChecks, 2);
    EXPECT_TRUE(mLog.contains("***\t"));
    EXPECT_TRUE(mLog.contains(std::string("\t") + kCountedDelete + " 2\n"));
    EXPECT_TRUE(mLog.contains(std::string("\t") + kCountedDelete + " 1\n"));
    // Hides the two reports provoked here from the fixture's destructor, which would otherwise
    // fail on them.
    mLog.mark();
}

// Notes the type of each message its game passes on. The data is copied out, so that it can be
// compared after the message is gone.
class CRecordingRoamListener : public ROAM_Listener {
public:
    explicit CRecordingRoamListener(ROAM_Game* game) : ROAM_Listener(game) {}
    void ReceiveMessage(ROAM_Message& message) override
    {
        types.push_back(message.GetType());
        if (auto* packet = dynamic_cast<SRadioPacket*>(&message)) data = packet->data;
    }
    std::vector<uint32_t> types;
    std::vector<uint8_t> data;
};

TEST_F(RoamLoopbackTest, VoicePacketsCrossToTheListeners)
{
    ROAM_Message* made = gRoamMessageCreator.Create('lmic');
    EXPECT_NE(dynamic_cast<SRadioPacket*>(made), nullptr);
    made->Release();

    test_support::RestoredValue<SRoamTransportHooks> restoreHooks(gRoamTransportHooks);
    // From here the global send hook goes through A, so sendRoamMessage puts the packet into B's
    // inbox.
    mA.InstallVoiceTransport();
    {
        CRecordingRoamListener listener(&mB);
        EXPECT_EQ(listener.GetGame(), &mB);
        SRadioPacket packet;
        packet.streamID = 3;
        packet.sampleCount = 100;
        packet.data = {1, 2, 3};
        // The length is a separate field from the vector and is set by hand to match its three
        // bytes.
        packet.dataLength = 3;
        EXPECT_TRUE(sendRoamMessage(packet));
        EXPECT_EQ(mB.ReceiveAll(), 1);
        ASSERT_EQ(listener.types.size(), 1u);
        EXPECT_EQ(listener.types[0], static_cast<uint32_t>('lmic'));
        const std::vector<uint8_t> expected = {1, 2, 3};
        EXPECT_EQ(listener.data, expected);
    }
    // The listener left the game when it went.
    SRadioPacket after;
    sendRoamMessage(after);
    // The packet still arrives and is counted, even though no listener is left to take it.
    EXPECT_EQ(mB.ReceiveAll(), 1);
    // Cleared while the fixture's game is still alive, so that no pointer to it is left for a
    // later test.
    CRoamLoopbackGame::VoiceGame() = nullptr;
}

} // namespace
