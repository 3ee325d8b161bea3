/*
 * Checks the global key manager against its built-in table, its key files and the key-state table.
 * The fixture fills the manager and the binding cells with the defaults before a test starts, so a
 * test that calls no Load sees the plain table. File tests assemble bytes with keyObject, keySet
 * and keyFile, put them in the temporary folder and then call Load, which replaces what the
 * fixture built. Results are read back through the cells, the key objects, the file on disk and
 * the recorded alerts.
 */
#include "shell/controls/key_manager.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "key_test_support.h"
#include "shell/controls/default_key_table.h"
#include "shell/controls/key_state.h"

namespace {

using key_test::KeyFolderTest;

// One key object of a key file, in the text form the program writes.
std::string keyObject(const char* type, const char* id, const char* name, int code, int modifiers, int button = -1,
    const std::string& extra = "")
{
    // Each tag stands on its own line with its value on the next. The text after the tag on this
    // line is a remark of the kind the program writes too, so the reader has to accept tags with
    // and without one.
    std::string text = std::string("\t<") + type + "> ---- key definition ----\r\n";
    text += "\t<bgno>\r\n";
    text += std::string("\t\t<kyid>\r\n\t\t") + id + "\r\n";
    text += std::string("\t\t<name>\r\n\t\t") + name + "\r\n";
    text += "\t\t<code>\r\n\t\t" + std::to_string(code) + "\r\n";
    text += "\t\t<modi>\r\n\t\t" + std::to_string(modifiers) + "\r\n";
    text += "\t\t<btni>\r\n\t\t" + std::to_string(button) + "\r\n";
    text += "\t\t<user>\r\n\t\t1\r\n\t\t<enab>\r\n\t\t1\r\n";
    // Extra fields must come before the closing tag to belong to this key; the sequence tests pass
    // their code list here.
    text += extra;
    text += "\t<endo>\r\n";
    return text;
}

// Wraps finished key objects in one set. The set needs a closing tag of its own, separate from
// those of its keys, and the "truncated" case below relies on this nesting being checked.
std::string keySet(const char* id, const char* name, const std::string& keys)
{
    std::string text = std::string("<kset>\r\n") + id + "\r\n<bgno>\r\n";
    text += std::string("\t<name>\r\n\t") + name + "\r\n\t<user>\r\n\t1\r\n\t<enab>\r\n\t1\r\n";
    return text + keys + "<endo>\r\n";
}

// Adds the version and the outermost begin and end tags. The sets are inserted unchanged, so a
// test can pass a set twice or put a broken key in it.
std::string keyFile(const std::string& sets)
{
    return "<bgno>\r\n<vers>\r\n275\r\n" + sets + "<endo>\r\n";
}

// Reads the current binding of a function. It dereferences the cell without a check, so the id
// must belong to the built-in table: 'none' or a sequence id such as 'sq01' has no cell.
int32_t cellOf(uint32_t id)
{
    return *bindingCell(id);
}

// Adds nothing to the shared fixture; it gives these tests their own suite name.
class KeyManagerTest : public KeyFolderTest { };

// Counts the functions per set as well as the order of the sets. The counts add up to 278, so
// adding a function to the table means changing a number here.
TEST_F(KeyManagerTest, BuiltInTableHasTheSevenSetsInOrder)
{
    struct Case {
        uint32_t id;
        const char* name;
        int count;
    };
    const Case cases[] = {
        {'menu', "Menu Keys", 33}, {'glob', "Global Keys", 52}, {'cmra', "Camera Keys", 38},
        {'plne', "Airplane Keys", 69}, {'slew', "Slew Keys", 14}, {'dbug', "Debug Keys", 34},
        {'misc', "Misc Vehicle Keys", 38},
    };
    ASSERT_EQ(gKeyManager.GetSetCount(), 7);
    for (int i = 0; i < 7; ++i) {
        const CKeySet* set = gKeyManager.GetSet(i);
        EXPECT_EQ(set->GetId(), cases[i].id);
        EXPECT_STREQ(set->GetName().getText(), cases[i].name);
        EXPECT_EQ(set->GetKeyCount(), cases[i].count) << cases[i].name;
    }
    // An index just outside 0 to 6 must give null, not a neighbouring object.
    EXPECT_EQ(gKeyManager.GetSet(7), nullptr);
    EXPECT_EQ(gKeyManager.GetSet(-1), nullptr);
}

// Every set and every function of the built-in table against the table
// written out by hand, and each function's default in its binding cell.
TEST_F(KeyManagerTest, TheWholeBuiltInTableMatchesTheWrittenOutTable)
{
    std::ifstream file(std::string(ZAV_TEST_DATA_DIR) + "/shell/default_keys.tsv");
    ASSERT_TRUE(file.is_open());
    std::string line;
    // The set index starts at -1 because the first "#set" line moves it to 0. The row index runs
    // on across the sets and is not reset.
    int set = -1;
    int row = 0;
    while (std::getline(file, line)) {
        // A remark is a hash followed by a space, so "#set" lines pass this test and are handled
        // as data below.
        if (line.empty() || line.rfind("# ", 0) == 0) continue;
        std::vector<std::string> fields;
        std::istringstream split(line);
        for (std::string field; std::getline(split, field, '\t');) fields.push_back(field);
        // A four-character code as the compiler reads 'abcd'.
        const auto tag = [](const std::string& text) {
            uint32_t code = 0;
            // Builds the code from the first character down, one byte per step, and pads short
            // text with spaces: "esc" gives the same number as 'esc '. The padding matters because
            // an editor may strip trailing spaces from the table.
            for (size_t i = 0; i < 4; ++i) code = code << 8 | static_cast<uint8_t>(i < text.size() ? text[i] : ' ');
            return code;
        };
        if (fields[0] == "#set") {
            ASSERT_EQ(fields.size(), 5u) << line;
            // The index is raised inside the assertion, so a surplus set in the file stops the
            // test before the table is read past its end.
            ASSERT_LT(++set, kDefaultKeySetCount) << line;
            const SDefaultKeySet& s = gDefaultKeySets[set];
            EXPECT_EQ(s.id, tag(fields[1])) << line;
            EXPECT_STREQ(s.name, fields[2].c_str()) << line;
            EXPECT_EQ(s.count, std::stoi(fields[3])) << line;
            // A set's first row equals the number of function rows read so far. With 33 menu
            // functions, the global set has to start at row 33.
            EXPECT_EQ(s.first, row) << line;
            EXPECT_TRUE(s.userCanModify) << line;
            continue;
        }
        ASSERT_EQ(fields.size(), 7u) << line;
        ASSERT_LT(row, kDefaultKeyCount) << line;
        const SDefaultKey& key = gDefaultKeys[row++];
        // Ties the function to the set whose "#set" line came last, so a row filed under the wrong
        // set is noticed.
        EXPECT_EQ(tag(fields[0]), gDefaultKeySets[set].id) << line;
        EXPECT_EQ(key.id, tag(fields[1])) << line;
        EXPECT_STREQ(key.name, fields[2].c_str()) << line;
        EXPECT_EQ(key.code, std::stoi(fields[3])) << line;
        EXPECT_EQ(key.modifiers, std::stoi(fields[4])) << line;
        EXPECT_EQ(key.group, std::stoi(fields[5])) << line;
        // A dash means that the written table makes no statement about this flag, so nothing is
        // compared.
        if (fields[6] != "-") {
            EXPECT_EQ(key.userDefinable, fields[6] == "yes") << line;
        }
        // The cell holds the key code together with the modifiers and the group, which the table
        // keeps in separate columns. For 'timb' that is code 20 with Shift and group 0x30 joined.
        EXPECT_EQ(cellOf(key.id), makeBindingValue(std::stoi(fields[3]), std::stoi(fields[4]) | std::stoi(fields[5])))
            << line;
    }
    // The assertions in the loop catch surplus lines; these two catch a file that ends too early.
    EXPECT_EQ(set, kDefaultKeySetCount - 1);
    EXPECT_EQ(row, kDefaultKeyCount);
}

// Covers the combinations by hand: different groups, Shift, Meta, and two functions with code 0.
// Those two have no key but still carry their group bits. 'load' shows Meta here because the table
// has not been through a file; reading one turns it into Control.
TEST_F(KeyManagerTest, DefaultsWriteTheirCombinationIntoTheCells)
{
    struct Case {
        uint32_t id;
        int32_t value;
    };
    const Case cases[] = {
        {'paus', makeBindingValue(25, 0x30)},
        {'timb', makeBindingValue(20, 0x30 | kModShift)},
        {'cdis', makeBindingValue(32, 0x10)},
        {'load', makeBindingValue(24, 0x70 | kModMeta)},
        {'esc ', makeBindingValue(1, 0x30)},
        {'aifr', makeBindingValue(23, 0x30 | kModShift)},
        {'sfwd', makeBindingValue(72, 0x20)},
        {'ckpd', makeBindingValue(0, 0x10)},
        {'kill', makeBindingValue(0, 0x30)},
    };
    for (const Case& c : cases) EXPECT_EQ(cellOf(c.id), c.value) << STag(c.id).getText();
    // The cells follow the table's rows.
    EXPECT_EQ(bindingCell('esc '), &gBindingCells[0]);
    // Cells are laid out in table order, so the first and the last function sit at the ends of the
    // array.
    EXPECT_EQ(bindingCell('zvrt'), &gBindingCells[kDefaultKeyCount - 1]);
    EXPECT_EQ(bindingCell('none'), nullptr);
}

// With neither a key file nor a prepared one, Load writes the built-in keys and then reads its own
// output. The conversions done on reading therefore apply to the defaults as well, and the cells
// differ from those BuildDefaults left.
TEST_F(KeyManagerTest, MissingFileWritesAndReadsTheBuiltInDefaults)
{
    gKeyManager.Load(kKeyFileName);
    const std::string written = mFolder.read("system/default.key");
    ASSERT_FALSE(written.empty());
    EXPECT_EQ(written.rfind("<bgno>", 0), 0u);
    EXPECT_NE(written.find("\t<vers> ---- configuration version ----\r\n\t275\r\n"), std::string::npos);
    EXPECT_NE(written.find("\t<kset> ---- key set ----\r\n\tmenu\r\n"), std::string::npos);
    EXPECT_NE(written.find("\t\t\t<kyid> ---- key ID ----\r\n\t\t\tpaus\r\n"), std::string::npos);
    // The fixture set an empty comment, and an empty comment is left out of the file altogether.
    EXPECT_EQ(written.find("<comm>"), std::string::npos);
    // Read back, Meta of the menu keys becomes Control and Quit is Alt+F4.
    EXPECT_EQ(cellOf('save'), makeBindingValue(31, 0x70 | kModControl));
    const CKey* quit = gKeyManager.FindKeyById('quit');
    ASSERT_NE(quit, nullptr);
    EXPECT_EQ(quit->GetCode(), 62);
    // Compared with the whole modifier value: the converted Quit carries Alt and no group bits,
    // unlike its neighbours in the menu set.
    EXPECT_EQ(quit->GetModifiers(), kModAlt);
    EXPECT_STREQ(quit->GetName().getText(), "Exit");
    EXPECT_EQ(gKeyManager.GetSetCount(), 7);
    // A missing file is a normal first start, so no message box appears.
    EXPECT_TRUE(alerts().empty());
    EXPECT_STREQ(gKeyManager.GetFileName().getText(), kKeyFileName);
}

// When the key file is missing but UI/default.win exists, that file is taken instead of the
// built-in table. Its single key uses code 19 rather than the default 25, which shows where the
// binding came from.
TEST_F(KeyManagerTest, PreparedFileIsCopiedByteForByte)
{
    const std::string prepared = keyFile(keySet("glob", "Global Keys", keyObject("kkey", "paus", "Pause", 19, 0x30)));
    mFolder.write("UI/default.win", prepared);
    gKeyManager.Load(kKeyFileName);
    // The functions merged in during loading are not written back, so the copy still holds one
    // key.
    EXPECT_EQ(mFolder.read("system/default.key"), prepared);
    EXPECT_EQ(cellOf('paus'), makeBindingValue(19, 0x30));
    // Merged from the table: the glob set gets every other function of its
    // own; sets the file lacks stay missing.
    EXPECT_EQ(gKeyManager.GetSetCount(), 1);
    // One function comes from the file and the other 51 from the table.
    EXPECT_EQ(gKeyManager.GetSet(0)->GetKeyCount(), 52);
    EXPECT_EQ(cellOf('camn'), makeBindingValue(46, 0x30));
}

// Reading converts menu bindings that use Meta. Quit becomes Alt-F4 under the name "Exit",
// whatever key the file gave it, and the others swap Meta for Control: 'load' keeps code 24 and
// group 0x70.
TEST_F(KeyManagerTest, OldFormatFileConvertsMetaAndQuit)
{
    const std::string keys = keyObject("kkey", "quit", "Quit", 16, 0x70 | kModMeta) +
            keyObject("kkey", "load", "Load Scenario...", 24, 0x70 | kModMeta) +
            keyObject("kkey", "save", "Save Scenario...", 31, 0x70 | kModMeta | kModControl);
    mFolder.write("system/default.key", keyFile(keySet("menu", "Menu Keys", keys)));
    gKeyManager.Load(kKeyFileName);
    const CKey* quit = gKeyManager.FindKeyById('quit');
    EXPECT_EQ(quit->GetValue(), makeBindingValue(62, kModAlt));
    EXPECT_STREQ(quit->GetName().getText(), "Exit");
    EXPECT_EQ(cellOf('quit'), makeBindingValue(62, kModAlt));
    EXPECT_EQ(cellOf('load'), makeBindingValue(24, 0x70 | kModControl));
    // Meta together with Control stays as it is.
    EXPECT_EQ(cellOf('save'), makeBindingValue(31, 0x70 | kModMeta | kModControl));
    EXPECT_TRUE(alerts().empty());
}

// A function the file lacks is added with its default key unless another function already holds
// that combination. Code 20 with 0x30 is taken by 'camn', so 'timf' gets code 0, while 'paus'
// finds code 25 free.
TEST_F(KeyManagerTest, MissingFunctionGetsItsDefaultOnlyWhenTheKeyIsFree)
{
    // The file lacks "Pause" (P) and "Time Forward" (T), and has moved
    // "Camera Next" onto T.
    const std::string keys = keyObject("kkey", "camn", "Camera Next", 20, 0x30);
    mFolder.write("system/default.key", keyFile(keySet("glob", "Global Keys", keys)));
    gKeyManager.Load(kKeyFileName);
    EXPECT_EQ(cellOf('paus'), makeBindingValue(25, 0x30));
    const CKey* forward = gKeyManager.FindKeyById('timf');
    ASSERT_NE(forward, nullptr);
    EXPECT_EQ(forward->GetCode(), 0);
    // The group bits survive even though the function has no key, so it can be rebound later
    // within its group.
    EXPECT_EQ(forward->GetModifiers(), 0x30);
    EXPECT_TRUE(forward->IsUserDefinable());
    // A function that is not user-definable gets its default regardless.
    EXPECT_EQ(gKeyManager.FindKeyById('mnux')->GetCode(), 1);
}

// Two set objects with one id end up as one set, and two keys with one id as one key. 'paus' goes
// from 19 to 21 with Shift, because the later object overwrites the earlier; the count of 52 shows
// that no duplicate was left behind.
TEST_F(KeyManagerTest, RepeatedSetsMergeAndTheLastKeyValuesWin)
{
    const std::string sets = keySet("glob", "Global Keys",
                                     keyObject("kkey", "paus", "Pause", 19, 0x30) +
                                             keyObject("kkey", "paus", "Pause", 21, 0x30 | kModShift)) +
            keySet("glob", "Global Keys", keyObject("kkey", "slew", "Slew", 22, 0x30));
    mFolder.write("system/default.key", keyFile(sets));
    gKeyManager.Load(kKeyFileName);
    ASSERT_EQ(gKeyManager.GetSetCount(), 1);
    EXPECT_EQ(cellOf('paus'), makeBindingValue(21, 0x30 | kModShift));
    EXPECT_EQ(cellOf('slew'), makeBindingValue(22, 0x30));
    EXPECT_EQ(gKeyManager.GetSet(0)->GetKeyCount(), 52);
}

// A plain key must have an id from the built-in table, or it is discarded. A sequence is kept
// under an id of its own, although it has no binding cell.
TEST_F(KeyManagerTest, UnknownKeysAreDroppedButSequencesKept)
{
    // The list begins with the number of codes, then one value per line. The first value includes
    // Shift, the second is a bare code.
    const std::string sequence = "\t\t<cseq>\r\n\t\t2\r\n\t\t" + std::to_string(makeBindingValue(30, kModShift)) +
            "\r\n\t\t31\r\n";
    const std::string keys = keyObject("kkey", "zzzz", "Nothing", 40, 0x30) +
            keyObject("kseq", "sq01", "Sequence", 0, 0x30, -1, sequence);
    mFolder.write("system/default.key", keyFile(keySet("glob", "Global Keys", keys)));
    gKeyManager.Load(kKeyFileName);
    EXPECT_EQ(gKeyManager.FindKeyById('zzzz'), nullptr);
    CKey* key = gKeyManager.FindKeyById('sq01');
    ASSERT_NE(key, nullptr);
    // The type must be checked before the cast, since static_cast would accept a plain key as
    // well.
    ASSERT_EQ(key->GetType(), 'kseq');
    auto* sequenceKey = static_cast<CKeySequence*>(key);
    EXPECT_FALSE(sequenceKey->HasCell());
    EXPECT_EQ(sequenceKey->GetCount(), 2);
    // The key code is the first value's code.
    EXPECT_EQ(sequenceKey->GetCode(), 30);
    // The first value has the group bits 0x30, which the stored sequence lacks. It still matches,
    // so groups play no part in the comparison.
    const int32_t typed[] = {makeBindingValue(30, kModShift | 0x30), 31};
    EXPECT_EQ(sequenceKey->MatchLength(2, typed), 2);
    EXPECT_TRUE(sequenceKey->Matches(2, typed));
    // One value of two is a beginning, not a match.
    EXPECT_FALSE(sequenceKey->Matches(1, typed));
    const int32_t other[] = {makeBindingValue(30, kModShift), 32};
    // Counting stops at the first difference: 30 with Shift fits, 32 does not equal 31.
    EXPECT_EQ(sequenceKey->MatchLength(2, other), 1);
    // Saved and read again, the sequence is unchanged.
    gKeyManager.Save(nullptr);
    gKeyManager.Load(nullptr);
    // Looked up again because loading rebuilds the keys, and a pointer from before may no longer
    // be valid.
    key = gKeyManager.FindKeyById('sq01');
    ASSERT_NE(key, nullptr);
    EXPECT_EQ(static_cast<CKeySequence*>(key)->GetCount(), 2);
    EXPECT_TRUE(alerts().empty());
}

// Any of these defects makes Load give up the whole file, show one alert and go back to the
// built-in keys. Several cases put a valid 'paus' with code 19 before the bad part, so finding
// code 25 afterwards shows that nothing read earlier is kept.
TEST_F(KeyManagerTest, BadFilesAreRefusedAndReset)
{
    const std::string good = keyObject("kkey", "paus", "Pause", 19, 0x30);
    std::string elevenCodes = "\t\t<cseq>\r\n\t\t11\r\n";
    for (int i = 0; i < 11; ++i) elevenCodes += "\t\t30\r\n";
    struct Case {
        const char* what;
        std::string bytes;
    };
    // The cut at 120 bytes falls inside the first key's opening line: the headers before it take
    // 92 bytes and that line takes 34. The garbage is given with its length of 18 bytes.
    const Case cases[] = {
        {"truncated", keyFile(keySet("glob", "Global Keys", good)).substr(0, 120)},
        {"no end of object", "<bgno>\r\n<vers>\r\n275\r\n"},
        {"sequence of eleven codes",
                keyFile(keySet("glob", "Global Keys", good + keyObject("kseq", "sq01", "S", 0, 0x30, -1, elevenCodes)))},
        {"negative sequence count",
                keyFile(keySet("glob", "Global Keys", keyObject("kseq", "sq01", "S", 0, 0x30, -1, "\t\t<cseq>\r\n-1\r\n")))},
        {"key code above 255", keyFile(keySet("glob", "Global Keys", good + keyObject("kkey", "slew", "Slew", 300, 0x30)))},
        {"negative key code", keyFile(keySet("glob", "Global Keys", keyObject("kkey", "slew", "Slew", -2, 0x30)))},
        {"sequence code above 255",
                keyFile(keySet("glob", "Global Keys",
                        keyObject("kseq", "sq01", "S", 0, 0x30, -1, "\t\t<cseq>\r\n1\r\n\t\t256\r\n")))},
        {"binary garbage", std::string("\x01\x02<bgno\xff\r\n<kset>\r\n", 18)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        mFolder.write("system/default.key", c.bytes);
        // All cases run in one test, so the alerts of the previous case have to go before exactly
        // one can be expected.
        platform::headlessMessageBoxes().clear();
        gKeyManager.Load(kKeyFileName);
        ASSERT_EQ(alerts().size(), 1u);
        EXPECT_EQ(alerts()[0], kCorruptKeyFileAlert);
        // Reset: the built-in keys, written back and read.
        EXPECT_EQ(gKeyManager.GetSetCount(), 7);
        EXPECT_EQ(cellOf('paus'), makeBindingValue(25, 0x30));
        EXPECT_EQ(cellOf('slew'), makeBindingValue(31, 0x30));
        EXPECT_EQ(gKeyManager.FindKeyById('sq01'), nullptr);
        // The refused file is replaced on disk, so the next start does not meet it again.
        EXPECT_NE(mFolder.read("system/default.key"), c.bytes);
    }
}

// The prepared file is held to the same checks as a key file. This one opens objects without
// closing them, so the built-in table takes over.
TEST_F(KeyManagerTest, CorruptPreparedFileFallsBackToTheBuiltInKeys)
{
    mFolder.write("UI/default.win", "<bgno>\r\n<kset>\r\n");
    gKeyManager.Load(kKeyFileName);
    EXPECT_EQ(gKeyManager.GetSetCount(), 7);
    EXPECT_EQ(cellOf('camn'), makeBindingValue(46, 0x30));
}

TEST_F(KeyManagerTest, UnwritableFolderStillLeavesTheBuiltInKeys)
{
    // Without the folder the defaults can be neither written nor read back, and the keys have to
    // come straight from the table.
    std::filesystem::remove_all(mFolder.path() / "system");
    gKeyManager.Load(kKeyFileName);
    EXPECT_EQ(gKeyManager.GetSetCount(), 7);
    EXPECT_EQ(cellOf('camn'), makeBindingValue(46, 0x30));
    EXPECT_TRUE(alerts().empty());
}

TEST_F(KeyManagerTest, SaveAndLoadKeepCommentsAndButtons)
{
    gKeyManager.SetComments("my keys");
    // Rebind takes the code, the modifiers and the button. The group is not passed and stays as it
    // was, which is why the cell checked below holds 0x30 as well as Control.
    gKeyManager.Rebind('paus', 19, kModControl, 4);
    gKeyManager.Save(kKeyFileName);
    EXPECT_NE(mFolder.read("system/default.key").find("<comm> ---- configuration comments ----\r\n\tmy keys\r\n"),
            std::string::npos);
    gKeyManager.SetComments("");
    // Wipes the comment and the cells, so the values found after loading can have come from the
    // file alone.
    std::memset(gBindingCells, 0, sizeof gBindingCells);
    gKeyManager.Load(kKeyFileName);
    EXPECT_STREQ(gKeyManager.GetComments().getText(), "my keys");
    EXPECT_EQ(cellOf('paus'), makeBindingValue(19, 0x30 | kModControl));
    // The defaults have no buttons, so the one rebound key makes up the whole list.
    ASSERT_EQ(gKeyManager.GetButtonKeys().count(), 1);
    EXPECT_EQ(gKeyManager.GetButtonKeys().first()->GetId(), 'paus');
    EXPECT_EQ(gKeyManager.FindButtonKeyByValue(makeBindingValue(19, 0x30 | kModControl)),
            gKeyManager.FindKeyById('paus'));
}

// A button number puts the key on the button list and -1 takes it off again; the cell changes with
// each call.
TEST_F(KeyManagerTest, RebindUpdatesTheCellAndTheButtonList)
{
    gKeyManager.Rebind('camn', 47, kModAlt, 2);
    EXPECT_EQ(cellOf('camn'), makeBindingValue(47, 0x30 | kModAlt));
    EXPECT_EQ(gKeyManager.GetButtonKeys().count(), 1);
    gKeyManager.Rebind('camn', 46, 0, -1);
    EXPECT_EQ(cellOf('camn'), makeBindingValue(46, 0x30));
    EXPECT_EQ(gKeyManager.GetButtonKeys().count(), 0);
    EXPECT_TRUE(gKeyManager.IsAssigned(46, 0x30));
    // The group has to agree as a whole. 0x10 shares a bit with 0x30, yet the key counts as free
    // there.
    EXPECT_FALSE(gKeyManager.IsAssigned(46, 0x10));
}

// Each case presses the listed entries of the key-state table and asks for one function. Entries
// 42 and 54 are the Shift keys, 29 is Control and 127 Meta. An unknown id such as 'none' is simply
// not down.
TEST_F(KeyManagerTest, ValuesAreDownOnlyWithExactlyTheirModifiers)
{
    struct Case {
        std::vector<int> keysDown;
        uint32_t function;
        bool down;
    };
    const Case cases[] = {
        {{25}, 'paus', true},
        {{25, 42}, 'paus', false},        // a binding without modifiers is not down under Shift
        {{20, 54}, 'timb', true},         // either Shift
        {{20, 42, 29}, 'timb', false},    // Shift and Control is not Shift
        {{47, 29}, 'hveh', true},
        {{24, 127}, 'load', true},        // Meta is the menu key's entry
        {{24}, 'load', false},
        {{}, 'paus', false},
        {{25}, 'none', false},
    };
    for (const Case& c : cases) {
        // Keys of the previous case must not stay pressed.
        std::memset(gKeyState, 0, sizeof gKeyState);
        for (int key : c.keysDown) gKeyState[key] = 1;
        EXPECT_EQ(gKeyManager.IsFunctionDown(c.function), c.down) << STag(c.function).getText();
    }
}

TEST_F(KeyManagerTest, ModifierStateAndClearing)
{
    gKeyState[29] = gKeyState[56] = gKeyState[54] = gKeyState[127] = 1;
    // Each of the four modifiers sets one bit, and together they give 15. The right Shift key,
    // entry 54, is enough for the Shift bit.
    EXPECT_EQ(gKeyManager.GetModifierState(), 15);
    EXPECT_TRUE(gKeyManager.IsShiftDown());
    std::memset(gKeyState, 0, sizeof gKeyState);
    gKeyState[25] = 1;
    gKeyManager.ClearFunction('paus');
    EXPECT_EQ(gKeyState[25], 0);
    // Codes beyond the table are never down and clear nothing.
    gKeyState[255] = 1;
    // Entry 255 is pressed on purpose: cutting 0x1FF down to its low byte would find it and
    // wrongly report the value as down.
    EXPECT_FALSE(gKeyManager.IsValueDown(0x1FF));
    gKeyManager.ClearValue(0xFFFF);
    EXPECT_TRUE(gKeyManager.IsValueDown(0xFF));
}

// The modifier names come in a fixed order, whatever bits are set, and the group bits add nothing
// to the text. Without a key code the result is empty even if all modifiers are set.
TEST_F(KeyManagerTest, KeyNamesStartWithTheModifiersInOrder)
{
    EXPECT_STREQ(gKeyManager.FormatKeyName(0).getText(), "");
    EXPECT_STREQ(gKeyManager.FormatKeyName(makeBindingValue(0, 0x3F)).getText(), "");
    const std::string both = gKeyManager.FormatKeyName(makeBindingValue(46, 0x30 | kModControl | kModShift)).getText();
    EXPECT_EQ(both.rfind("Control-Shift-", 0), 0u) << both;
    const std::string all = gKeyManager.FormatKeyName(makeBindingValue(46, 0xF)).getText();
    EXPECT_EQ(all.rfind("Meta-Alt-Control-Shift-", 0), 0u) << all;
    struct Case {
        int32_t value;
        const char* name;
    };
    // 0x148 is 256 plus 72, so "Keypad 8" and "Up" differ in bit 8 alone.
    const Case cases[] = {
        {makeBindingValue(46, 0x30 | kModControl | kModShift), "Control-Shift-C"},
        {makeBindingValue(25, 0x30), "P"},
        {makeBindingValue(72, 0x10), "Keypad 8"},      // the keypad key of the arrow's code
        {makeBindingValue(0x148, 0x10), "Up"},         // bit 8 marks the extended twin
        {makeBindingValue(42, 0), "Shift"},            // left and right alike
        {makeBindingValue(54, 0), "Shift"},
        {makeBindingValue(62, kModAlt), "Alt-F4"},
        {makeBindingValue(1, 0x30), "Escape"},
    };
    for (const Case& c : cases) EXPECT_STREQ(gKeyManager.FormatKeyName(c.value).getText(), c.name);
}

} // namespace
