// The record editor on scripted frames: keys held in the key-state table,
// a fake frame time, typed answers to its prompts.
#include "scenery/database/database_editor.h"

#include "database_console_script.h"
#include "database_fixture.h"
#include "render/draw2d/console_font.h"

#include <gtest/gtest.h>

using namespace database_test;

namespace {

// Plays scripted sessions against CDatabaseEditor and checks what was drawn and what reached the
// files. A test fills an in-memory table with add(), lists its steps in order (frames with held
// keys, typed answers, callbacks that look at the state in between) and calls run(), which writes
// the table to disk and opens the editor on it. Afterwards script.texts holds the drawn text,
// keys() rereads the table through a fresh CDatabase, and some tests look at raw bytes of the data
// file. The editor runs until Esc, so the scripts given to run() end with an Esc frame.
constexpr int kEsc = 0x01, kE = 0x12, kI = 0x17, kS = 0x1F, kD = 0x20, kF = 0x21, kC = 0x2E, kM = 0x32;
constexpr int kUp = 0x48, kLeft = 0x4B, kRight = 0x4D, kDown = 0x50, kHome = 0x47, kEnd = 0x4F;

// Fields are given as name, offset, size, type and label. They lie end to end from offset 4 up to
// the record size of 43 (35 + 8), so a read past one field lands in the next. The tests use the
// offsets directly: byte 30 is the flag, and the name fills bytes 10 to 29.
STable widgetTable()
{
    return {"WIDGET", "wdgt",
            {{"wkey", 4, 6, 'C', "Widget Key"},
             {"wnam", 10, 20, 'C', "Widget Name"},
             {"wflg", 30, 1, 'C', "Flag"},
             {"wval", 31, 4, 'I', "Value"},
             {"wdbl", 35, 8, 'D', "Size"}},
            43, {}};
}

// Members are built in order: the folder exists before it becomes the current one, and the
// editor's relative DATABASE paths resolve inside it.
class RecordEditorTest : public ::testing::Test {
protected:
    test_support::TempFolder folder;
    test_support::CurrentFolder current{folder.path()};
    CConsoleScript script;
    CDatabaseEditor editor;
    STable table = widgetTable();

    // The repeat state is global, so time counted for a held key in one test would otherwise carry
    // over into the next.
    void SetUp() override { gRecordEditorRepeat = SRecordEditorRepeat(); }

    // Changes only the table in memory; run() writes it out, so records must be added before that
    // call.
    void add(const char* key, const char* name)
    {
        auto& r = table.add();
        table.setText(r, "wkey", key);
        table.setText(r, "wnam", name);
    }
    void run()
    {
        table.write(folder);
        editor.EditRecords("DATABASE\\WIDGET.DBD", "DATABASE\\WIDGET.DBT");
        // Fails when steps are left over, for example when the editor closed early or a prompt
        // never asked for its answer.
        EXPECT_TRUE(script.finished());
    }
    std::vector<std::string> keys()
    {
        CDatabase db;
        db.Open("widget");
        std::vector<std::string> out;
        // First() is not called on an empty table; the result is then an empty list.
        if (db.header().count == 0) return out;
        for (db.First();;) {
            // The key starts at byte 4 and is read up to its zero byte, so test keys must stay
            // under six characters or the name field would be read along with them.
            out.emplace_back(reinterpret_cast<const char*>(db.recordBuffer() + 4));
            if (!db.Next()) break;
        }
        return out;
    }
    // The record editor's status text at the bottom right, as last drawn.
    std::string status()
    {
        // Searches backwards because the script keeps the texts of earlier frames too; colour 2
        // marks the status line. Gives an empty string when none was drawn.
        for (auto it = script.texts.rbegin(); it != script.texts.rend(); ++it)
            if (it->colour == 2) return it->text;
        return {};
    }
};

TEST_F(RecordEditorTest, EmptyTableThenInsertTheFirstRecord)
{
    std::vector<std::string> seen;
    script.steps = {SFrame{},
                    std::function<void()>([&] { seen.push_back(status()); }),
                    SFrame{{kI}},
                    SFrame{{kE}},
                    std::string("FIRST\r"),
                    SFrame{{kS}},
                    std::string(" "),
                    SFrame{},
                    std::function<void()>([&] { seen.push_back(status()); }),
                    SFrame{{kEsc}}};
    run();
    EXPECT_TRUE(script.saw("No record selected."));
    const SText* empty = script.find("No record selected.");
    EXPECT_EQ(empty->y, 240);
    EXPECT_EQ(seen, (std::vector<std::string>{"0/0", "1/1"}));
    EXPECT_TRUE(script.saw("**NEW**"));
    EXPECT_TRUE(script.saw("A database record has been modified or added."));
    EXPECT_EQ(script.find("Press any key...")->y, 11 * databaseLineHeight());
    EXPECT_EQ(keys(), std::vector<std::string>{"FIRST"});

    const SText* heading = script.find("Table Field");
    EXPECT_EQ(heading->x, 5);
    EXPECT_EQ(heading->y, 1);
    EXPECT_EQ(heading->colour, 3);
    EXPECT_EQ(script.find("Field Value")->x, 320 + 70);
    const SText* commands = script.find("[I]ns [D]el [S]ave [E]dit [C]lear [M]ark [F]ind [<-] -Rec [->] +Rec");
    EXPECT_EQ(commands->y, 480 - databaseLineHeight());
    EXPECT_TRUE(script.saw("    New value: "));
}

TEST_F(RecordEditorTest, FieldListShowsNumbersTypesLabelsAndValues)
{
    add("ALPHA", "FIRST ONE");
    auto& r = table.records.back();
    // Set after add(), through a reference to the last record, because add() fills only the key
    // and the name.
    table.setInt(r, "wval", -7);
    table.setDouble(r, "wdbl", 2.5);
    r[30] = 'Q';
    script.steps = {SFrame{}, SFrame{{kEsc}}};
    run();
    const int32_t line = databaseLineHeight();
    struct Case {
        const char* text;
        int32_t x, y;
    } cases[] = {
        {"01. [C/006]", 5, 2 * line},      {"Widget Key", 100, 2 * line}, {"\"ALPHA\"", 390, 2 * line},
        {"\"FIRST ONE\"", 390, 3 * line},  {"'Q'", 390, 4 * line},        {"-7", 390, 5 * line},
        {"05. [D/008]", 5, 6 * line},      {"2.500000", 390, 6 * line},
    };
    for (const Case& c : cases) {
        const SText* text = script.find(c.text);
        ASSERT_NE(text, nullptr) << c.text;
        EXPECT_EQ(text->x, c.x) << c.text;
        EXPECT_EQ(text->y, c.y) << c.text;
    }
    EXPECT_EQ(script.find("01. [C/006]")->colour, 1);  // selected
    EXPECT_EQ(script.find("02. [C/020]")->colour, 255);
    EXPECT_EQ(status(), "1/1");
}

TEST_F(RecordEditorTest, FormatFieldTexts)
{
    add("ALPHA", "");
    table.write(folder);
    // Opens the data directly instead of through run(), since FormatField needs a current record
    // but no key script.
    ASSERT_TRUE(editor.OpenData("DATABASE\\WIDGET.DBD", "DATABASE\\WIDGET.DBT"));
    EXPECT_EQ(editor.FormatField('C', 10, 20), "(empty)");
    EXPECT_EQ(editor.FormatField('C', 4, 6), "\"ALPHA\"");
    EXPECT_EQ(editor.FormatField('I', 31, 4), "0");
    EXPECT_EQ(editor.FormatField('D', 35, 8), "0.000000");
    EXPECT_EQ(editor.FormatField('X', 4, 6), "");
    // 40 + 8 = 48 lies beyond the 43-byte record, so the text is empty instead of holding bytes
    // from behind the buffer.
    EXPECT_EQ(editor.FormatField('C', 40, 8), "");  // past the record
}

TEST_F(RecordEditorTest, OneCharacterFieldTakesHexOrALetter)
{
    // The cases run one after another on the same record, so their order matters: the last one
    // cancels with Esc and must keep the 0xFF set just before it. "0xg" has no hex digit after the
    // prefix and gives 0.
    add("ALPHA", "A");
    struct Case {
        const char* typed;
        uint8_t byte;
    } cases[] = {{"0x41\r", 0x41}, {"0xA\r", 10}, {"B\r", 'B'}, {"0xg\r", 0}, {"0xff\r", 0xFF}, {"\x1b", 0xFF}};
    std::vector<int> got;
    // The flag is the third field: down, and down again once the repeat allows.
    script.steps = {SFrame{{kDown}}, SFrame{{kDown}, 40000}};
    for (const Case& c : cases) {
        script.steps.push_back(SFrame{{kE}});
        script.steps.push_back(std::string(c.typed));
        // Reads the editor's own record buffer, before S has written anything to the file.
        script.steps.push_back(std::function<void()>([&] { got.push_back(editor.recordBuffer()[30]); }));
    }
    script.steps.push_back(SFrame{{kS}});
    script.steps.push_back(std::string(" "));
    script.steps.push_back(SFrame{{kEsc}});
    run();
    std::vector<int> expected;
    for (const Case& c : cases) expected.push_back(c.byte);
    EXPECT_EQ(got, expected);
    // The first record starts at byte 56 of the file, so its flag is byte 86. The cast is needed
    // because a signed char would compare 0xFF as -1.
    EXPECT_EQ(static_cast<uint8_t>(folder.read("database/WIDGET.DBD")[56 + 30]), 0xFF);
    EXPECT_TRUE(script.saw("Current value: \xff (0x0)"));
}

TEST_F(RecordEditorTest, HoldingDownRepeatsEveryHalfSecond)
{
    add("ALPHA", "A");
    std::vector<int> selected;
    auto record = [&] {
        // Finds the latest highlighted field row: colour 1 and a dot after two digits, as in "02.
        // [C/020]". atoi stops at the dot and gives 2.
        for (auto it = script.texts.rbegin(); it != script.texts.rend(); ++it)
            if (it->colour == 1 && it->text.size() > 3 && it->text[2] == '.') {
                selected.push_back(std::atoi(it->text.c_str()));
                return;
            }
    };
    // Down held for frames of 1/8 s: one move at once, the next after half a second.
    script.steps.push_back(SFrame{{kDown}, 8192});
    for (int i = 0; i < 9; ++i) {
        script.steps.push_back(SFrame{{kDown}, 8192});
        script.steps.push_back(std::function<void()>(record));
    }
    script.steps.push_back(SFrame{{kEsc}});
    run();
    // The screen of frame n shows the selection after frame n - 1's keys.
    EXPECT_EQ(selected, (std::vector<int>{2, 2, 2, 2, 3, 3, 3, 3, 3}));
}

TEST_F(RecordEditorTest, MovesBetweenRecordsAndMarksForExport)
{
    for (const char* key : {"A", "B", "C", "D"}) add(key, key);
    std::vector<std::string> seen;
    auto look = [&] { seen.push_back(status()); };
    // The second Right follows too soon to repeat, so both frames together make one move, to 2/4.
    // Left on the first record stays at 1/4.
    script.steps = {SFrame{{kRight}}, SFrame{{kRight}}, look, SFrame{{kEnd}}, look, SFrame{{kLeft}},
                    look,             SFrame{{kHome}},  look, SFrame{{kLeft}}, look, SFrame{{kM}},
                    SFrame{},         SFrame{{kEsc}}};
    run();
    EXPECT_EQ(seen, (std::vector<std::string>{"2/4", "4/4", "3/4", "1/4", "1/4"}));
    EXPECT_TRUE(script.saw("*EXPORT*"));
    EXPECT_EQ(script.find("*EXPORT*")->x + getEngineTextWidth("*EXPORT*"), 635);
    // Byte 2 of the first record holds the export mark. It reaches the file although the script
    // never presses S.
    EXPECT_EQ(folder.read("database/WIDGET.DBD")[56 + 2], 1);
}

TEST_F(RecordEditorTest, DuplicateKeyIsDroppedWithTheWarning)
{
    add("ALPHA", "A");
    // The new record gets a key that is already in the table. S must then show the warning, which
    // the space dismisses, and leave the single old ALPHA.
    script.steps = {SFrame{{kI}}, SFrame{{kE}}, std::string("ALPHA\r"), SFrame{{kS}}, std::string(" "),
                    SFrame{{kEsc}}};
    run();
    EXPECT_TRUE(script.saw("the recreation of these indexes."));
    EXPECT_EQ(keys(), std::vector<std::string>{"ALPHA"});
}

TEST_F(RecordEditorTest, EscAbandonsTheNewRecord)
{
    for (const char* key : {"A", "B"}) add(key, key);
    std::vector<std::string> seen;
    // The first Esc only drops the new record and returns to B, selected before the insert; the
    // second one closes the editor.
    script.steps = {SFrame{{kRight}}, SFrame{{kI}}, SFrame{{kE}}, std::string("ZZZ\r"), SFrame{{kEsc}}, SFrame{},
                    std::function<void()>([&] { seen.push_back(status()); }), SFrame{{kEsc}}};
    run();
    EXPECT_EQ(seen, std::vector<std::string>{"2/2"});
    EXPECT_TRUE(script.saw("\"B\""));
    EXPECT_EQ(keys(), (std::vector<std::string>{"A", "B"}));
}

TEST_F(RecordEditorTest, FindMatchesUpperCasePrefixes)
{
    add("K1", "newton");
    add("K2", "NEWARK");
    add("K3", "OTHER");
    // A name that fills its field, followed by the flag byte 'U'.
    add("K4", "ABCDEFGHIJKLMNOPQRST");
    table.records.back()[30] = 'U';
    std::vector<std::string> seen;
    auto look = [&] { seen.push_back(status()); };
    // Down selects the name field, which is the one searched. The typed text is raised to upper
    // case but the stored names are not: "new" becomes NEW, passes over "newton" and stops at
    // NEWARK, record 2. The second search has 21 characters and would match record 4 only if the
    // comparison ran past the 20-byte name into the flag 'U'. A failed or cancelled search leaves
    // record 2 selected.
    script.steps = {SFrame{{kDown}}, SFrame{{kF}}, std::string("new\r"), SFrame{}, look,
                    SFrame{{kF}},    std::string("abcdefghijklmnopqrstu\r"), std::string(" "), SFrame{}, look,
                    SFrame{{kF}},    std::string("\x1b"), std::string(" "), SFrame{}, look,
                    SFrame{{kEsc}}};
    run();
    EXPECT_EQ(seen, (std::vector<std::string>{"2/4", "2/4", "2/4"}));
    const SText* none = script.find("No matching records found.");
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(none->y, 5 * databaseLineHeight());
    EXPECT_EQ(script.find("Press any key...")->y, 7 * databaseLineHeight());
    EXPECT_TRUE(script.saw("Searching record 4 of 4 for ABCDEFGHIJKLMNOPQRSTU..."));
    EXPECT_TRUE(script.saw("Searching record 1 of 4 for NEW..."));
    EXPECT_EQ(script.find("Search value: ")->y, 2 * databaseLineHeight());
}

TEST_F(RecordEditorTest, DeleteThenSaveWritesNoStaleRecord)
{
    for (const char* key : {"A", "B", "C"}) add(key, key);
    std::vector<std::string> seen;
    auto look = [&] { seen.push_back(status()); };
    // Saving straight after a delete is the point here: if the buffer still held the deleted
    // record, S could bring it back. Deleting the last record, C, selects B (2/2); deleting A then
    // leaves B alone (1/1).
    script.steps = {SFrame{{kEnd}}, SFrame{{kD}}, look, SFrame{{kS}}, std::string(" "), SFrame{{kHome}},
                    SFrame{{kD}},   look,         SFrame{{kS}},        std::string(" "), SFrame{{kEsc}}};
    run();
    EXPECT_EQ(seen, (std::vector<std::string>{"2/2", "1/1"}));
    EXPECT_EQ(keys(), std::vector<std::string>{"B"});
    const std::string data = folder.read("database/WIDGET.DBD");
    // The header keeps the record count as a little-endian 32-bit number at byte 16; it must agree
    // with the one key found.
    EXPECT_EQ(loadLE32(reinterpret_cast<const uint8_t*>(data.data()) + 16), 1u);
}

}  // namespace
