/*
 * Runs a keyboard menu that creates, edits, sorts, exports, imports and indexes the navigation
 * tables on disk. Each menu key goes through a dispatcher that prompts for the paths and field IDs
 * it needs and then calls one operation. Operations on a table's records share one open data file:
 * opening it fills the header, template, record buffer and table name, and closing it drops the
 * file and the buffer but keeps the rest. Record numbers held as the current record count from 1,
 * while the low-level reads and writes count from 0. Import instead closes that file and writes
 * through CDatabase.
 */
#include "scenery/database/database_editor.h"

#include <cctype>
#include <cstring>

#include "foundation/streams/byte_order.h"
#include "foundation/archives/keg_builder.h"
#include "foundation/archives/keg_file.h"
#include "foundation/archives/keg_support.h"
#include "foundation/text/string_list.h"
#include "foundation/archives/system_archives.h"
#include "foundation/errors/vrk_exception.h"
#include "foundation/text/vrk_str.h"
#include "platform/path.h"
#include "platform/replace_file.h"
#include "scenery/database/database_screen.h"

// Null until something sets it; BuildRouterArchive calls it before looking for table files, so
// tables made by the hook are found in the same run.
void (*gBuildRouteGraphTablesHook)() = nullptr;

namespace {

// Templates are a few kilobytes; anything far larger is not one.
constexpr long kDatabaseEditorMaxTemplateBytes = 1 << 20;

// The answer to a path prompt: `extension` appended when it has no dot,
// "DATABASE\" put in front when it has no backslash.
std::string completePath(std::string text, const char* extension)
{
    // With ".DBD", "airport" becomes "DATABASE\airport.DBD" and "nav\airport" becomes
    // "nav\airport.DBD". An extension already typed is kept, unlike in databasePathWithExtension,
    // which replaces it.
    if (text.find('.') == std::string::npos) text += extension;
    if (text.find('\\') == std::string::npos) text = "DATABASE\\" + text;
    return text;
}

// A text shorter than four characters is filled up with zero bytes and a longer one is cut, so
// "ab" gives 'a', 'b', 0, 0. The array has no terminator of its own.
STag fieldTag(const std::string& text)
{
    char chars[4] = {0, 0, 0, 0};
    std::memcpy(chars, text.data(), text.size() < 4 ? text.size() : 4);
    return STag::fromChars(chars);
}

// A probe only: the handle is closed at once, so the operation that follows can open the file
// itself in the mode it needs.
bool fileOpens(const std::string& path, const char* mode)
{
    FILE* file = kegOpenDisk(path.c_str(), mode);
    if (!file) return false;
    std::fclose(file);
    return true;
}

// The import's guard against export files from elsewhere: a table name that
// ends in ".DBD" and names a file in the folder "database" itself.
bool isSafeTableName(const std::string& name)
{
    // The shortest name accepted is one character and ".DBD"; the longest leaves room for the
    // terminating zero in the export header's name field. The comparison below is case-sensitive,
    // so the caller upper-cases the name first.
    if (name.size() < 5 || name.size() > kExportNameSize - 1) return false;
    if (name.compare(name.size() - 4, 4, ".DBD") != 0) return false;
    // Separators and the drive colon are refused because the caller puts "database\" in front and
    // the result must stay in that folder.
    if (name.find_first_of("\\/:") != std::string::npos) return false;
    return name.find("..") == std::string::npos;
}

// Rows left out of the numbering stay blank on the screen. The character before each full stop is
// the key that runMenuKey tests for, so a changed entry here needs the matching change there; J is
// not used.
const struct {
    int row;
    const char* text;
} kMenu[] = {
    {0, "ZAV! Database Editor"},
    {2, "---- Database Creation ----"},
    {3, "1. Create a new database"},
    {4, "2. Edit an existing database"},
    {5, "3. Create atsgraph.kgx (needed by router) from atsroute.dbd"},
    {7, "---- Index Creation ----"},
    {8, "4. Create an index from a database"},
    {9, "5. Create a dual key index from a database"},
    {10, "6. Create a lat/lon index from a database"},
    {11, "7. Create localizer index"},
    {12, "8. Create VOR index"},
    {13, "9. Create NDB index"},
    {14, "A. Create FAA/ICAO index"},
    {16, "---- Automated Utilities ----"},
    {17, "B. Create airport index files"},
    {18, "C. Create runway index files"},
    {19, "D. Create navaid index files"},
    {20, "E. Create ILS index files"},
    {21, "F. Create comm index files"},
    {22, "G. Create waypoint index files"},
    {23, "H. Create obstacle index files"},
    {24, "I. Re-Sort database by master record keys"},
    {26, "---- Import/Export Utilities ----"},
    {27, "K. Export records from database"},
    {28, "L. Import records from extract file"},
    {29, "M. Reset export flags from database"},
};

}  // namespace

// A dot counts as the start of an extension only after the last separator. With ".DBT", "nav.dbd"
// becomes "nav.DBT", while "a.b\nav" becomes "a.b\nav.DBT" because its dot belongs to the folder.
std::string databasePathWithExtension(const std::string& path, const char* extension)
{
    const size_t dot = path.rfind('.');
    const size_t slash = path.find_last_of("\\/");
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return path + extension;
    return path.substr(0, dot) + extension;
}

// Loads a whole file, taking its size from a seek to the end. A negative limit means no limit. The
// contents of bytes count only when the result is true.
bool readDatabaseDiskFile(const std::string& path, std::vector<uint8_t>& bytes, long limit)
{
    FILE* file = kegOpenDisk(path.c_str(), "rb");
    if (!file) return false;
    std::fseek(file, 0, SEEK_END);
    const long size = std::ftell(file);
    std::fseek(file, 0, SEEK_SET);
    // A negative size means that ftell failed. An empty file is a success with no bytes, and the
    // read is then skipped.
    bool good = size >= 0 && (limit < 0 || size <= limit);
    if (good) {
        bytes.resize(static_cast<size_t>(size));
        good = bytes.empty() || std::fread(bytes.data(), 1, bytes.size(), file) == bytes.size();
    }
    std::fclose(file);
    return good;
}

// Accepts a header only if the records it promises fit in the file: 10 records of 100 bytes need
// at least 56 + 1000 = 1056 bytes. Bytes beyond that are allowed. The header argument is
// overwritten even when these last checks fail.
bool readDatabaseHeader(FILE* file, SDatabaseHeader& header)
{
    uint8_t bytes[kDatabaseHeaderSize];
    std::fseek(file, 0, SEEK_END);
    const long size = std::ftell(file);
    std::fseek(file, 0, SEEK_SET);
    if (size < kDatabaseHeaderSize || std::fread(bytes, 1, sizeof bytes, file) != sizeof bytes) return false;
    header.read(bytes);
    // The sign and size checks come before the offset, which is computed in 64 bits, so a huge
    // count cannot wrap round and pass as a small one.
    return header.recordSize > 0 && header.recordSize <= kMaxDatabaseRecordSize && header.count >= 0 &&
           databaseRecordOffset(header.count, header.recordSize) <= size;
}

CDatabaseEditor::~CDatabaseEditor()
{
    CloseData();
}

// Whatever extension the path has is replaced by ".DBT". Both failures are raised as exceptions:
// OpenData turns them into a result of 0, while CreateDatabase lets them pass to its own caller.
void CDatabaseEditor::ReadTemplate(const char* path, int32_t recordSize)
{
    const std::string name = databasePathWithExtension(path ? path : "", ".DBT");
    std::vector<uint8_t> text;
    if (!readDatabaseDiskFile(name, text, kDatabaseEditorMaxTemplateBytes)) {
        VRKStr message("No template file (<<1>>) found.");
        message.substitute(name.c_str());
        raiseException(message.getText(), gMsgFileReadError, "core/database", 2899);
    }
    std::string reason;
    if (!parseDatabaseTemplate(reinterpret_cast<const char*>(text.data()), text.size(), recordSize, mTemplate,
                               &reason)) {
        VRKStr message("Bad template file (<<1>>): <<2>>.");
        message.substitute(name.c_str());
        message.substitute(reason.c_str());
        raiseException(message.getText(), gMsgFileReadError, ZAV_SOURCE_FILE, __LINE__);
    }
}

// Returns 1 with the file open for update, or 0 with nothing open. The mode "r+b" neither creates
// nor truncates, so a missing table is a failure. The header must be read before the template,
// since the template is parsed against the header's record size.
int CDatabaseEditor::OpenData(const char* dataPath, const char* templatePath)
{
    CloseData();
    mDataFile = kegOpenDisk(dataPath, "r+b");
    if (!mDataFile) return 0;
    if (!readDatabaseHeader(mDataFile, mHeader)) {
        CloseData();
        return 0;
    }
    try {
        ReadTemplate(templatePath, mHeader.recordSize);
    } catch (const VRK_BasicException&) {
        CloseData();
        return 0;
    }
    // The buffer must have its full size before ReadRecord fills it. In an empty table the current
    // record stays 0, which WriteCurrentRecord takes as nothing to write.
    mRecord.assign(static_cast<size_t>(mHeader.recordSize), 0);
    mCurrent = 0;
    if (mHeader.count > 0) ReadRecord(1);
    mNewRecord = false;
    // The name kept is the part after the last backslash, so "DATABASE\airport.dbd" gives
    // "AIRPORT.DBD". It is cut one short of the export name field to leave a zero after it.
    std::string name = dataPath;
    const size_t slash = name.find_last_of('\\');
    if (slash != std::string::npos) name = name.substr(slash + 1);
    mTableName = kegUpper(name.c_str()).substr(0, kExportNameSize - 1);
    return 1;
}

// The header, template and table name survive, and ImportRecords relies on that after closing.
// Calling it again does no harm because the pointer is cleared.
void CDatabaseEditor::CloseData()
{
    if (mDataFile) std::fclose(mDataFile);
    mDataFile = nullptr;
    mRecord.clear();
    mCurrent = 0;
}

// The index counts from 0 and out must hold a full record. Each access seeks first, which C also
// demands when an update stream changes between reading and writing. A short read gives false.
bool CDatabaseEditor::readRecordAt(int32_t index, uint8_t* out)
{
    if (!mDataFile || index < 0 || index >= mHeader.count) return false;
    std::fseek(mDataFile, static_cast<long>(databaseRecordOffset(index, mHeader.recordSize)), SEEK_SET);
    return std::fread(out, 1, static_cast<size_t>(mHeader.recordSize), mDataFile) ==
           static_cast<size_t>(mHeader.recordSize);
}

// The index is not compared with the record count, and the count is not changed here; a caller
// that adds a record must update the header itself. The flush hands the bytes to the system at
// once.
bool CDatabaseEditor::writeRecordAt(int32_t index, const uint8_t* bytes)
{
    if (!mDataFile || index < 0) return false;
    std::fseek(mDataFile, static_cast<long>(databaseRecordOffset(index, mHeader.recordSize)), SEEK_SET);
    const bool good = std::fwrite(bytes, 1, static_cast<size_t>(mHeader.recordSize), mDataFile) ==
                      static_cast<size_t>(mHeader.recordSize);
    std::fflush(mDataFile);
    return good;
}

// Reads the header back and replaces only the change time at byte 12 and the record count at byte
// 16, so the ID, the record size and the remaining bytes stay as they are on disk. If the header
// cannot be read in full, nothing is written.
void CDatabaseEditor::writeHeader()
{
    if (!mDataFile) return;
    uint8_t bytes[kDatabaseHeaderSize];
    std::fseek(mDataFile, 0, SEEK_SET);
    if (std::fread(bytes, 1, sizeof bytes, mDataFile) != sizeof bytes) return;
    storeLE32(bytes + 12, static_cast<uint32_t>(mHeader.changeTime));
    storeLE32(bytes + 16, static_cast<uint32_t>(mHeader.count));
    // The read left the position after the header; this goes back to its start and also permits
    // the change from reading to writing.
    std::fseek(mDataFile, 0, SEEK_SET);
    std::fwrite(bytes, 1, sizeof bytes, mDataFile);
    std::fflush(mDataFile);
}

// n counts from 1. A number out of range leaves both the buffer and the current record alone, and
// the current record moves only after a complete read.
void CDatabaseEditor::ReadRecord(int32_t n)
{
    if (n < 1 || n > mHeader.count) return;
    if (readRecordAt(n - 1, mRecord.data())) mCurrent = n;
}

void CDatabaseEditor::WriteCurrentRecord()
{
    if (mCurrent < 1 || mCurrent > mHeader.count) return;
    writeRecordAt(mCurrent - 1, mRecord.data());
}

// A new table is just its 56-byte header, with the count and change time left at 0. The record
// size comes from the template, so the template is read before the file is written and a bad one
// raises its error with no file touched. An empty ID cancels.
void CDatabaseEditor::CreateDatabase(const char* dataPath, const char* templatePath)
{
    databaseScreenClear();
    const std::string id = databasePrompt("Database ID (unique 4 char) : ", 4, 0);
    if (id.empty()) return;
    ReadTemplate(templatePath);
    SDatabaseHeader header;
    header.id = fieldTag(id);
    header.recordSize = mTemplate.recordSize();
    uint8_t bytes[kDatabaseHeaderSize];
    header.write(bytes);
    const std::string host = platform::resolvePath(dataPath);
    if (!platform::replaceFileContents(host, std::string_view(reinterpret_cast<const char*>(bytes), sizeof bytes))) {
        VRKStr message("Unable to create database file (<<1>>).");
        message.substitute(dataPath);
        raiseException(message.getText(), gMsgFileWriteError, ZAV_SOURCE_FILE, __LINE__);
    }
    databaseScreenClear();
    const int32_t middle = databaseScreenHeight() / 2;
    databaseScreenTextCentered(middle, "Database created.");
    databaseScreenTextCentered(middle + databaseLineHeight(), "Press any key.");
    databaseScreenShow();
    databaseWaitKey();
}

// Collects the records with the export flag set into memory and writes them as one file: a header
// with the table name at byte 0, the record size at 32 and the record count at 36, then the raw
// records. An empty file name cancels. The flags stay set; ResetExportFlags clears them.
void CDatabaseEditor::ExportRecords(const char* dataPath, const char* templatePath)
{
    if (!OpenData(dataPath, templatePath)) return;
    databaseScreenClear();
    const std::string answer = databasePrompt("Export Filename [.DEX] : ", 79, 0);
    if (answer.empty()) {
        CloseData();
        return;
    }
    // The answer is not passed through completePath, so no folder is added: "nav" becomes
    // "nav.DEX". Another extension is replaced.
    const std::string name = databasePathWithExtension(answer, ".DEX");
    std::vector<uint8_t> bytes(kExportHeaderSize, 0);
    std::memcpy(bytes.data(), mTableName.data(), mTableName.size());
    storeLE32(bytes.data() + 32, static_cast<uint32_t>(mHeader.recordSize));
    std::vector<uint8_t> record(static_cast<size_t>(mHeader.recordSize));
    int32_t count = 0;
    for (int32_t i = 0; i < mHeader.count; ++i) {
        if (!readRecordAt(i, record.data())) break;
        if (!(record[kExportFlagByte] & kExportFlagBit)) continue;
        bytes.insert(bytes.end(), record.begin(), record.end());
        ++count;
    }
    // The count is known only after the scan, so it goes into the space reserved at the start and
    // always matches the records gathered.
    storeLE32(bytes.data() + 36, static_cast<uint32_t>(count));
    // Closed before the write, so an error raised below leaves no table open.
    CloseData();
    if (!platform::replaceFileContents(platform::resolvePath(name),
                                       std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()))) {
        VRKStr message("Unable to write export file (<<1>>).");
        message.substitute(name.c_str());
        raiseException(message.getText(), gMsgFileWriteError, ZAV_SOURCE_FILE, __LINE__);
    }
}

// Merges an export file into the table it names and returns the bit of the index group to rebuild.
// A result of 0 does not by itself mean failure: a table that is not in kBits is imported and also
// gives 0.
int CDatabaseEditor::ImportRecords(const char* exportPath)
{
    std::vector<uint8_t> file;
    if (!readDatabaseDiskFile(exportPath ? exportPath : "", file) || file.size() < kExportHeaderSize) return 0;
    // Everything is checked before anything is written.
    if (!std::memchr(file.data(), 0, kExportNameSize)) return 0;
    const std::string name = kegUpper(reinterpret_cast<const char*>(file.data()));
    if (!isSafeTableName(name)) return 0;
    // Both fields are read as unsigned and then made signed, so values from 0x80000000 up turn
    // negative and are refused below.
    const int32_t recordSize = static_cast<int32_t>(loadLE32(file.data() + 32));
    const int32_t count = static_cast<int32_t>(loadLE32(file.data() + 36));
    if (recordSize <= 0 || recordSize > kMaxDatabaseRecordSize || count < 0) return 0;
    // The product is taken in 64 bits: 2,000,000 records of 2,000 bytes are 4,000,000,000 bytes,
    // more than a signed 32-bit number holds. This check also keeps the record pointers in the
    // loop below inside the file's bytes.
    if (kExportHeaderSize + static_cast<int64_t>(count) * recordSize > static_cast<int64_t>(file.size())) return 0;

    const std::string dataPath = "database\\" + name;
    if (!OpenData(dataPath.c_str(), databasePathWithExtension(dataPath, ".DBT").c_str())) return 0;
    // Only the template stays, for the master field.
    CloseData();
    // The header still holds the values from OpenData. Records are copied as raw bytes, so the
    // sizes must agree, and without a master field there is no key to match them by.
    if (recordSize != mHeader.recordSize || !mTemplate.master()) return 0;

    CDatabase table;
    table.Open(name.c_str(), "r+b", true);
    if (!table.isOpen()) return 0;
    const SDatabaseField& master = *mTemplate.master();
    // FindMasterKey copies the record it finds into this buffer. Only its result and the record it
    // makes current matter here.
    std::vector<uint8_t> scratch(static_cast<size_t>(recordSize));
    // A match becomes the current record and is overwritten; otherwise the record is inserted in
    // master-key order. If the export file holds the same key twice, the second finds the first
    // and replaces it.
    for (int32_t i = 0; i < count; ++i) {
        const uint8_t* record = file.data() + kExportHeaderSize + static_cast<size_t>(i) * recordSize;
        if (table.FindMasterKey(record + master.offset, scratch.data(), recordSize))
            table.UpdateCurrentRecord(record, recordSize);
        else
            table.InsertRecord(record, recordSize, false);
    }
    table.Close();

    // Drops the four characters of ".DBD": "RUNWAY.DBD" becomes "RUNWAY" and gives kImportRunway.
    const std::string base = name.substr(0, name.size() - 4);
    static const struct {
        const char* name;
        int bit;
    } kBits[] = {{"AIRPORT", kImportAirport}, {"RUNWAY", kImportRunway},     {"COMM", kImportComm},
                 {"ILS", kImportILS},         {"NAVAID", kImportNavaid},     {"WAYPOINT", kImportWaypoint},
                 {"OBSTRUCT", kImportObstacle}};
    for (const auto& entry : kBits)
        if (base == entry.name) return entry.bit;
    return 0;
}

// Rewrites only the records whose flag is set, each in its own place; the header and the record
// order do not change.
void CDatabaseEditor::ResetExportFlags(const char* dataPath, const char* templatePath)
{
    if (!OpenData(dataPath, templatePath)) return;
    std::vector<uint8_t> record(static_cast<size_t>(mHeader.recordSize));
    for (int32_t i = 0; i < mHeader.count; ++i) {
        if (!readRecordAt(i, record.data())) break;
        if (!(record[kExportFlagByte] & kExportFlagBit)) continue;
        // Clears the one bit and keeps the other seven: 0x05 becomes 0x04.
        record[kExportFlagByte] &= static_cast<uint8_t>(~kExportFlagBit);
        writeRecordAt(i, record.data());
    }
    CloseData();
}

// Packs the route-graph tables and the atsroute template into atsgraph.kgx. The hook must run
// before the search so that its tables are included.
void CDatabaseEditor::BuildRouterArchive()
{
    if (gBuildRouteGraphTablesHook) gBuildRouteGraphTablesHook();
    StringList found;
    FindFilesByExtension("database", "dbd", found, false, nullptr);
    StringList files;
    // The list counts from 1, so the loop includes count() itself.
    for (uint16_t i = 1; i <= found.count(); ++i) {
        const char* path = found.at(i)->getText();
        const char* slash = std::strchr(path, '\\');
        const char* name = slash ? slash + 1 : path;
        // The route-graph builder names its tables "ats%02d%02d.dbd".
        if (std::strncmp(name, "ATS", 3) != 0) continue;
        // Four digits must follow: "ATS0312.DBD" is taken, "ATSROUTE.DBD" fails at the R. The
        // tests stop at the first character that is no digit, including the terminating zero, so a
        // short name is not read past its end. The casts matter because isdigit is undefined for
        // negative values.
        if (!std::isdigit(static_cast<unsigned char>(name[3])) || !std::isdigit(static_cast<unsigned char>(name[4])) ||
            !std::isdigit(static_cast<unsigned char>(name[5])) || !std::isdigit(static_cast<unsigned char>(name[6])))
            continue;
        files.add(new VRKStr(path));
    }
    files.add(new VRKStr("database\\atsroute.dbt"));
    CKegFile archive;
    buildArchive(archive, "atsgraph.kgx", "ATS Router Info", files);
}

// Only Y or y goes on; an empty answer counts as no. Its text stays on the screen, which
// runMenuKey allows for when it picks the next prompt row.
bool CDatabaseEditor::confirm(const char* title)
{
    databaseScreenClear();
    databaseScreenRow(0, title);
    databaseScreenRow(2, "This process can take an EXTREMELY long time to complete.");
    databaseScreenRow(3, "Once started, you cannot abort or interrupt this until it");
    databaseScreenRow(4, "has completed.");
    const std::string answer = databasePrompt("Do you want to continue? (Y/N) : ", 1, 6);
    return answer == "Y" || answer == "y";
}

// The menu is redrawn after each command, since commands use the same screen. Letters work in
// either case. Nothing here catches exceptions, so one raised by a command ends the loop.
void CDatabaseEditor::RunMenu()
{
    for (;;) {
        databaseScreenClear();
        for (const auto& entry : kMenu) databaseScreenRow(entry.row, entry.text);
        databaseScreenShow();
        const int key = std::toupper(databaseWaitKey());
        // No key comes any more once the application is quitting.
        if (key == 0) return;
        if (key == kDatabaseKeyEscape) {
            databaseEmptyKeys();
            return;
        }
        runMenuKey(key);
    }
}

void CDatabaseEditor::runMenuKey(int key)
{
    // B to I ask first.
    static const char* const kTitles[] = {"Auto Create Airport Indexes", "Auto Create Runway Indexes",
                                          "Auto Create Navaid Indexes",  "Auto Create ILS Indexes",
                                          "Auto Create Comm Indexes",    "Auto Create Waypoint Indexes",
                                          "Auto Create Obstacle Indexes", "Sort Database by Master Keys"};
    if (key >= 'B' && key <= 'I') {
        if (!confirm(kTitles[key - 'B'])) return;
        switch (key) {
        case 'B': BuildAirportIndexes(); return;
        case 'C': BuildRunwayIndexes(); return;
        case 'D': BuildNavaidIndexes(); return;
        case 'E': BuildILSIndexes(); return;
        case 'F': BuildCommIndexes(); return;
        case 'G': BuildWaypointIndexes(); return;
        case 'H': BuildObstacleIndexes(); return;
        default: break;
        }
    }
    if (key == '3') {
        BuildRouterArchive();
        return;
    }
    if (key == 'L') {
        databaseScreenClear();
        const std::string answer = databasePrompt("Import Filename [.DEX] : ", 79, 0);
        if (answer.empty()) return;
        // A result of 0 leaves nothing to rebuild, so the question is skipped.
        const int bits = ImportRecords(databasePathWithExtension(answer, ".DEX").c_str());
        if (!bits) return;
        const std::string rebuild = databasePrompt("Indexes need to be rebuilt.  Rebuild now? [Y/N] : ", 1, 2);
        if (rebuild != "Y" && rebuild != "y") return;
        if (bits & kImportAirport) BuildAirportIndexes();
        if (bits & kImportRunway) BuildRunwayIndexes();
        if (bits & kImportNavaid) BuildNavaidIndexes();
        if (bits & kImportILS) BuildILSIndexes();
        if (bits & kImportComm) BuildCommIndexes();
        if (bits & kImportWaypoint) BuildWaypointIndexes();
        if (bits & kImportObstacle) BuildObstacleIndexes();
        return;
    }
    // 3 and B to H have already returned, so their ranges need no exceptions here.
    const bool known = (key >= '1' && key <= '9') || key == 'A' || key == 'I' || key == 'K' || key == 'M';
    if (!known) return;

    int row = key == 'I' ? 8 : 0;
    if (key != 'I') databaseScreenClear();
    const std::string answer = databasePrompt("Database Path : ", 79, row++);
    if (answer.empty()) return;
    const std::string data = completePath(answer, ".DBD");

    if (key == '2' || key == 'I' || key == 'K' || key == 'M') {
        // The template with the data file's own name is preferred; the user is asked only when it
        // does not open.
        std::string templ = databasePathWithExtension(data, ".DBT");
        if (!fileOpens(templ, "rt")) {
            templ = databasePrompt("Template Path : ", 79, row++);
            if (templ.empty()) return;
        }
        switch (key) {
        case '2': EditRecords(data.c_str(), templ.c_str()); return;
        case 'I': SortByMasterKey(data.c_str(), templ.c_str()); return;
        case 'K': ExportRecords(data.c_str(), templ.c_str()); return;
        default: ResetExportFlags(data.c_str(), templ.c_str()); return;
        }
    }
    if (key == '1') {
        CreateDatabase(data.c_str(), databasePathWithExtension(data, ".DBT").c_str());
        return;
    }

    // Takes at most four characters, the length of a field ID. The row is captured by reference,
    // so each question lands one line below the last.
    auto askField = [&](const char* prompt) { return databasePrompt(prompt, 4, row++); };
    std::string first, second;
    switch (key) {
    case '4': first = askField("Index Field ID : "); break;
    case '5':
        first = askField("Index 1 Field ID : ");
        if (first.empty()) return;
        second = askField("Index 2 Field ID : ");
        if (second.empty()) return;
        break;
    case '6':
    case '7':
        first = askField("Enter field ID for Latitude : ");
        if (first.empty()) return;
        second = askField("Enter field ID for Longitude : ");
        if (second.empty()) return;
        break;
    case '8':
    case '9': first = askField("Index Field ID : "); break;
    case 'A':
        first = askField("Index Field ID : ");
        if (first.empty()) return;
        // The alternate field may be left empty, unlike the second field of keys 5 to 7; the test
        // after the switch looks only at the first.
        second = askField("Alternate Field ID : ");
        break;
    default: return;
    }
    if (first.empty()) return;
    const std::string indexAnswer = databasePrompt("Index Filename : ", 79, row++);
    if (indexAnswer.empty()) return;
    const std::string index = completePath(indexAnswer, ".DBI");
    // These point into data and index, which must stay unchanged until the build returns.
    const char* d = data.c_str();
    const char* x = index.c_str();
    switch (key) {
    case '4': BuildIndex(d, x, fieldTag(first), false); break;
    case '5': BuildJoinedIndex(d, x, fieldTag(first), fieldTag(second), false); break;
    case '6': BuildGlobeTileIndex(d, x, fieldTag(first), fieldTag(second), false); break;
    case '7': BuildLocalizerIndex(d, x, fieldTag(first), fieldTag(second), false); break;
    case '8': BuildVORIndex(d, x, fieldTag(first), false); break;
    case '9': BuildNDBIndex(d, x, fieldTag(first), false); break;
    case 'A': BuildAlternateIndex(d, x, fieldTag(first), fieldTag(second), false); break;
    default: break;
    }
}

void RunDatabaseEditor()
{
    // The editor's destructor closes its data file however the menu ends.
    CDatabaseEditor editor;
    // Returns after Escape, or when the key wait gives 0 because the application is quitting.
    editor.RunMenu();
}
