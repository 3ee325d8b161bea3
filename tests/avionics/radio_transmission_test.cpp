// The radio message record and its ring: the ten streamed items, the
// read-back question, the ring's indexes and its stream, and the duration of
// a message from its sox-made waves or its text.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "avionics/radio/radio_transmission.h"
#include "foundation/streams/memory_stream.h"
#include "platform/assertion.h"
#include "shell/startup/global_fonts.h"
#include "sim/sim_stream.h"
#include "support/font_images.h"
#include "support/temp_folder.h"
#include "support/thrown_message.h"

namespace {

using sim_test::kModes;

// Text and wave name are built from the same word, so a test can tell by either one which message
// came out of a ring.
CRadioTransmission heardCall(const std::string& text)
{
    CRadioTransmission heard;
    heard.frequency = 118.3f;
    heard.sender = 4;
    heard.text = text;
    heard.waves = text + ".wav";
    return heard;
}

// Failed internal checks, recorded instead of printed.
std::vector<std::string>* gTransmissionChecks = nullptr;

// The assertion handler is a plain function pointer, so its lambda can capture nothing and reaches
// the list through gTransmissionChecks. One recorder at a time may exist, since the pointer holds
// a single list.
class RecordedTransmissionChecks {
public:
    RecordedTransmissionChecks()
        : previous_(platform::setAssertionHandler(
              [](const char* expression, const char*, int) { gTransmissionChecks->push_back(expression); }))
    {
        gTransmissionChecks = &checks;
    }
    ~RecordedTransmissionChecks()
    {
        // The old handler returns before the pointer is cleared, so the recording lambda is no
        // longer installed once the pointer is null.
        platform::setAssertionHandler(previous_);
        gTransmissionChecks = nullptr;
    }
    std::vector<std::string> checks;

private:
    platform::AssertionHandler previous_;
};

TEST(RadioTransmission, ANewRecordHasNoListeners)
{
    const CRadioTransmission fresh;
    EXPECT_EQ(fresh.senderListener, -1);
    EXPECT_EQ(fresh.receiverListener, -1);
    EXPECT_EQ(fresh.sender, 0);
    EXPECT_EQ(fresh.phraseCount, 0);
}

TEST(RadioTransmission, AStreamKeepsTheTenItemsAndResetsTheOthers)
{
    // The fields are given values other than a new record's, so an item lost in the stream shows
    // up as a default after reading.
    CRadioTransmission sent;
    sent.pilotWasSender = 1;
    sent.frequency = 118.3f;
    sent.llPos = SPosition(151200.5, 300000.25, 1250.125, 3);
    sent.sender = 17;
    sent.atcID = 5;
    sent.text = "CLEARED TO LAND";
    sent.waves = "a.wav b.wav";
    sent.duration = 2.5f;
    sent.timer = 0.75f;
    sent.transmitterDistance = 60760.0f;
    // Not streamed: a restored conversation addresses its messages afresh.
    sent.senderListener = 3;
    sent.receiverListener = 4;
    sent.senderName = "OAK";
    // Streamed, so that a restored call is answered and read back.
    sent.phraseCount = 1;
    sent.phrases[0] = {7, 8, STag('rogr')};
    sent.readbackText = "ROGER";
    sent.readbackWaves = "roger.wav";

    for (int32_t mode : kModes) {
        SCOPED_TRACE(mode);
        const std::string written = sim_test::writeObject(sent, 'levl', mode);
        CRadioTransmission read;
        sim_test::readObject(read, written, 'levl', mode);
        EXPECT_EQ(read.pilotWasSender, 1);
        EXPECT_EQ(read.frequency, 118.3f);
        EXPECT_EQ(read.llPos, sent.llPos);
        // The flag is compared separately, so the check does not depend on whether the position's
        // equality covers it.
        EXPECT_EQ(read.llPos.flag, 3);
        EXPECT_EQ(read.sender, 17);
        EXPECT_EQ(read.atcID, 5);
        EXPECT_EQ(read.text, "CLEARED TO LAND");
        EXPECT_EQ(read.waves, "a.wav b.wav");
        EXPECT_EQ(read.duration, 2.5f);
        EXPECT_EQ(read.timer, 0.75f);
        EXPECT_EQ(read.transmitterDistance, 60760.0f);
        EXPECT_EQ(read.senderListener, -1);
        EXPECT_EQ(read.receiverListener, -1);
        EXPECT_EQ(read.senderName, "");
        EXPECT_EQ(read.phraseCount, 1);
        EXPECT_EQ(read.phrases[0].phraseId, 7);
        EXPECT_EQ(read.phrases[0].readbackPhraseId, 8);
        EXPECT_EQ(read.phrases[0].tag, STag('rogr'));
        EXPECT_EQ(read.readbackText, "ROGER");
        EXPECT_EQ(read.readbackWaves, "roger.wav");
    }
    // The items in order, each with its comment.
    const std::string text = sim_test::writeObject(sent, 'levl');
    const char* const lines[] = {"<pilt> ---- pilot was sender ----", "<freq> ---- frequency ----",
        "<llps> ---- llPos ----", "<sndr> ---- sender ----", "<atID> ---- atcID ----", "<text> ---- text ----",
        "<wave> ---- waves ----", "<dura> ---- duration ----", "<timr> ---- timer ----",
        "<dist> ---- transmitter Distance ----", "<phrs> ---- phrase items", "<rbtx> ---- read-back text ----",
        "<rbwv> ---- read-back waves ----"};
    // Each search starts where the previous line was found, so a line that is present but out of
    // order fails as well.
    size_t at = 0;
    for (const char* line : lines) {
        const size_t found = text.find(line, at);
        ASSERT_NE(found, std::string::npos) << line;
        at = found;
    }
}

TEST(RadioTransmission, ReadbackIsAskedByAPhraseInUse)
{
    struct Case {
        int32_t phraseCount;
        int32_t first;
        int32_t second;
        bool expected;
    };
    // Any phrase below the count with a read-back id other than -1 asks for a read-back, and 0 is
    // such an id. With a count of 1 the second phrase's 5 is ignored, and a count of 0 or below
    // looks at nothing.
    const Case cases[] = {
        {2, -1, 5, true},
        {2, -1, 0, true},
        {2, -1, -1, false},
        {0, 5, 5, false},
        {1, -1, 5, false},
        // A count read from nowhere stops at the twenty items.
        {1000, -1, -1, false},
        {-3, 5, 5, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.phraseCount);
        CRadioTransmission t;
        // All the items are cleared first, so that only the two set below can ask, even when a
        // count of 1000 makes the check run through the whole array.
        for (SPhraseItem& item : t.phrases) item.readbackPhraseId = -1;
        t.phraseCount = c.phraseCount;
        t.phrases[0].readbackPhraseId = c.first;
        t.phrases[1].readbackPhraseId = c.second;
        EXPECT_EQ(t.NeedsReadback(), c.expected);
    }
}

TEST(RadioTransmissionQueue, SevenFitTheEighthIsRefusedAndTheRingWraps)
{
    CRadioTransmissionQueue queue;
    EXPECT_EQ(queue.PeekTag(), STag());
    EXPECT_EQ(queue.Front(), nullptr);
    // The ring has eight slots and holds seven messages. The one kept free tells full from empty:
    // with all eight taken, the read and write indexes would be equal in both states.
    for (int i = 0; i < 7; ++i) {
        CRadioTransmission t = heardCall("call " + std::to_string(i));
        // PeekTag() gives the tag of the front message's first phrase, and does so although the
        // phrase count here is still 0.
        t.phrases[0].tag = i == 0 ? STag('rdbk') : STag('rogr');
        EXPECT_TRUE(queue.Push(t)) << i;
    }
    EXPECT_TRUE(queue.IsFull());
    EXPECT_EQ(queue.GetWriteIndex(), 7);
    EXPECT_EQ(queue.GetReadIndex(), 0);
    EXPECT_EQ(queue.PeekTag(), STag('rdbk'));
    EXPECT_FALSE(queue.Push(heardCall("one too many")));
    EXPECT_EQ(queue.GetCount(), 7);

    queue.Pop();
    EXPECT_FALSE(queue.IsFull());
    EXPECT_EQ(queue.PeekTag(), STag('rogr'));
    // The pop frees slot 0, so this message goes into slot 7, the last one, and the write index
    // wraps from 7 to 0. The full ring now runs from index 1 around to 0.
    EXPECT_TRUE(queue.Push(heardCall("call 7")));
    EXPECT_EQ(queue.GetWriteIndex(), 0);
    EXPECT_EQ(queue.GetReadIndex(), 1);
    // The messages come out in the order they were pushed, across the wrap: "call 1" to "call 7".
    for (int i = 1; i <= 7; ++i) {
        ASSERT_NE(queue.Front(), nullptr) << i;
        EXPECT_EQ(queue.Front()->waves, "call " + std::to_string(i) + ".wav");
        queue.Pop();
    }
    EXPECT_TRUE(queue.IsEmpty());
    // Safe on an empty ring.
    queue.Pop();
    EXPECT_EQ(queue.GetCount(), 0);
    EXPECT_EQ(queue.PeekTag(), STag());
}

TEST(RadioTransmissionQueue, EmptyingPutsBothIndexesBackToTheStart)
{
    CRadioTransmissionQueue queue;
    queue.Push(heardCall("a"));
    queue.Push(heardCall("b"));
    queue.Pop();
    // Before this the read index is 1 and the write index 2. Moving one index up to the other
    // would also empty the ring, but would not bring both to 0.
    queue.Clear();
    EXPECT_TRUE(queue.IsEmpty());
    EXPECT_EQ(queue.GetReadIndex(), 0);
    EXPECT_EQ(queue.GetWriteIndex(), 0);
}

TEST(RadioTransmissionQueue, EveryQueueHasAnIdentityOfItsOwn)
{
    CRadioTransmissionQueue first;
    CRadioTransmissionQueue second;
    first.Push(heardCall("a"));
    // A copy takes over the messages but gets a new identity, while the assignment below replaces
    // the messages and leaves the target's identity as it was. No identity checked here is 0.
    const CRadioTransmissionQueue copy(first);
    EXPECT_NE(first.GetIdentity(), 0);
    EXPECT_NE(first.GetIdentity(), second.GetIdentity());
    EXPECT_NE(copy.GetIdentity(), first.GetIdentity());
    EXPECT_EQ(copy.GetCount(), 1);
    const int32_t kept = second.GetIdentity();
    second = first;
    EXPECT_EQ(second.GetIdentity(), kept);
    EXPECT_EQ(second.GetCount(), 1);
}

TEST(RadioTransmissionQueue, AStreamOfNineReadsBackAsItsFirstSeven)
{
    for (int32_t mode : kModes) {
        SCOPED_TRACE(mode);
        // The stream is written by hand in the queue's own form, a "radt" tag before each message,
        // because a queue refuses the eighth message and so could not write nine.
        CMemoryStream stream(1 << 16, 'levl', true, mode);
        stream.WriteTag('bgno');
        for (int i = 0; i < 9; ++i) {
            stream.WriteTag('radt', "---- radio transmission ----");
            CRadioTransmission t = heardCall("call " + std::to_string(i));
            t.WriteObject(stream);
        }
        // An item after the dropped ones is still read.
        stream.WriteTag('endo');
        const std::string bytes(stream.GetBuffer(), static_cast<size_t>(stream.GetPosition()));

        // Installed before the read, so the failed checks land in the list and can be counted.
        RecordedTransmissionChecks recorded;
        CRadioTransmissionQueue queue;
        sim_test::readObject(queue, bytes, 'levl', mode);
        ASSERT_EQ(queue.GetCount(), 7);
        // One failed check for each of the two messages that do not fit. They are dropped, yet
        // their items must be read past for the closing tag to be found.
        EXPECT_EQ(recorded.checks, (std::vector<std::string> {"!IsFull()", "!IsFull()"}));
        for (int i = 0; i < 7; ++i) {
            EXPECT_EQ(queue.Front()->text, "call " + std::to_string(i));
            queue.Pop();
        }
    }
}

TEST(RadioTransmissionQueue, WrittenAndReadBackItHoldsTheSameMessages)
{
    CRadioTransmissionQueue queue;
    // Across the end of the ring.
    for (int i = 0; i < 6; ++i) queue.Push(heardCall("early"));
    for (int i = 0; i < 6; ++i) queue.Pop();
    for (int i = 0; i < 3; ++i) queue.Push(heardCall("call " + std::to_string(i)));
    for (int32_t mode : kModes) {
        SCOPED_TRACE(mode);
        const std::string written = sim_test::writeObject(queue, 'levl', mode);
        CRadioTransmissionQueue read;
        sim_test::readObject(read, written, 'levl', mode);
        ASSERT_EQ(read.GetCount(), 3);
        EXPECT_EQ(read.Front()->text, "call 0");
        // The queue read back filled its slots from 0, while the original starts at 6. Equal
        // output shows that messages are written in order from the front and that the position in
        // the ring is not stored.
        EXPECT_EQ(sim_test::writeObject(read, 'levl', mode), written);
    }
}

TEST(RadioTransmission, TheTextFromAPosition)
{
    const CRadioTransmission heard = heardCall("cleared to land");
    struct Case {
        int32_t position;
        const char* rest;
    };
    // The text has 15 characters, so 14 gives the last one and 15 the empty rest. Positions that
    // are negative or past the end give an empty text too.
    const Case cases[] = {{0, "cleared to land"}, {8, "to land"}, {14, "d"}, {15, ""}, {-1, ""}, {99, ""}};
    for (const Case& c : cases) EXPECT_EQ(heard.GetTextFrom(c.position), c.rest) << c.position;
    EXPECT_EQ(heard.GetTextLength(), 15);
}

// ---------------------------------------------------------------- durations

std::string avionicsDataFile(const std::string& name)
{
    // Binary mode and stream buffer iterators keep every byte, white space included. A file that
    // cannot be opened gives an empty string.
    std::ifstream file(std::string(ZAV_TEST_DATA_DIR) + "/avionics/" + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// A number soxi prints for a file, or -1 without soxi.
double soxiValue(const char* option, const std::string& path)
{
    const std::string command = std::string("soxi ") + option + " '" + path + "' 2>/dev/null";
    // popen() starts a shell, so it can succeed even when soxi is not installed. The missing
    // number is then noticed by fscanf(), and both cases end in -1.
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return -1.0;
    double value = -1.0;
    if (std::fscanf(pipe, "%lf", &value) != 1) value = -1.0;
    ::pclose(pipe);
    return value;
}

// The waves in "sound" below a scratch data folder (and a wave outside it),
// and the global fonts of block glyphs: "CLEARED TO LAND" is 35 pixels wide.
class TransmissionDuration : public ::testing::Test {
protected:
    TransmissionDuration()
    {
        for (const char* name : {"a.wav", "b.wav", "c.wav", "d.wav", "st.wav"})
            folder_.write(std::string("sound/") + name, avionicsDataFile(name));
        // These copies lie outside "sound" and are proper waves. A name that leads to one of them
        // must therefore be refused for where it points, not because the file is absent.
        folder_.write("x.wav", avionicsDataFile("a.wav"));
        folder_.write("a.wav", avionicsDataFile("a.wav"));
        folder_.write("elsewhere/a.wav", avionicsDataFile("a.wav"));
        // The font images have to exist before loadGlobalFonts() runs, and the member current_ has
        // already made the scratch folder the current one by then.
        test_support::writeGlobalFontImages(folder_.path());
        test_support::loadWithGlyphsApart([] { loadGlobalFonts(); });
    }
    ~TransmissionDuration() override { freeGlobalFonts(); }

    static float durationOf(const std::string& waves, const std::string& text = "")
    {
        CRadioTransmission t;
        t.waves = waves;
        t.text = text;
        return t.GetDuration();
    }

    test_support::TempFolder folder_;
    // Declared after folder_, whose path it needs. It is also destroyed first, so the old current
    // folder is back before the scratch folder goes.
    test_support::CurrentFolder current_ {folder_.path()};
};

TEST_F(TransmissionDuration, TheWavesLastTheirSamplesAtTheFirstRate)
{
    struct Case {
        const char* waves;
        const char* text;
        float seconds;
    };
    // When there are waves they decide and the text is ignored: two times a.wav is 2 seconds
    // although the text alone gives 0.5. Tabs and line ends separate names like spaces, and a list
    // of nothing but white space counts as no waves, so the text's 35 pixels give half a second.
    const Case cases[] = {
        {"a.wav a.wav", "CLEARED TO LAND", 2.0f},
        {"a.wav\tb.wav\n", "", 1.4999547f},
        {"d.wav", "", 0.2f},
        {"", "CLEARED TO LAND", 0.5f},
        {" \r\n", "CLEARED TO LAND", 0.5f},
        {"", "", 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.waves);
        EXPECT_NEAR(durationOf(c.waves, c.text), c.seconds, 1e-6);
    }
    // The independent reading of the same files.
    const double samples = soxiValue("-s", folder_.file("sound/a.wav")) + soxiValue("-s", folder_.file("sound/b.wav"));
    const double rate = soxiValue("-r", folder_.file("sound/a.wav"));
    if (rate > 0.0) {
        EXPECT_NEAR(durationOf("a.wav b.wav"), samples / rate, 1e-6);
    }
}

TEST_F(TransmissionDuration, WithoutTheFontATextHasNoDuration)
{
    CBitFont* const font = gSmallFont;
    gSmallFont = nullptr;
    // A non-fatal check, so that the font pointer is put back even when it fails; the fixture's
    // destructor and later tests need it.
    EXPECT_EQ(durationOf("", "CLEARED TO LAND"), 0.0f);
    gSmallFont = font;
}

TEST_F(TransmissionDuration, BadWavesAndNamesLeavingTheSoundFolderRaise)
{
    struct Case {
        const char* waves;
        std::string message;
    };
    const std::string format = "All radio transmission wavs don't have same format!";
    const std::string cannot = "Can't open radio transmission wav file ";
    // d.wav plays alone in the test above, so here it is the mixture with a.wav that raises. A
    // name that leaves the folder gets the same message as a missing file, with the name quoted as
    // it was given. Backslashes separate folders as well, and "elsewhere\a.wav" is looked for
    // below "sound", where it does not exist, and not beside it, where it does.
    const Case cases[] = {
        {"a.wav c.wav", format},
        {"a.wav d.wav", format},
        {"st.wav", "Invalid radio transmission wav file st.wav"},
        {"missing.wav", cannot + "missing.wav"},
        {"../a.wav", cannot + "../a.wav"},
        {"/a.wav", cannot + "/a.wav"},
        {"C:a.wav", cannot + "C:a.wav"},
        {"a\\..\\..\\x.wav", cannot + "a\\..\\..\\x.wav"},
        // A folder of its own in the name stays below "sound".
        {"elsewhere\\a.wav", cannot + "elsewhere\\a.wav"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.waves);
        // The whole message is compared, so a wave refused for the wrong reason fails too.
        EXPECT_EQ(test_support::thrownBy([&] { durationOf(c.waves); }), c.message);
    }
}

} // namespace
