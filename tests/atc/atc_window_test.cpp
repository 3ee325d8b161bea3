// The ATC menu window: its size and layout from the block font, the choices
// its keys and recognized phrases send to the owner, closing after the
// drawing, its place kept inside the clip window and remembered for the
// next window, the icons of "numbers.pbg", and the speech manager's records.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "atc/atc_window.h"
#include "atc/speech_recognition.h"
#include "atc_windows_fixture.h"
#include "foundation/objects/event_message.h"
#include "shell/startup/sample_data.h"

namespace {

// Records every choice it gets and answers with a set value.
class RecordingOwner : public CEventHandler {
public:
    // The flag in each pair is true only for id 'none', group 'atcw' and an integer that could be
    // read. The message pointer is tested before it is used, and the value stays 0 when there is
    // no integer, so a wrong message is still recorded and fails the comparison.
    int ReceiveMessage(int32_t id, int32_t group, EventMessage* message) override
    {
        int32_t value = 0;
        const bool isInt = message && message->GetDataType() == EventMessage::kTypeInt && message->GetInt(value);
        received.push_back({id == 'none' && group == 'atcw' && isInt, value});
        return answer;
    }
    std::vector<std::pair<bool, int32_t>> received;
    int answer = 0;
};

class ATCMenuWindow : public atc_test::ATCWindowTest {
protected:
    // The remembered position is static and outlives each window, so it is set before and after
    // every test; otherwise a test that moves its window would shift where the next one opens.
    ATCMenuWindow() { CATCWindow::SetLastPosition(1, 1); }
    ~ATCMenuWindow() override { CATCWindow::SetLastPosition(1, 1); }

    CATCWindow* openGround(CEventHandler* owner)
    {
        auto* window = new CATCWindow({"Ground"}, {"Request taxi", "Say again", "Cancel"}, owner);
        // The situation holds the window from here on: the tests close it through the situation
        // and do not delete it themselves.
        situation.AddWindow(window, false, true);
        return window;
    }
};

using Key = int (CATCWindow::*)(CKey*, int32_t);

TEST_F(ATCMenuWindow, ItIsSizedAndLaidOutFromItsTexts)
{
    CATCWindow* window = openGround(nullptr);
    // The widest text, "Request taxi", has 11 glyphs of 2 pixels and a space of 5, 27 in all;
    // starting at x 24 it ends at 51, within the width of 56.
    EXPECT_EQ(window->width(), 56);
    EXPECT_EQ(window->height(), 48);
    EXPECT_EQ(window->GetX(), 1);
    EXPECT_EQ(window->GetY(), 1);
    int32_t x = 0;
    int32_t y = 0;
    window->LinePosition(0, x, y);
    EXPECT_EQ(std::make_pair(x, y), std::make_pair(6, 3));
    // Rows are 7 pixels apart. Each icon stands at x 6, one pixel lower than its text: for the
    // third choice the text is at y 26 and the icon at 13 + 7 * 2 = 27.
    const std::pair<int32_t, int32_t> choices[] = {{24, 12}, {24, 19}, {24, 26}};
    for (int32_t i = 0; i < 3; ++i) {
        window->ChoicePosition(i, x, y);
        EXPECT_EQ(std::make_pair(x, y), choices[i]) << i;
        window->IconPosition(i, x, y);
        EXPECT_EQ(std::make_pair(x, y), std::make_pair(6, 13 + 7 * i)) << i;
    }
    // The glyph colour where the line's first glyph stands.
    situation.DrawFloatingWindows();
    EXPECT_EQ(pixel(6, 3), 255);
    EXPECT_EQ(pixel(24, 12), 255);
}

TEST_F(ATCMenuWindow, KeysSendTheirChoicesToTheOwner)
{
    RecordingOwner owner;
    CATCWindow* window = openGround(&owner);
    EXPECT_TRUE(window->IsOwnedBy(&owner));
    // The window has three choices, yet the keys 4, 9 and 0 are sent as well: the window does not
    // check a key against its number of choices, so an owner has to expect numbers it did not
    // offer. Cancel arrives as -1.
    const struct {
        Key key;
        int32_t value;
    } cases[] = {
        {&CATCWindow::Choose1, 1}, {&CATCWindow::Choose2, 2}, {&CATCWindow::Choose3, 3}, {&CATCWindow::Choose4, 4},
        {&CATCWindow::Choose9, 9}, {&CATCWindow::Choose0, 0}, {&CATCWindow::Cancel, -1},
    };
    for (const auto& c : cases) {
        (window->*c.key)(nullptr, 0);
        ASSERT_FALSE(owner.received.empty());
        EXPECT_EQ(owner.received.back(), std::make_pair(true, c.value));
    }
    // An owner that answers 0 keeps the window.
    situation.DrawFloatingWindows();
    EXPECT_TRUE(situation.HasWindow(window));
    // An answer of 1 closes it once the windows have drawn.
    owner.answer = 1;
    window->Choose2(nullptr, 0);
    // The key only marks the window for closing; it goes with the next drawing. After that the
    // pointer serves only for the lookup and must not be dereferenced.
    EXPECT_TRUE(situation.HasWindow(window));
    situation.DrawFloatingWindows();
    EXPECT_FALSE(situation.HasWindow(window));
}

TEST_F(ATCMenuWindow, WithItsOwnerGoneKeysSendNothingAndCancelCloses)
{
    auto owner = std::make_unique<RecordingOwner>();
    // An answer of 1 would close the window if a key still reached this owner, so the window
    // staying open after Choose1 shows that nothing was sent.
    owner->answer = 1;
    CATCWindow* window = openGround(owner.get());
    owner.reset();
    EXPECT_EQ(window->GetOwner(), nullptr);
    window->Choose1(nullptr, 0);
    situation.DrawFloatingWindows();
    EXPECT_TRUE(situation.HasWindow(window));
    // With no owner left to answer, Cancel closes the window by itself, again not before the
    // drawing.
    window->Cancel(nullptr, 0);
    situation.DrawFloatingWindows();
    EXPECT_FALSE(situation.HasWindow(window));
}

TEST_F(ATCMenuWindow, AnotherOwnerTakesOverTheWindow)
{
    RecordingOwner first;
    RecordingOwner second;
    CATCWindow* window = openGround(&first);
    // The first argument must be the present owner. Here it is not, so the call changes nothing;
    // the second call names the right one and hands the window over.
    window->ReplaceOwner(&second, &first);
    EXPECT_TRUE(window->IsOwnedBy(&first));
    window->ReplaceOwner(&first, &second);
    EXPECT_TRUE(window->IsOwnedBy(&second));
    window->Choose3(nullptr, 0);
    EXPECT_TRUE(first.received.empty());
    ASSERT_EQ(second.received.size(), 1u);
}

TEST_F(ATCMenuWindow, ItStaysInsideTheClipWindowAndTheNextOneOpensThere)
{
    struct Case {
        int32_t x, y;
        int32_t expectedX, expectedY;
    };
    // The limits come from the clip window's far edges less the window's size: 639 - 56 = 583 and
    // 479 - 48 = 431. Negative positions become 0, and a position that fits is kept.
    for (const Case& c : {Case {600, 460, 583, 431}, Case {-20, -5, 0, 0}, Case {100, 50, 100, 50}}) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        CATCWindow* window = openGround(nullptr);
        window->SetPosition(c.x, c.y);
        EXPECT_EQ(window->GetX(), c.expectedX);
        EXPECT_EQ(window->GetY(), c.expectedY);
        situation.CloseWindow(window, true);
        CATCWindow* next = openGround(nullptr);
        EXPECT_EQ(next->GetX(), c.expectedX);
        EXPECT_EQ(next->GetY(), c.expectedY);
        situation.CloseWindow(next, true);
    }
}

TEST_F(ATCMenuWindow, ARecognizedPhraseActsAsItsKey)
{
    RecordingOwner owner;
    CATCWindow* window = openGround(&owner);
    CSpeechRecognitionManager* manager = CSpeechRecognitionManager::GetCurrent();
    ASSERT_NE(manager, nullptr);
    SClientData* record = manager->FindClientData(window);
    ASSERT_NE(record, nullptr);
    ASSERT_EQ(record->phrases.size(), 3u);
    EXPECT_EQ(record->phrases[1]->text, "Say again");
    // Phrase ids count from 1 while the list counts from 0, so the second choice has id 2, the
    // same value its key sends.
    EXPECT_EQ(record->phrases[1]->id, 2);
    struct Case {
        int32_t id;
        int32_t sent;  // -99: nothing
    };
    // Id 10 acts as the 0 key and sends 0; id 11 has no key and is dropped. Neither is among the
    // window's three phrases, so the id alone decides.
    for (const Case& c : {Case {2, 2}, Case {10, 0}, Case {11, -99}}) {
        SCOPED_TRACE(c.id);
        // Cleared for each case so that the size counts only its own messages. The owner answers
        // 0, which keeps the window open and its record usable for the next case.
        owner.received.clear();
        const std::unique_ptr<SPhraseData> phrase = manager->NewPhraseData("heard", c.id);
        manager->DeliverRecognition(*record, *phrase);
        if (c.sent == -99) {
            EXPECT_TRUE(owner.received.empty());
        } else {
            ASSERT_EQ(owner.received.size(), 1u);
            EXPECT_EQ(owner.received[0].second, c.sent);
        }
    }
    // Closing the window also ends its registration, so the record reference must not be used past
    // this line.
    situation.CloseWindow(window, true);
    EXPECT_EQ(manager->FindClientData(window), nullptr);
}

TEST_F(ATCMenuWindow, TheSampleIconsStandBesideTheirChoices)
{
    // Without the art there are no icons, and the window still draws.
    CATCWindow* bare = openGround(nullptr);
    EXPECT_EQ(bare->GetIconCount(), 0);
    situation.DrawFloatingWindows();
    situation.CloseWindow(bare, true);

    // The art is written to the test's folder, which is also the current one, before the second
    // window is made; the first window was made without it and had no icons.
    ASSERT_TRUE(writeSampleData(folder_.str(), nullptr));
    std::vector<std::string> twelve;
    // Twelve choices are two more than the ten icons, so the drawing has to run past the end of
    // the icons.
    for (int i = 1; i <= 12; ++i) twelve.push_back("Choice " + std::to_string(i));
    auto* window = new CATCWindow(twelve, nullptr);
    situation.AddWindow(window, false, true);
    EXPECT_EQ(window->GetIconCount(), 10);
    // Choices past the tenth stand without an icon.
    situation.DrawFloatingWindows();
}

TEST(SpeechRecognition, ClientsRegisterWithTheCurrentManagerForTheirLife)
{
    CSpeechRecognitionManager* program = CSpeechRecognitionManager::GetCurrent();
    ASSERT_NE(program, nullptr);
    {
        CSpeechRecognitionManager other;
        // Another manager is not current while the program's one is.
        EXPECT_EQ(CSpeechRecognitionManager::GetCurrent(), program);
        // A client registers with whichever manager is current when it is constructed, so this
        // must come before the client below is made.
        CSpeechRecognitionManager::SetCurrent(&other);
        {
            CSpeechClient client;
            client.AddPhrase("one", 1);
            client.AddPhrase("two", 2);
            ASSERT_NE(other.FindClientData(&client), nullptr);
            EXPECT_EQ(other.FindClientData(&client)->phrases.size(), 2u);
            other.RemovePhrase(&client, 1);
            EXPECT_EQ(other.FindClientData(&client)->phrases.size(), 1u);
            client.Deactivate();
            // Deactivating clears the flag but leaves the record registered; the record goes only
            // when the client is destroyed, as the count of 0 after the inner block shows.
            EXPECT_EQ(other.FindClientData(&client)->active, 0);
            EXPECT_EQ(program->FindClientData(&client), nullptr);
            EXPECT_FALSE(other.AddPhrase(nullptr, "x", 3));
            EXPECT_FALSE(other.RegisterClient(nullptr));
        }
        EXPECT_EQ(other.GetClientCount(), 0);
        // Put back before the other manager is destroyed at the end of this block, so that the
        // current one does not point at a dead object. The last check shows that its destruction
        // leaves the program's manager in place.
        CSpeechRecognitionManager::SetCurrent(program);
    }
    EXPECT_EQ(CSpeechRecognitionManager::GetCurrent(), program);
}

} // namespace
