// The record editor of the database builder: one table's records field by
// field, keys read from the key-state table each frame.
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "foundation/streams/byte_order.h"
#include "foundation/time/frame_time.h"
#include "scenery/database/database_editor.h"
#include "scenery/database/database_screen.h"
#include "shell/controls/key_state.h"

// Shared by all the arrow keys: the time left until a held arrow acts again, and the arrow that
// acted last. keyRepeat uses both.
SRecordEditorRepeat gRecordEditorRepeat;

namespace {

// Scan codes of the editor's keys.
constexpr int kScanEsc = 0x01;
constexpr int kScanE = 0x12;
constexpr int kScanI = 0x17;
constexpr int kScanEnter = 0x1C;
constexpr int kScanS = 0x1F;
constexpr int kScanD = 0x20;
constexpr int kScanF = 0x21;
constexpr int kScanC = 0x2E;
constexpr int kScanM = 0x32;
constexpr int kScanHome = 0x47;
constexpr int kScanUp = 0x48;
constexpr int kScanLeft = 0x4B;
constexpr int kScanRight = 0x4D;
constexpr int kScanEnd = 0x4F;
constexpr int kScanDown = 0x50;

// Half a second in 1/65536 s.
constexpr int32_t kRepeatDelay = 32768;

// Palette indices of the screen.
constexpr int kColourSelected = 1;
constexpr int kColourStatus = 2;
constexpr int kColourHeading = 3;
constexpr int kColourField = 255;

int32_t readInt(const uint8_t* bytes) { return static_cast<int32_t>(loadLE32(bytes)); }

double readDouble(const uint8_t* bytes)
{
    return loadLEDouble(bytes);
}

void writeDouble(uint8_t* bytes, double value)
{
    uint64_t bits;
    // Copies the bit pattern as it is; a cast to uint64_t would convert the number instead.
    std::memcpy(&bits, &value, sizeof bits);
    storeLE64(bytes, bits);
}

// A signed decimal integer as the C library reads one, held to 32 bits.
int32_t textToInt(const char* text)
{
    // A text that does not start with a number gives 0. Where long has 64 bits the limits below
    // are needed: "3000000000" becomes 2147483647 rather than wrapping to a negative number.
    const long value = std::strtol(text, nullptr, 10);
    if (value > INT32_MAX) return INT32_MAX;
    if (value < INT32_MIN) return INT32_MIN;
    return static_cast<int32_t>(value);
}

int hexDigit(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    // Lower-case digits are taken like upper-case ones.
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

std::string fieldText(const uint8_t* field, int32_t length)
{
    // The length is found within the field, because a text that fills its field has no terminator.
    return std::string(reinterpret_cast<const char*>(field), databaseFieldTextLength(field, static_cast<size_t>(length)));
}

}  // namespace

std::string CDatabaseEditor::FormatField(char type, int32_t offset, int32_t length) const
{
    // Negative values are ruled out before the casts to size_t, which would turn them into huge
    // ones. An empty template slot has length 0 and so shows as an empty value.
    if (offset < 0 || length <= 0 || static_cast<size_t>(offset) + static_cast<size_t>(length) > mRecord.size())
        return {};
    const uint8_t* field = mRecord.data() + offset;
    switch (type) {
    case 'I': return length == 4 ? databaseFormat("%d", readInt(field)) : std::string();
    case 'D': return length == 8 ? databaseFormat("%f", readDouble(field)) : std::string();
    case 'C': {
        const std::string text = fieldText(field, length);
        if (text.empty()) return "(empty)";
        // Single quotes mark a one-byte field, double quotes a longer text, so the two can be told
        // apart on the screen.
        if (length == 1) return databaseFormat("'%c'", text[0]);
        return "\"" + text + "\"";
    }
    default: return {};
    }
}

void CDatabaseEditor::DrawFieldList(int32_t first, int32_t selected)
{
    const int32_t line = databaseLineHeight();
    // Six lines are kept back for the headings and the status line. With 480 pixels and a line of
    // 12, rows is (480 - 72) / 12 = 34.
    const int32_t rows = (databaseScreenHeight() - 6 * line) / line;
    // The list scrolls only as far as it must to keep the selected field in view, at the bottom.
    // With 34 rows, field 40 gives first = 6 and last = 40; last is inclusive, so 35 fields are
    // drawn.
    first = selected >= rows ? selected - rows : 0;
    int32_t last = first + rows;
    if (last > mTemplate.count - 1) last = mTemplate.count - 1;
    const int32_t valueX = databaseScreenWidth() / 2 + 70;
    for (int32_t i = first; i <= last; ++i) {
        const SDatabaseField& field = mTemplate.fields[i];
        const int32_t y = (2 + i - first) * line;
        const int colour = i == selected ? kColourSelected : kColourField;
        const char type = field.isEmpty() ? ' ' : field.type;
        databaseScreenText(5, y, databaseFormat("%02d. [%c/%03d]", i + 1, type, field.length).c_str(), colour);
        databaseScreenText(100, y, field.label, colour);
        databaseScreenText(valueX, y, FormatField(field.type, field.offset, field.length).c_str(), colour);
    }
}

void CDatabaseEditor::drawEditorScreen(int32_t selected)
{
    databaseScreenClear();
    const int32_t width = databaseScreenWidth();
    const int32_t bottom = databaseScreenHeight() - databaseLineHeight();
    if (mCurrent == 0 && !mNewRecord)
        databaseScreenTextCentered(databaseScreenHeight() / 2, "No record selected.");
    else
        DrawFieldList(0, selected);
    databaseScreenText(5, 1, "Table Field", kColourHeading);
    databaseScreenText(width / 2 + 70, 1, "Field Value", kColourHeading);
    // The size is tested first, since a table's records may be too short to hold the flag byte.
    if (mRecord.size() > kExportFlagByte && (mRecord[kExportFlagByte] & kExportFlagBit))
        databaseScreenTextRight(width - 5, 1, "*EXPORT*", kColourHeading);
    databaseScreenText(5, bottom, "[I]ns [D]el [S]ave [E]dit [C]lear [M]ark [F]ind [<-] -Rec [->] +Rec", kColourHeading);
    const std::string status = mNewRecord ? std::string("**NEW**") : databaseFormat("%d/%d", mCurrent, mHeader.count);
    databaseScreenTextRight(width - 5, bottom, status.c_str(), kColourStatus);
    databaseScreenShow();
    if (gDatabaseScreenHooks.onEditorFrame) gDatabaseScreenHooks.onEditorFrame();
}

// Takes a key press by clearing its entry in the table. Callers put their own conditions before
// the call, so a press that has no meaning at the moment is not consumed.
bool CDatabaseEditor::keyOnce(int scanCode)
{
    if (!gKeyState[scanCode]) return false;
    gKeyState[scanCode] = 0;
    return true;
}

// Lets a held arrow act at once and then about every half second. Unlike keyOnce it leaves the
// entry set, so holding the key keeps it going.
bool CDatabaseEditor::keyRepeat(int scanCode)
{
    if (!gKeyState[scanCode]) return false;
    gRecordEditorRepeat.countdown -= gFrameTime;
    // A different arrow acts without waiting. For the same one, frames of 2048 bring the countdown
    // from 32768 to 0 after 16 frames, and the 17th makes it negative and lets the key act.
    if (gRecordEditorRepeat.countdown >= 0 && gRecordEditorRepeat.lastArrow == scanCode) return false;
    gRecordEditorRepeat.countdown = kRepeatDelay;
    gRecordEditorRepeat.lastArrow = scanCode;
    return true;
}

// Runs the editor until Esc or the end of the application. Each pass draws the frame and then acts
// on the key table. Edits change only mRecord until S or M writes it to the file. While mNewRecord
// is set, the buffer holds a record that is not in the file yet, and deleting, marking and
// browsing are held off.
void CDatabaseEditor::EditRecords(const char* dataPath, const char* templatePath)
{
    if (!OpenData(dataPath, templatePath)) return;
    int32_t selected = 0;
    const int32_t lastField = mTemplate.count > 0 ? mTemplate.count - 1 : 0;
    for (;;) {
        drawEditorScreen(selected);
        // Without this the loop would go on drawing and waiting for an Esc that can no longer
        // come.
        if (databaseQuitting()) break;
        // Bound once per pass: the steps below act on the field that was drawn as selected, even
        // after one of them has moved selected.
        const SDatabaseField& field = mTemplate.fields[selected];
        if (!mNewRecord && keyOnce(kScanI)) {
            // Only the buffer is blanked. mCurrent still names the old record, which Esc reads
            // back.
            std::fill(mRecord.begin(), mRecord.end(), 0);
            mNewRecord = true;
            selected = 0;
        }
        if (!mNewRecord && keyOnce(kScanD)) DeleteCurrentRecord();
        // Both keys are taken, so that neither acts again in the next frame.
        const bool editKey = keyOnce(kScanE);
        const bool enterKey = keyOnce(kScanEnter);
        if (editKey || enterKey) {
            EditField(field.label, field.type, field.offset, field.length);
            // A new record is filled in field after field, so the selection moves on by itself. In
            // an existing record it stays.
            if (mNewRecord && selected < lastField) ++selected;
        }
        if (keyOnce(kScanC) && !field.isEmpty())
            std::memset(mRecord.data() + field.offset, 0, static_cast<size_t>(field.length));
        if (keyOnce(kScanF)) FindInField(field.label, field.type, field.offset, field.length);
        if (mCurrent > 0 && !mNewRecord && keyOnce(kScanM)) ToggleExportFlag();
        if (keyOnce(kScanS)) {
            if (mNewRecord) {
                InsertNewRecord();
                mNewRecord = false;
                ShowIndexWarning();
            } else if (mCurrent > 0) {
                // Without a current record there is nothing to write over.
                WriteCurrentRecord();
                ShowIndexWarning();
            }
        }
        if (keyRepeat(kScanUp) && selected > 0) --selected;
        if (keyRepeat(kScanDown) && selected < lastField) ++selected;
        // Worked out after the insert, delete and save steps, which can change both the new-record
        // state and the count.
        const bool browsing = !mNewRecord && mHeader.count > 0;
        // Held at the ends: Left on record 1 reads record 1 again, and from 0, no current record,
        // it goes to record 1. Edits not saved by then are lost, since the buffer is read anew.
        if (browsing && keyRepeat(kScanLeft)) ReadRecord(mCurrent > 1 ? mCurrent - 1 : 1);
        if (browsing && keyRepeat(kScanRight)) ReadRecord(mCurrent < mHeader.count ? mCurrent + 1 : mHeader.count);
        if (browsing && keyOnce(kScanHome)) ReadRecord(1);
        if (browsing && keyOnce(kScanEnd)) ReadRecord(mHeader.count);
        if (gKeyState[kScanEsc]) {
            if (!mNewRecord) break;
            // Cleared because the next pass, with mNewRecord false, would otherwise see the same
            // press and leave the editor.
            gKeyState[kScanEsc] = 0;
            mNewRecord = false;
            if (mCurrent > 0) ReadRecord(mCurrent);
        }
    }
    CloseData();
    // The editor reads the key-state table, not the queue, so keys pressed meanwhile may still be
    // queued and would answer the caller's next prompt.
    databaseEmptyKeys();
}

// Closes the gap by moving all later records down one place. Record numbers count from 1 and file
// places from 0, so mCurrent as a place is the record after the deleted one. With 10 records and
// mCurrent 4, the six records 5 to 10 move to places 3 to 8.
void CDatabaseEditor::DeleteCurrentRecord()
{
    if (!mDataFile || mCurrent < 1 || mCurrent > mHeader.count) return;
    const size_t size = static_cast<size_t>(mHeader.recordSize);
    const int32_t after = mHeader.count - mCurrent;
    std::vector<uint8_t> tail(static_cast<size_t>(after) * size);
    std::fseek(mDataFile, static_cast<long>(databaseRecordOffset(mCurrent, mHeader.recordSize)), SEEK_SET);
    // The whole tail is in memory before anything is written, so a failed read leaves the file as
    // it was.
    if (!tail.empty() && std::fread(tail.data(), 1, tail.size(), mDataFile) != tail.size()) return;
    // The seek sets the target and is also what the C library requires between reading and writing
    // on one stream.
    std::fseek(mDataFile, static_cast<long>(databaseRecordOffset(mCurrent - 1, mHeader.recordSize)), SEEK_SET);
    if (!tail.empty() && std::fwrite(tail.data(), 1, tail.size(), mDataFile) != tail.size()) return;
    // The count drops only once the tail has been moved. The file is not shortened here; the bytes
    // of the former last place lie beyond the count.
    --mHeader.count;
    mHeader.changeTime = databaseTimeNow();
    writeHeader();
    // The deleted record must not stay in the buffer: S would write it over
    // its successor, or past the count after the last record.
    const int32_t current = mCurrent < mHeader.count ? mCurrent : mHeader.count;
    // Stays 0 when the table has become empty, which keeps S and M from writing a record that no
    // longer exists.
    mCurrent = 0;
    if (current > 0) ReadRecord(current);
    else std::fill(mRecord.begin(), mRecord.end(), 0);
}

// Inserts the buffer at its sorted place by the master field, which the binary search relies on
// for later inserts too. A record whose key is already in the table is not inserted.
void CDatabaseEditor::InsertNewRecord()
{
    const SDatabaseField* master = mTemplate.master();
    if (!mDataFile || !master) return;
    // In the state table a tie on the first field goes to the second.
    const SDatabaseField* tie = mHeader.id == STag('stat') && mTemplate.count > 1 && !mTemplate.fields[1].isEmpty()
                                        ? &mTemplate.fields[1]
                                        : nullptr;
    const size_t size = static_cast<size_t>(mHeader.recordSize);
    std::vector<uint8_t> probe(size);
    auto compare = [&](const uint8_t* record) {
        // The new record is the left side, so a negative result means that it belongs before the
        // probed one.
        int c = compareDatabaseKeys(mRecord.data() + master->offset, record + master->offset,
                                    static_cast<size_t>(master->length));
        if (c == 0 && tie)
            c = compareDatabaseKeys(mRecord.data() + tie->offset, record + tie->offset, static_cast<size_t>(tie->length));
        return c;
    };
    // Places count from 0 and hi is inclusive; an empty table gives hi = -1 and place 0. For keys
    // A, C, E and a new D, the search probes C (lo = 2), then E (hi = 1), and ends with place 2.
    int32_t lo = 0, hi = mHeader.count - 1;
    while (lo <= hi) {
        const int32_t mid = lo + (hi - lo) / 2;
        if (!readRecordAt(mid, probe.data())) return;
        const int c = compare(probe.data());
        if (c == 0) return;
        if (c < 0) hi = mid - 1;
        else lo = mid + 1;
    }
    const int32_t place = lo;
    // Empty when the new record goes last, which then is a plain append without any moving.
    std::vector<uint8_t> tail(static_cast<size_t>(mHeader.count - place) * size);
    std::fseek(mDataFile, static_cast<long>(databaseRecordOffset(place, mHeader.recordSize)), SEEK_SET);
    // The tail must be read before the next write, which lands on its first record.
    if (!tail.empty() && std::fread(tail.data(), 1, tail.size(), mDataFile) != tail.size()) return;
    if (!writeRecordAt(place, mRecord.data())) return;
    std::fseek(mDataFile, static_cast<long>(databaseRecordOffset(place + 1, mHeader.recordSize)), SEEK_SET);
    if (!tail.empty() && std::fwrite(tail.data(), 1, tail.size(), mDataFile) != tail.size()) return;
    // Raised only after both writes have succeeded. mCurrent is then place + 1, because record
    // numbers count from 1.
    ++mHeader.count;
    mCurrent = place + 1;
    mHeader.changeTime = databaseTimeNow();
    writeHeader();
}

void CDatabaseEditor::ToggleExportFlag()
{
    if (mCurrent < 1 || mCurrent > mHeader.count) return;
    // Flips the bit, so a second M takes the mark off again. The record goes to the file at once,
    // without S.
    mRecord[kExportFlagByte] ^= kExportFlagBit;
    WriteCurrentRecord();
}

// Asks for a new value on a screen of its own and puts it into the buffer; the file is not
// touched. The field's type decides how the text is read.
void CDatabaseEditor::EditField(const char* label, char type, int32_t offset, int32_t length)
{
    if (offset < 0 || length <= 0 || static_cast<size_t>(offset) + static_cast<size_t>(length) > mRecord.size()) return;
    uint8_t* field = mRecord.data() + offset;
    const int32_t line = databaseLineHeight();
    databaseScreenClear();
    // The E or Enter that led here may still be in the queue and would be taken as the first
    // input.
    databaseEmptyKeys();
    databaseScreenText(0, 0, label);
    std::string current;
    // One byte is left for the terminator: a text field of 8 bytes takes 7 characters.
    int inputLength = length - 1;
    switch (type) {
    case 'I':
        current = databaseFormat("Current value: %d", readInt(field));
        inputLength = 10;
        break;
    case 'D':
        current = databaseFormat("Current value: %f", readDouble(field));
        inputLength = 16;
        break;
    case 'C':
        if (length == 1) {
            const char text[2] = {static_cast<char>(field[0]), 0};
            current = databaseFormat("Current value: %s (0x%X)", text, std::atoi(text));
            // Enough for a byte in hex, such as "0x41".
            inputLength = 4;
        } else {
            current = "Current value: " + fieldText(field, length);
        }
        break;
    default: return;
    }
    databaseScreenText(0, 2 * line, current.c_str());
    int key = 0;
    const std::string value = databasePromptAt("    New value: ", inputLength, 0, 3 * line, &key);
    // Must come before the field is cleared: after Esc, or 0 when the application is quitting, the
    // old value stays.
    if (key == kDatabaseKeyEscape || key == 0) return;
    // Clears what a shorter text would leave behind: "AB" over "WXYZ" becomes "AB" and two zero
    // bytes. An empty answer therefore empties a text field.
    std::memset(field, 0, static_cast<size_t>(length));
    switch (type) {
    case 'I': storeLE32(field, static_cast<uint32_t>(textToInt(value.c_str()))); break;
    case 'D': writeDouble(field, std::strtod(value.c_str(), nullptr)); break;
    default:
        // "0x41" gives 4 * 16 + 1 = 65. At most two digits are read, and the first character that
        // is no hex digit ends them, so "0x4G" gives 4. A bare "0x" is treated as plain text.
        if (length == 1 && value.size() > 2 && value.compare(0, 2, "0x") == 0) {
            int byte = 0;
            for (size_t i = 2; i < value.size() && i < 4; ++i) {
                const int digit = hexDigit(value[i]);
                if (digit < 0) break;
                byte = byte * 16 + digit;
            }
            field[0] = static_cast<uint8_t>(byte);
        } else {
            std::memcpy(field, value.data(), value.size() < static_cast<size_t>(length) ? value.size() : static_cast<size_t>(length));
        }
        break;
    }
}

// Searches from the record after the current one, round the end of the table and back to it. On a
// match it returns 1 and leaves the found record in the buffer as the current one; otherwise it
// returns 0 after a message.
int CDatabaseEditor::FindInField(const char* label, char type, int32_t offset, int32_t length)
{
    if (offset < 0 || length <= 0 || static_cast<size_t>(offset) + static_cast<size_t>(length) > mRecord.size()) return 0;
    const int32_t line = databaseLineHeight();
    databaseScreenClear();
    databaseEmptyKeys();
    databaseScreenText(0, 0, label);
    int key = 0;
    std::string text = databasePromptAt("Search value: ", 64, 0, 2 * line, &key);
    // Only the search text is raised to upper case, not the record's bytes, so lower-case text in
    // a record is not found.
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    const int32_t number = type == 'D' ? static_cast<int32_t>(std::atof(text.c_str())) : textToInt(text.c_str());
    const int32_t count = mHeader.count;

    if (key != kDatabaseKeyEscape && key != 0) {
        int32_t record = mCurrent;
        for (int32_t i = 0; i < count; ++i) {
            // The progress screen is drawn at the first record and then at every hundredth, since
            // showing a frame for each one would slow the search.
            if (i % 100 == 0) {
                databaseScreenClear();
                databaseScreenText(0, 0, databaseFormat("Searching record %d of %d for %s...", i + 1, count, text.c_str()).c_str());
                databaseScreenShow();
            }
            // With 5 records and record 3 current, the order is 4, 5, 1, 2, 3. With no current
            // record, 0, it starts at 1.
            record = record >= count ? 1 : record + 1;
            ReadRecord(record);
            const uint8_t* field = mRecord.data() + offset;
            bool match = false;
            switch (type) {
            // A search text longer than the field never matches.
            case 'C':
                // Compares only as many bytes as were typed, so "KS" finds "KSEA". The size test
                // comes first and keeps memcmp inside the field.
                match = text.size() <= static_cast<size_t>(length) && std::memcmp(field, text.data(), text.size()) == 0;
                break;
            case 'I': match = length == 4 && readInt(field) == number; break;
            case 'D': match = length == 8 && readDouble(field) == static_cast<double>(number); break;
            default: break;
            }
            if (match) return 1;
        }
    }
    databaseScreenClear();
    databaseScreenText(0, 0, databaseFormat("Searching record %d of %d for %s...", count, count, text.c_str()).c_str());
    databaseScreenText(0, 5 * line, "No matching records found.");
    databaseScreenText(0, 7 * line, "Press any key...");
    databaseScreenShow();
    databaseWaitKey();
    return 0;
}

void CDatabaseEditor::ShowIndexWarning()
{
    static const struct {
        int row;
        const char* text;
    } kLines[] = {
        {0, "A database record has been modified or added."},
        {2, "If you modified any record fields used in the creation of"},
        {3, "lookup index files (*.DBI), you MUST recreate the index"},
        {4, "files before attempting to use the data in Zav!"},
        {6, "Failure to recreate indexes can result in incorrect or"},
        {7, "airports, runways, or frequencies.  Use the utility"},
        {8, "functions from the Database Editor menu to automate"},
        {9, "the recreation of these indexes."},
        {11, "Press any key..."},
    };
    databaseScreenClear();
    for (const auto& entry : kLines) databaseScreenRow(entry.row, entry.text);
    databaseScreenShow();
    // Drops keys still queued from the editor, such as the S that brought this up; otherwise one
    // of them would dismiss the warning unread.
    databaseEmptyKeys();
    databaseWaitKey();
    // Also drops anything typed after the dismissing key, so that it does not run into a later
    // prompt.
    databaseEmptyKeys();
}
