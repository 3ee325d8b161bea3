/*
 * Pins down the exact text the roaming log produces, from placeholder substitution in a log string
 * to the logger's columns, section signs, buffer dumps, header and trailer. Most logger tests
 * write through the global logger, which the capture points at a temporary file, and compare what
 * was added after the header. The last two use a logger of their own, since they look at a
 * disabled one and at the frame written by destruction. Section depth is state kept in the logger,
 * so the tests end the sections they start.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "roam_log_capture.h"
#include "roaming/log/roam_log_string.h"
#include "roaming/log/roam_logger.h"
#include "roaming/player/roam_player_messages.h"

namespace {

using roaming_test::roamColumn;
using roaming_test::RoamLogCapture;

// This is what the source column holds when a call gives a null file and line -1.
const std::string kBlankColumn(66, ' ');

TEST(RoamLogString, PlaceholdersFillInTurnAndTextIsCut)
{
    ROAM_LogString code("Auto-Registering ID=<<1>>");
    // The _char wrapper makes the code go in as its four characters instead of as a number.
    code.Substitute(ROAM_LogString::_char('plyr'));
    EXPECT_STREQ(code.GetText(), "Auto-Registering ID=plyr");

    // The number moves on whether or not its placeholder is there.
    ROAM_LogString turns("a <<2>> b <<1>>");
    // The first call looks for <<1>>, the second for <<2>>, and the third for <<3>>, which is not
    // there. The number still moves from 3 to 4.
    turns.Substitute("X");
    EXPECT_STREQ(turns.GetText(), "a <<2>> b X");
    turns.Substitute("Y");
    EXPECT_STREQ(turns.GetText(), "a Y b X");
    turns.Substitute("Z");
    EXPECT_STREQ(turns.GetText(), "a Y b X");
    EXPECT_EQ(turns.GetNextPlaceholder(), 4);

    // Two characters or fewer: nothing is looked for.
    ROAM_LogString shortText("<<");
    shortText.Substitute("X");
    EXPECT_STREQ(shortText.GetText(), "<<");
    EXPECT_EQ(shortText.GetNextPlaceholder(), 2);

    struct Case {
        bool hex;
        bool asUnsigned;
        int32_t value;
        const char* expected;
    };
    // Hex is upper case without leading zeros, and signedness follows the argument's type: -1
    // passed as unsigned prints 4294967295, or FFFFFFFF in hex.
    const Case numbers[] = {
        {true, false, 255, "n=FF"},
        {false, false, -3, "n=-3"},
        {false, true, -1, "n=4294967295"},
        {true, true, -1, "n=FFFFFFFF"},
    };
    for (const Case& c : numbers) {
        // Each row needs a fresh string, because a substitution uses up the placeholder and moves
        // the number on.
        ROAM_LogString text("n=<<1>>");
        text.SetHex(c.hex);
        if (c.asUnsigned)
            text.Substitute(static_cast<uint32_t>(c.value));
        else
            text.Substitute(c.value);
        EXPECT_STREQ(text.GetText(), c.expected) << c.value;
    }

    const std::string longText(2000, 'q');
    ROAM_LogString cut(longText.c_str());
    // At most 1023 characters are kept. The rest is dropped without an error, and appending to a
    // full string changes nothing.
    EXPECT_EQ(cut.GetLength(), 1023);
    EXPECT_EQ(std::string(cut.GetText()), longText.substr(0, 1023));
    cut.Append("more");
    cut.Append('!');
    EXPECT_EQ(cut.GetLength(), 1023);
    // A substitution that grows the text past the limit is cut as well.
    ROAM_LogString grown("<<1>>");
    grown.Substitute(longText.c_str());
    EXPECT_EQ(grown.GetLength(), 1023);
}

TEST(RoamLogString, CodesFromAPeerCannotBreakALine)
{
    ROAM_LogString text("type <<1>>");
    // The code's bytes are taken from the highest down: line feed, 'A', carriage return, delete.
    // The three control characters become '~', so a code that came over the network cannot start a
    // new log line.
    text.Substitute(ROAM_LogString::_char(0x0A410D7F));
    EXPECT_STREQ(text.GetText(), "type ~A~~");
}

TEST(RoamLogger, LinesCarryTheSourceColumnAndTheSectionSigns)
{
    RoamLogCapture log;
    gRoamLogger.StartSection("ROAM_Message::ROAM_Message - no address", "roam_message.cpp", 30);
    gRoamLogger.Write("Created as type - nwpl", "roam_message.cpp", 31);
    gRoamLogger.EndSection("ROAM_Message::ROAM_Message - no address", nullptr, -1);
    gRoamLogger.Warning("conn is NULL", "roam_entity_messages.cpp", 40);
    gRoamLogger.Error("bad", nullptr, -1);

    // Five calls give six lines, because EndSection adds an empty one after its own. Only the line
    // inside the section has the '|' sign, and warnings and errors put their mark before the
    // leading tab.
    const std::vector<std::string> expected = {
        "\t" + roamColumn("[file = roam_message.cpp @line = 30]") +
            "\tStart Section - ROAM_Message::ROAM_Message - no address {\n",
        "\t" + roamColumn("[file = roam_message.cpp @line = 31]") + "\t|\tCreated as type - nwpl\n",
        "\t" + kBlankColumn + "\tEnd Section   - ROAM_Message::ROAM_Message - no address }\n",
        "\t" + kBlankColumn + "\t\n",
        "---\t" + roamColumn("[file = roam_entity_messages.cpp @line = 40]") + "\tconn is NULL\n",
        "***\t" + kBlankColumn + "\tbad\n",
    };
    ASSERT_EQ(log.lines(), expected);
    // The sizes are plain numbers so that a slip in roamColumn, which builds the expected text,
    // still shows. The empty line has 69: tab, 66 blanks, tab and newline.
    const size_t sizes[] = {126, 93, 126, 69, 84, 75};
    for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(expected[i].size(), sizes[i]) << i;
    EXPECT_EQ(gRoamLogger.GetDepth(), 0);
}

TEST(RoamLogger, NestedSectionsCycleTheirSignsAndAnUnmatchedEndStaysAtZero)
{
    RoamLogCapture log;
    // Each open level adds one sign, in the order | + : = and then | again, so the fifth level
    // shows the first sign a second time.
    for (int i = 0; i < 5; ++i) gRoamLogger.StartSection("s", nullptr, -1);
    log.mark();
    gRoamLogger.Write("deep", nullptr, -1);
    EXPECT_EQ(log.text(), "\t" + kBlankColumn + "\t|\t+\t:\t=\t|\tdeep\n");
    for (int i = 0; i < 5; ++i) gRoamLogger.EndSection("s", nullptr, -1);
    EXPECT_EQ(gRoamLogger.GetDepth(), 0);

    log.mark();
    // An end without a start is still written, with its empty line, but the depth does not drop
    // below zero.
    gRoamLogger.EndSection("lone", nullptr, -1);
    EXPECT_EQ(gRoamLogger.GetDepth(), 0);
    const std::vector<std::string> expected = {
        "\t" + kBlankColumn + "\tEnd Section   - lone }\n", "\t" + kBlankColumn + "\t\n"};
    EXPECT_EQ(log.lines(), expected);
}

TEST(RoamLogger, ABufferIsDumpedSixteenBytesALine)
{
    RoamLogCapture log;
    // Twenty bytes fill one line of sixteen and leave four for a second, short one.
    const uint8_t bytes[] = {'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H', 'I', 'J', 'K', 'L', 'M', 'N', 'O', 0x00, 0x7F,
        0x20, 0x7E, 0x09};
    gRoamLogger.DumpBuffer(bytes, sizeof bytes, "caller.cpp", 12);
    // A zero length and a null buffer write nothing at all, not even the size line.
    gRoamLogger.DumpBuffer(bytes, 0, "caller.cpp", 13);
    gRoamLogger.DumpBuffer(nullptr, 4, "caller.cpp", 14);
    // A byte takes three characters, so a full line has 48. The four bytes of the second line use
    // 12 and 36 blanks keep the text column aligned. Unprintable bytes show as '~', while 0x20 and
    // 0x7E stand for themselves.
    const std::vector<std::string> expected = {
        "\t" + roamColumn("[file = caller.cpp @line = 12]") + "\tbuffer size = 20\n",
        "\t" + kBlankColumn + "\t41 42 43 44 45 46 47 48 49 4A 4B 4C 4D 4E 4F 00 \tABCDEFGHIJKLMNO~\n",
        "\t" + kBlankColumn + "\t7F 20 7E 09 " + std::string(36, ' ') + "\t~ ~~\n",
    };
    ASSERT_EQ(log.lines(), expected);
    EXPECT_EQ(expected[1].size(), 134u);
    EXPECT_EQ(expected[2].size(), 122u);
}

TEST(RoamLogger, BuildingAMessageTracesItsConstruction)
{
    RoamLogCapture log;
    auto* message = new ROAM_NewPlayer();
    // The lines are taken before the release, so that only the construction is compared.
    const std::vector<std::string> lines = log.lines();
    message->Release();
    ASSERT_EQ(lines.size(), 4u) << log.text();
    const char* const texts[] = {"\tStart Section - ROAM_Message::ROAM_Message - no address {\n",
        "\t|\tCreated as type - nwpl\n", "\tEnd Section   - ROAM_Message::ROAM_Message - no address }\n", "\t\n"};
    for (size_t i = 0; i < 4; ++i) {
        const std::string& line = lines[i];
        ASSERT_GE(line.size(), 68u);
        // Position 67 is the tab after the source column: one leading tab and 66 characters come
        // before it.
        EXPECT_EQ(line.substr(67), texts[i]) << i;
    }
    // Only the file name is compared, so that lines may move within roam_message.cpp without
    // breaking the test.
    EXPECT_EQ(lines[0].substr(0, 25), "\t[file = roam_message.cpp");
    EXPECT_EQ(lines[2].substr(0, 67), "\t" + kBlankColumn);
}

TEST(RoamLogger, AFileNotKeptOpenIsReopenedForEachLineAndTruncatedOnlyOnce)
{
    RoamLogCapture log(false);
    // The header was written and the file closed again.
    EXPECT_FALSE(gRoamLogger.IsOpen());
    EXPECT_TRUE(gRoamLogger.IsEnabled());
    // With keepOpen false, each write opens the file, appends its line and closes it again.
    gRoamLogger.Write("one", nullptr, -1);
    gRoamLogger.Write("two", nullptr, -1);
    EXPECT_FALSE(gRoamLogger.IsOpen());
    const std::vector<std::string> expected = {"\t" + kBlankColumn + "\tone\n", "\t" + kBlankColumn + "\ttwo\n"};
    EXPECT_EQ(log.lines(), expected);
    // The header is still there: the reopening appended.
    EXPECT_EQ(log.all().rfind("\t" + kBlankColumn + "\t" + std::string(70, '/') + "\n", 0), 0u);

    // The trailer reopens the file too.
    gRoamLogger.Close(true, true);
    EXPECT_NE(log.text().find("//  Close ROAMING Log File\n"), std::string::npos);
    EXPECT_TRUE(gRoamLogger.IsEnabled());
}

TEST(RoamLogger, ADisabledLoggerOpensNothing)
{
    test_support::TempFolder folder;
    const std::string file = folder.file("never.txt");
    ROAM_Logger logger;
    // The last argument leaves the logger disabled, so the file name is taken but no file is
    // created, not even for the header.
    logger.SetFile(file.c_str(), true, false);
    logger.Write("nothing", nullptr, -1);
    logger.StartSection("s", nullptr, -1);
    logger.EndSection("s", nullptr, -1);
    EXPECT_FALSE(logger.IsOpen());
    EXPECT_FALSE(std::filesystem::exists(file));
}

TEST(RoamLogger, TheHeaderAndTrailerFrameTheFile)
{
    test_support::TempFolder folder;
    const std::string file = folder.file("framed.txt");
    {
        // The logger's destruction writes the trailer and closes the file, so it has to end before
        // the file is read.
        ROAM_Logger logger;
        logger.SetFile(file.c_str(), true, true);
        logger.Write("entry", nullptr, -1);
    }
    const std::string text = folder.read("framed.txt");
    std::vector<std::string> lines;
    std::istringstream in(text);
    // Cuts the 68 characters of tab, source column and tab. The min keeps substr within range on a
    // shorter line.
    for (std::string line; std::getline(in, line);) lines.push_back(line.substr(std::min<size_t>(68, line.size())));
    ASSERT_EQ(lines.size(), 12u) << text;
    // Null entries are rulers and dates of the run, checked one by one below. The modified and
    // compiled lines are compared as fixed text, so a rebuild must not change them.
    const char* const fixed[] = {nullptr, "//  Open ROAMING Log File", nullptr,
        "//  Logger.cpp modified on Wed Jan 26 15:51:18 2000", "//  Logger.cpp compiled on Apr 11 2000 10:52:18",
        nullptr, "entry", nullptr, "//  Close ROAMING Log File", nullptr, nullptr, ""};
    for (size_t i = 0; i < lines.size(); ++i)
        if (fixed[i]) {
            EXPECT_EQ(lines[i], fixed[i]) << i;
        }
    EXPECT_EQ(lines[0], std::string(70, '/'));
    EXPECT_EQ(lines[5], std::string(70, '-'));
    EXPECT_EQ(lines[7], std::string(70, '-'));
    EXPECT_EQ(lines[10], std::string(70, '/'));
    EXPECT_EQ(lines[2].rfind("//  Date: ", 0), 0u);
    EXPECT_EQ(lines[9].rfind("//  Date: ", 0), 0u);
}

} // namespace
