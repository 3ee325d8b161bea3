// The phrase dictionary over the fixture speakers and grammars, and over
// small files written for one case.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "atc/phrases/phrase_dictionary.h"
#include "foundation/errors/vrk_exception.h"
#include "foundation/text/string_list.h"
#include "foundation/text/vrk_str.h"
#include "support/joined_text.h"
#include "support/temp_folder.h"
#include "support/thrown_message.h"

namespace {

using test_support::CurrentFolder;
using test_support::TempFolder;
using test_support::thrownBy;

const std::string kPhraseFixtureRoot = std::string(ZAV_TEST_DATA_DIR) + "/atc/phrases";

// The fixture dictionary, loaded from its own folder.
class PhraseFixture : public ::testing::Test {
protected:
    // By now inFixture has been built, so the list is looked for under the fixture's folder.
    void SetUp() override { phrases.Load("speakers.txt", true); }

    struct SBuilt {
        std::string text;
        std::string wave;
    };
    // BuildPhrase takes the wave before the text. It leaves both strings as they are for an
    // unknown id or speaker, so starting from empty ones makes such a request come back empty.
    SBuilt build(int32_t speaker, int32_t id, bool fallback = false)
    {
        SBuilt built;
        phrases.BuildPhrase(speaker, id, built.wave, built.text, fallback);
        return built;
    }

    CurrentFolder inFixture { kPhraseFixtureRoot };
    CPhraseDictionary phrases;
};

TEST_F(PhraseFixture, LoadsSpeakersVocabulariesAndRules)
{
    ASSERT_EQ(phrases.GetSpeakerCount(), 3);
    ASSERT_EQ(phrases.GetVocabularyCount(), 2);
    struct SExpected {
        const char* name;
        int32_t type;
        int32_t vocabulary;
        size_t fragments;
    };
    const SExpected expected[] = { { "atc1.txt", kSpeakerATC, 0, 30 }, { "pilot1.txt", kSpeakerPilot, 0, 2 },
        { "atis1.txt", kSpeakerATIS, 1, 2 } };
    for (int32_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(phrases.GetSpeaker(i).name, expected[i].name);
        EXPECT_EQ(phrases.GetSpeaker(i).type, expected[i].type);
        EXPECT_EQ(phrases.GetSpeaker(i).vocabulary, expected[i].vocabulary);
        EXPECT_EQ(phrases.GetSpeaker(i).fragments.size(), expected[i].fragments);
    }
    // The user's voice is kept as a speaker of type pilot; this global alone says which index it
    // has.
    EXPECT_EQ(gUserSpeaker, 1);
    for (const auto& [type, index] : std::vector<std::pair<int32_t, int32_t>> {
             { kSpeakerPilot, 1 }, { kSpeakerATC, 0 }, { kSpeakerATIS, 2 } }) {
        int32_t indexes[20] = {};
        // Preset to -1 so that a count the call never wrote cannot pass for a result.
        int32_t count = -1;
        phrases.GetSpeakersOfType(type, indexes, count, 20);
        ASSERT_EQ(count, 1);
        EXPECT_EQ(indexes[0], index);
    }
    // Speakers, grammars and fragments are found whatever the case of their names; a name that is
    // not there gives -1.
    EXPECT_EQ(phrases.FindSpeaker("ATC1.TXT"), 0);
    EXPECT_EQ(phrases.FindSpeaker("robot.txt"), -1);
    EXPECT_EQ(phrases.FindVocabulary("DATA\\ATISGRAM.TXT"), 1);
    EXPECT_EQ(phrases.GetSpeaker(0).GetFragmentNumber("ZEPHYR"), 10);
    EXPECT_EQ(phrases.GetSpeaker(0).GetFragmentNumber("north"), -1);

    const CVocabulary& grammar = phrases.GetVocabulary(0);
    EXPECT_NE(grammar.FindRule(120), nullptr); // after a line with blanks before "eof"
    EXPECT_EQ(grammar.FindRule(0), nullptr);
    EXPECT_EQ(grammar.FindRule(109), nullptr);
    EXPECT_EQ(grammar.FindRule(999), nullptr); // after "eofX"
    ASSERT_NE(grammar.FindRule(100), nullptr);
    EXPECT_EQ(grammar.FindRule(100)->text, "(10,even)");
    ASSERT_NE(grammar.FindRule(101), nullptr);
    // The rule is kept as written, quotes and all. It is parsed only when a phrase is built, which
    // is why a bad rule does not stop the load.
    EXPECT_EQ(grammar.FindRule(101)->text, "\"Wind\" $wind_speed \" knots\"");
}

TEST_F(PhraseFixture, CollectsFragmentFilesWavesAndGrammars)
{
    StringList files;
    files.add(new VRKStr("earlier.txt"));
    // A second dictionary that has loaded nothing: CollectFiles reads the speaker list by itself
    // and appends to whatever the list already holds.
    CPhraseDictionary collector;
    collector.CollectFiles(files);
    std::vector<std::string> names;
    StringIter it;
    it.attach(&files);
    while (VRKStr* name = it.next()) names.push_back(name->getText());
    // The one earlier name, then each speaker's file followed by its waves, then the grammars: 1 +
    // (1 + 30) + (1 + 2) + (1 + 2) + 2 = 40.
    ASSERT_EQ(names.size(), 40u);
    EXPECT_EQ(names[0], "earlier.txt");
    EXPECT_EQ(names[1], "data\\atc1.txt");
    EXPECT_EQ(names[2], "sound\\zero.wav");
    EXPECT_EQ(names[31], "sound\\center.wav");
    EXPECT_EQ(names[32], "data\\pilot1.txt");
    EXPECT_EQ(names[34], "sound\\p_roger.wav");
    EXPECT_EQ(names[35], "data\\atis1.txt");
    EXPECT_EQ(names[37], "sound\\alpha.wav");
    EXPECT_EQ(names[38], "data\\atcgram.txt");
    EXPECT_EQ(names[39], "data\\atisgram.txt");
}

TEST_F(PhraseFixture, ExpandsFragmentsLiteralsAndSymbols)
{
    struct SCase {
        int32_t id;
        const char* text;
        const char* wave;
    };
    // Each wave name ends with a blank. Rule 103 brings its own text, which replaces the
    // fragment's while the wave stays. Rule 105 falls back to another inflection and stands on
    // both sides of 211, which gets the same wave without a fallback, so that neither request can
    // colour the next.
    const SCase cases[] = {
        { 100, "Zephyr", "zephyr.wav " },
        { 103, "Breeze", "zephyr.wav " },
        { 104, "<no frag 30>", "" },
        { 106, "Traffic <no symbol>", "" },
        { 108, "Roger", "" },
        { 105, "roger", "roger_down.wav " },
        { 211, "roger", "roger_down.wav " },
        { 105, "roger", "roger_down.wav " },
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.id);
        const auto built = build(0, c.id);
        EXPECT_EQ(built.text, c.text);
        EXPECT_EQ(built.wave, c.wave);
    }
    // A fallback is marked only when the caller asks, and every time.
    EXPECT_EQ(build(0, 105, true).text, ">roger");
    EXPECT_EQ(build(0, 105, true).text, ">roger");
    EXPECT_EQ(build(0, 211, true).text, "roger");

    // A symbol's pieces join without blanks; it adds a blank before and
    // after its waves.
    CPhraseSymbol& wind = phrases.GetSymbol("wind_speed");
    wind.specifiers.push_back(std::make_unique<CPhraseFragmentSpecifier>(101, kInflectionEven));
    wind.specifiers.push_back(std::make_unique<CPhraseFragmentSpecifier>(105, kInflectionDown));
    const auto windy = build(0, 101);
    EXPECT_EQ(windy.text, "Wind 15 knots");
    EXPECT_EQ(windy.wave, " one.wav five_down.wav  ");
    // An empty symbol adds nothing, not even a blank.
    phrases.GetSymbol("traffic");
    EXPECT_EQ(build(0, 106).text, "Traffic");

    CPhraseSymbol& code = phrases.GetSymbol("atis_code");
    code.specifiers.push_back(std::make_unique<CPhraseFragmentSpecifier>(141, kInflectionEven));
    // Speaker 2 uses the second grammar and its own fragments, so id 1 is looked up there. The
    // double blank after info.wav is that wave's own blank plus the one the symbol puts in front.
    const auto atis = build(2, 1);
    EXPECT_EQ(atis.text, "Information Alpha");
    EXPECT_EQ(atis.wave, "info.wav  alpha.wav  ");
}

TEST_F(PhraseFixture, AppendsAndLeavesStringsForUnknownIdsAndSpeakers)
{
    std::string wave;
    std::string text;
    phrases.BuildPhrase(0, 100, wave, text, false);
    // Nothing is put between the phrases, so any blank has to come from the caller or the rules.
    // Rule 108 is a literal without a wave and leaves the wave string alone.
    phrases.AppendPhrase(0, 108, wave, text, false);
    EXPECT_EQ(text, "ZephyrRoger");
    EXPECT_EQ(wave, "zephyr.wav ");
    // Id 555 is in no rule of a good speaker, and speakers -1 and 3 lie just outside the three
    // that are loaded. In all three cases both strings keep what they held.
    for (int32_t speaker : { 0, -1, 3 }) {
        phrases.BuildPhrase(speaker, 555, wave, text, false);
        EXPECT_EQ(text, "ZephyrRoger");
        EXPECT_EQ(wave, "zephyr.wav ");
    }
    // A known id with a speaker past the end, so here it is the speaker alone that stops the
    // build.
    phrases.BuildPhrase(3, 100, wave, text, false);
    EXPECT_EQ(text, "ZephyrRoger");
}

TEST_F(PhraseFixture, RuleErrorsSurfaceWhenBuilt)
{
    // The load in SetUp went through with this rule in the grammar; its unquoted word is found
    // only now. An empty string means that nothing was thrown.
    EXPECT_EQ(thrownBy([&] { build(0, 107); }), "Unrecognized character c in rule (cleared)");
    EXPECT_EQ(thrownBy([&] { build(0, 208); }), "");
}

TEST(PhraseRuleParser, ReportsEachMalformedToken)
{
    struct SCase {
        const char* rule;
        const char* message;
    };
    // Most messages end with the text left where parsing stopped. In "upward" the inflection "up"
    // is taken first and "ward)" is left over, while "sideways" matches none and is reported as a
    // bad token. Units are particular about case: "KT" is refused, though "kt" is known.
    const SCase cases[] = {
        { "(10)", "ParseFragmentToken: Expected ',' but got )" },
        { "(10,upward)", "ParseFragmentToken: Expected ')' but got ward)" },
        { "(10,sideways)", "ParseFragmentToken: bad inflection token sideways)" },
        { "(10,even,\"Sky\" )", "ParseFragmentToken: Expected ')' but got  )" },
        { "(10,even,Sky)", "Expected '\"' but got Sky)" },
        { "(10,even,\"Sky)", "No terminating \" found in \"Sky)" },
        { "(10,even", "ParseFragmentToken: Expected ')' but got " },
        { "[$wind_speed]", "Illegal unit or unit abbreviation " },
        { "[$wind_speed, KT]", "Illegal unit or unit abbreviation KT" },
        { "[$wind_speed, kt", "ParseVariableClause: Expected ']' but got " },
        { "[ $wind_speed, kt]", "ParseVariableClause: Expected variable designator '$' but got  $wind_speed, kt]" },
        { "\"a\" x", "Unrecognized character x in rule (\"a\" x)" },
    };
    CPhraseDictionary phrases;
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.rule);
        CPhraseSpecifierList specifiers;
        EXPECT_EQ(thrownBy([&] { phrases.ParseRule(c.rule, specifiers); }), c.message);
    }
}

TEST(PhraseRuleParser, ReadsEveryTokenForm)
{
    CPhraseDictionary phrases;
    CPhraseSpecifierList specifiers;
    const std::string longText(300, 'x');
    // Blanks may stand around the parts inside parentheses, and tokens may follow each other with
    // nothing between. The last quote is never closed: at this level its text runs to the end of
    // the rule, while inside parentheses the same is an error.
    phrases.ParseRule("( 7 , down , \"Sky\") (8,even)[$alt_1, inHg] $w \"abc\" \"" + longText + "\" \"open", specifiers);
    ASSERT_EQ(specifiers.size(), 7u);
    // The list holds pointers to a common base, so the cast relies on the position in the rule.
    // The size is asserted first because the indexing below depends on it.
    const auto& sky = static_cast<const CPhraseFragmentSpecifier&>(*specifiers[0]);
    EXPECT_EQ(sky.number, 7);
    EXPECT_EQ(sky.inflection, kInflectionDown);
    EXPECT_EQ(sky.text, "Sky");
    EXPECT_EQ(static_cast<const CPhraseFragmentSpecifier&>(*specifiers[1]).inflection, kInflectionEven);
    const auto& pressure = static_cast<const CPhraseVariableSpecifier&>(*specifiers[2]);
    EXPECT_EQ(pressure.name, "alt_1");
    EXPECT_EQ(pressure.unit, 19);
    // A variable outside brackets has no unit, which is 0.
    EXPECT_EQ(static_cast<const CPhraseVariableSpecifier&>(*specifiers[3]).unit, 0);
    EXPECT_EQ(static_cast<const CPhraseText&>(*specifiers[4]).text, "abc");
    EXPECT_EQ(static_cast<const CPhraseText&>(*specifiers[5]).text, longText);
    EXPECT_EQ(static_cast<const CPhraseText&>(*specifiers[6]).text, "open");

    // An empty variable name is left out; a huge fragment number stays at
    // the largest one.
    CPhraseSpecifierList more;
    // "$" and "[$, kt]" name no variable and add nothing, so only the fragment is left, with its
    // number held at 2147483647 instead of wrapping round.
    phrases.ParseRule("$ [$, kt] (99999999999,up)", more);
    ASSERT_EQ(more.size(), 1u);
    EXPECT_EQ(static_cast<const CPhraseFragmentSpecifier&>(*more[0]).number, 2147483647);

    struct SUnit {
        const char* keyword;
        int32_t code;
    };
    // Several keywords may share a code: "celcius", spelled that way in the unit table, and "c"
    // both give 8. "inHg" in the rule above and "inhg" here both give 19.
    for (const SUnit& unit : { SUnit { "feet", 1 }, { "m", 2 }, { "celcius", 8 }, { "c", 8 }, { "nmi", 10 },
             { "sm", 11 }, { "kt", 13 }, { "kph", 15 }, { "fpm", 17 }, { "inhg", 19 }, { "mb", 20 }, { "hp", 21 },
             { "psi", 22 } }) {
        std::string text = unit.keyword;
        EXPECT_EQ(phrases.ParseUnit(text), unit.code) << unit.keyword;
    }
}

TEST(PhraseGrammarText, ReadsWholeLinesAndStopsAtEof)
{
    struct SCase {
        std::string text;
        std::vector<std::pair<int32_t, std::string>> rules;
    };
    const std::string longRule(600, 'a');
    // In the second text the comment, the number 0 and the line starting with a letter are
    // skipped. An "eof" after blanks does not end the reading, since rule 6 follows it, but "eofZ"
    // at the start of a line does, so 7 is never read. A repeated number keeps both rules, one too
    // large is dropped, and a number alone gives an empty rule.
    const std::vector<SCase> cases = {
        { "1 \"a\"\r\n2\t\"b\"\r\neof\r\n", { { 1, "\"a\"" }, { 2, "\"b\"" } } },
        { "# 3 x\n  4 y\n0 z\nx 5\n  eof\n6 w\neofZ\n7 v\n", { { 4, "y" }, { 6, "w" } } },
        { "8 " + longRule + "12 tail\neof\n", { { 8, longRule + "12 tail" } } },
        { "9 first\n9 second\n99999999999 big\neof", { { 9, "first" }, { 9, "second" } } },
        { "10\neof\n", { { 10, "" } } },
    };
    for (const SCase& c : cases) {
        // Only the first 40 characters, because one of the texts runs to more than 600.
        SCOPED_TRACE(c.text.substr(0, 40));
        CVocabulary grammar;
        grammar.LoadText(c.text);
        ASSERT_EQ(grammar.rules.size(), c.rules.size());
        for (size_t i = 0; i < c.rules.size(); ++i) {
            EXPECT_EQ(grammar.rules[i]->id, c.rules[i].first);
            EXPECT_EQ(grammar.rules[i]->text, c.rules[i].second);
        }
    }
    EXPECT_EQ(CVocabulary().FindRule(1), nullptr);
}

// Comment lines count too: 10000 lines before "eof" are accepted and 10001 are not. A text that
// ends without "eof" gets the same message, even when it has a single line.
TEST(PhraseGrammarText, CountsLinesBeforeEof)
{
    std::string lines;
    for (int i = 0; i < 10000; ++i) lines += "# comment\n";
    CVocabulary grammar;
    EXPECT_EQ(thrownBy([&] { grammar.LoadText(lines + "eof\n"); }), "");
    EXPECT_EQ(thrownBy([&] { grammar.LoadText(lines + "#\neof\n"); }),
        "More than 10000 phrases. Must have missed eof in file");
    EXPECT_EQ(thrownBy([&] { grammar.LoadText("1 \"a\"\n"); }),
        "More than 10000 phrases. Must have missed eof in file");
}

// A scratch data folder with a grammar, fragment files and a speaker list.
class PhraseScratch : public ::testing::Test {
protected:
    // Each entry is a tag, a line with the type and a line with the file name, in the order of the
    // pair.
    static std::string speakerList(const std::vector<std::pair<std::string, std::string>>& entries)
    {
        std::string text = "<bgno>\n";
        for (const auto& [type, file] : entries) text += "<spkr>\n" + type + "\n" + file + "\n";
        return text + "<endo>\n";
    }
    // One fragment whose name is also its text and, with ".wav" added, its wave: number 5 named
    // "five" speaks "five" and plays "five.wav". No inflection is given.
    void writeFragmentFile(const std::string& relative, int32_t number, const std::string& name)
    {
        folder.write(relative, "<bgno>\n<frag>\n<bgno>\n<numb>\n" + std::to_string(number) + "\n<iden>\n" + name
                + "\n<text>\n" + name + "\n<wave>\n" + name + ".wav\n<endo>\n<endo>\n");
    }
    // Both grammars are written because Load reads the ATIS grammar too, even when no speaker in
    // the list uses it. The second holds no rules, only its end mark.
    void SetUp() override
    {
        folder.write("data/atcgram.txt", "1 (5,even)\neof\n");
        folder.write("data/atisgram.txt", "eof\n");
        writeFragmentFile("data/a.txt", 5, "five");
    }

    // Declared first because the next member is built from its path.
    TempFolder folder;
    CurrentFolder inside { folder.path() };
    CPhraseDictionary phrases;
};

TEST_F(PhraseScratch, RefusesBadSpeakerLists)
{
    // A valid speaker file lies outside the data folder: names must not reach it.
    writeFragmentFile("outside.txt", 5, "five");
    struct SCase {
        std::string list;
        const char* message;
    };
    std::vector<std::pair<std::string, std::string>> many;
    // All 21 files exist, are well formed and have different names, so the number of entries is
    // the one thing wrong with this list. Different names matter because a second entry for the
    // same file is dropped.
    for (int i = 0; i < 21; ++i) {
        const std::string name = test_support::numbered("s", i, ".txt");
        writeFragmentFile("data/" + name, 5, "five");
        many.emplace_back("atc", name);
    }
    const std::vector<SCase> cases = {
        { speakerList({ { "robot", "a.txt" } }), "Unknown speaker type: robot" },
        { speakerList(many), "Too many speakers" },
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.message);
        folder.write("data/speakers.txt", c.list);
        EXPECT_EQ(thrownBy([&] { phrases.Load("speakers.txt", true); }), c.message);
    }
    // A voice file that cannot be opened, or whose name would leave the data
    // folder, costs its voice alone: told, naming it, and left out.
    for (const char* name : { "missing.txt", "..\\outside.txt", "../outside.txt", "/x.txt", "C:x.txt" }) {
        SCOPED_TRACE(name);
        folder.write("data/speakers.txt", speakerList({ { "atc", name } }));
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(thrownBy([&] { phrases.Load("speakers.txt", true); }), "");
        const std::string told = ::testing::internal::GetCapturedStderr();
        EXPECT_NE(told.find(std::string("Voice file data\\") + name + " not read (Could not open file data\\" + name +
                      "); its speaker is left out"),
            std::string::npos)
            << told;
        EXPECT_EQ(phrases.GetSpeakerCount(), 0);
    }
    // A missing voice file is only reported, but without the speaker list itself there is nothing
    // to load, so that throws.
    EXPECT_EQ(thrownBy([&] { phrases.Load("none.txt", true); }), "Could not open file .\\data\\none.txt");
}

TEST_F(PhraseScratch, AFailedLoadLeavesNoUserSpeakerAndNamesTheFile)
{
    folder.write("data/cut.txt", "<bgno>\n<frag>\n<bgno>\n<numb>\n5\n");
    // A null grammar leaves the good one written at the start of each pass. The third case has a
    // list and a voice that read well and fails only at the grammar, after which the speakers must
    // be gone all the same.
    struct SCase {
        const char* what;
        std::string list;
        const char* grammar;
        const char* message;  // a part of it
    };
    const std::vector<SCase> cases = {
        { "list cut inside an entry", "<bgno>\n<spkr>\nuser\n", nullptr,
            "Speaker entry without a voice file in data\\speakers.txt" },
        { "entry naming no file", "<bgno>\n<spkr>\nuser\n\n<endo>\n", nullptr,
            "Speaker entry without a voice file in data\\speakers.txt" },
        { "grammar without its end", speakerList({ { "user", "a.txt" } }), "1 (5,even)\n",
            "More than 10000 phrases. Must have missed eof in file data\\atcgram.txt" },
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        // The user's voice of a list read before.
        folder.write("data/atcgram.txt", "1 (5,even)\neof\n");
        folder.write("data/speakers.txt", speakerList({ { "atc", "a.txt" }, { "user", "b.txt" } }));
        writeFragmentFile("data/b.txt", 5, "five");
        // A good load first, with the user at index 1. Without it, the -1 and the zero counts
        // below could simply be the starting values.
        phrases.Load("speakers.txt", true);
        ASSERT_EQ(gUserSpeaker, 1);
        if (c.grammar) folder.write("data/atcgram.txt", c.grammar);
        folder.write("data/speakers.txt", c.list);
        const std::string message = thrownBy([&] { phrases.Load("speakers.txt", true); });
        // Compared by part, since a thrown message may hold more than the wording given in the
        // table.
        EXPECT_NE(message.find(c.message), std::string::npos) << message;
        EXPECT_EQ(gUserSpeaker, -1);
        EXPECT_EQ(phrases.GetSpeakerCount(), 0);
        EXPECT_EQ(phrases.GetVocabularyCount(), 0);
    }
}

TEST_F(PhraseScratch, ADamagedVoiceFileCostsOnlyItsVoiceAndIsToldByName)
{
    // Ends after the fragment's number, with both of its blocks left open.
    folder.write("data/cut.txt", "<bgno>\n<frag>\n<bgno>\n<numb>\n5\n");
    struct SCase {
        const char* what;
        const char* file;
        const char* message; // a part of it
    };
    const SCase cases[] = {
        { "voice file cut short", "cut.txt", "Stream corrupt. Cannot process next tag line [File] in data\\cut.txt." },
        { "voice file missing", "missing.txt", "Could not open file data\\missing.txt" },
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        folder.write("data/atcgram.txt", "1 (5,even)\neof\n");
        writeFragmentFile("data/a.txt", 5, "five");
        // The good voice comes first and the damaged one belongs to the user, so one load shows
        // both sides: speaker 0 is kept, the load does not throw, and gUserSpeaker has no voice to
        // point to.
        folder.write("data/speakers.txt", speakerList({ { "atc", "a.txt" }, { "user", c.file } }));
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(thrownBy([&] { phrases.Load("speakers.txt", true); }), "");
        const std::string told = ::testing::internal::GetCapturedStderr();
        EXPECT_NE(told.find(std::string("Voice file data\\") + c.file + " not read ("), std::string::npos) << told;
        EXPECT_NE(told.find(c.message), std::string::npos) << told;
        // The controllers' voice stays; the user's is gone with its file.
        EXPECT_EQ(phrases.GetSpeakerCount(), 1);
        EXPECT_EQ(gUserSpeaker, -1);
    }
}

TEST_F(PhraseScratch, FirstEntryOfAFileWinsAndLoadsForgetTheUser)
{
    writeFragmentFile("data/b.txt", 5, "fiver");
    // "A.TXT" is the same file as "a.txt" when case is ignored, so the atis entry is dropped and
    // the user's stays with its type of pilot. The third entry then becomes speaker 1, not 2.
    folder.write("data/speakers.txt", speakerList({ { "user", "a.txt" }, { "atis", "A.TXT" }, { "pilot", "b.txt" } }));
    phrases.Load("speakers.txt", true);
    ASSERT_EQ(phrases.GetSpeakerCount(), 2);
    EXPECT_EQ(phrases.GetSpeaker(0).type, kSpeakerPilot);
    // Both speakers map to the controllers' grammar; ATIS's was read as well.
    EXPECT_EQ(phrases.GetSpeaker(1).vocabulary, 0);
    EXPECT_EQ(phrases.GetVocabularyCount(), 2);
    EXPECT_EQ(gUserSpeaker, 0);

    folder.write("data/speakers.txt", speakerList({ { "pilot", "a.txt" } }));
    // A second load replaces the first: one speaker is left instead of three, and since this list
    // has no user entry the index 0 from before may not survive.
    phrases.Load("speakers.txt", true);
    EXPECT_EQ(gUserSpeaker, -1);
    EXPECT_EQ(phrases.GetSpeakerCount(), 1);
}

TEST_F(PhraseScratch, LongRulesBuildWhole)
{
    const std::string longText(300, 'w');
    folder.write("data/atcgram.txt", "1 \"" + longText + "\" (5,even)\r\neof\r\n");
    folder.write("data/speakers.txt", speakerList({ { "atc", "a.txt" } }));
    phrases.Load("speakers.txt", true);
    std::string wave;
    std::string text;
    phrases.BuildPhrase(0, 1, wave, text, false);
    // The blank before "five" is added by the build, as the fragment and the quoted text have
    // none. The carriage return at the end of the rule's line does not reach the text.
    EXPECT_EQ(text, longText + " five");
    EXPECT_EQ(wave, "five.wav ");
}

TEST_F(PhraseScratch, CollectingLeavesOutWavesOutsideTheSoundFolder)
{
    folder.write("data/a.txt",
        "<bgno>\n<frag>\n<bgno>\n<numb>\n5\n<wave>\n..\\..\\secret.wav\n<endo>\n"
        "<frag>\n<bgno>\n<numb>\n6\n<wave>\nok.wav\n<endo>\n<endo>\n");
    folder.write("data/speakers.txt", speakerList({ { "atc", "a.txt" } }));
    StringList files;
    phrases.CollectFiles(files);
    std::vector<std::string> names;
    StringIter it;
    it.attach(&files);
    while (VRKStr* name = it.next()) names.push_back(name->getText());
    // Fragment 5's wave climbs out of the sound folder and is left out, while its file and the
    // other wave are still listed. The list has no atis speaker, so only the controllers' grammar
    // is collected, though both grammar files exist.
    EXPECT_EQ(names, (std::vector<std::string> { "data\\a.txt", "sound\\ok.wav", "data\\atcgram.txt" }));
}

TEST(PhraseFragmentLookup, DoesNotDependOnEarlierRequests)
{
    CSpeaker speaker;
    // Fragments are kept in the order they are added, and the lookup depends on it: "up1" and
    // "up2" share number and inflection, and the first one wins.
    auto add = [&](int32_t number, int32_t inflection, const char* name) {
        auto fragment = std::make_unique<CPhraseFragment>();
        fragment->number = number;
        fragment->inflection = inflection;
        fragment->name = name;
        speaker.fragments.push_back(std::move(fragment));
    };
    add(30, kInflectionDown, "down");
    add(31, kInflectionUp, "up1");
    add(31, kInflectionUp, "up2");
    struct SCase {
        int32_t number;
        int32_t inflection;
        const char* name; // none when null
        bool fallback;
    };
    // Number 30 exists only with the down inflection. It is asked for directly, then through two
    // fallbacks, then directly again, and the last answer must not be marked as a fallback. An
    // inflection of 7, which no fragment has, falls back too; number 32 has no fragment at all and
    // gives null.
    const SCase cases[] = {
        { 30, kInflectionDown, "down", false },
        { 30, kInflectionUp, "down", true },
        { 30, kInflectionEven, "down", true },
        { 30, kInflectionDown, "down", false },
        { 31, kInflectionEven, "up1", true },
        { 31, kInflectionUp, "up1", false },
        { 31, 7, "up1", true },
        { 32, kInflectionUp, nullptr, false },
    };
    for (const SCase& c : cases) {
        const SFragmentMatch match = speaker.FindFragment(c.number, c.inflection);
        // Leaves before the checks below, which read through the fragment pointer.
        if (!c.name) {
            EXPECT_EQ(match.fragment, nullptr);
            continue;
        }
        ASSERT_NE(match.fragment, nullptr);
        EXPECT_EQ(match.fragment->name, c.name) << c.number << " " << c.inflection;
        EXPECT_EQ(match.fallback, c.fallback) << c.number << " " << c.inflection;
    }
}

} // namespace
