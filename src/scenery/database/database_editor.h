#pragma once
// The database builder: the maintenance console of the navigation database
// (creating tables, building index files, re-sorting, moving flagged records
// between installations through .DEX export files, building the router's
// graph archive) and the record editor that browses and changes one table.
// It works on plain files under "database" on disk, never in the archives.
//
// Export file (.DEX):
//   0 32  table name ("AIRPORT.DBD"), zero-padded
//  32  4  record size
//  36  4  record count
//  40     the records as the data file holds them
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "scenery/database/database.h"
#include "scenery/database/database_key.h"

inline constexpr int32_t kExportHeaderSize = 40;
inline constexpr int32_t kExportNameSize = 32;

// Which index sets an import asks to rebuild, by the table's name.
inline constexpr int32_t kImportAirport = 0x01;
inline constexpr int32_t kImportRunway = 0x02;
inline constexpr int32_t kImportComm = 0x04;
inline constexpr int32_t kImportILS = 0x08;
inline constexpr int32_t kImportNavaid = 0x10;
inline constexpr int32_t kImportWaypoint = 0x40;
inline constexpr int32_t kImportObstacle = 0x80;

// The flight planner's route-graph builder, which writes the router's graph
// tables "ats%02d%02d.dbd" into "database" from "atsroute.dbd"; the router
// installs it. Unset, the archive is built from whatever tables exist.
extern void (*gBuildRouteGraphTablesHook)();

// The key-repeat state of the record editor lives beyond one run.
struct SRecordEditorRepeat {
    int32_t countdown = 0;  // 1/65536 s
    int lastArrow = 0;      // scan code
};
extern SRecordEditorRepeat gRecordEditorRepeat;

class CDatabaseEditor {
public:
    CDatabaseEditor() = default;
    ~CDatabaseEditor();
    CDatabaseEditor(const CDatabaseEditor&) = delete;
    CDatabaseEditor& operator=(const CDatabaseEditor&) = delete;

    // The menu, until Esc (or until the application quits).
    void RunMenu();

    // Opens a table for editing: the data file "r+b" with its header and
    // template, record 1 current. 0 when the file does not open, its header
    // does not hold, or its template cannot be read.
    int OpenData(const char* dataPath, const char* templatePath);
    void CloseData();
    void ReadRecord(int32_t n);
    void WriteCurrentRecord();
    // Reads the template at the path with ".DBT" as its extension, its fields
    // checked against the record size (the template's own size when 0).
    // Raises when it cannot be opened or is damaged.
    void ReadTemplate(const char* path, int32_t recordSize = 0);

    void CreateDatabase(const char* dataPath, const char* templatePath);
    void BuildIndex(const char* dataPath, const char* indexPath, STag field, bool quiet);
    void BuildJoinedIndex(const char* dataPath, const char* indexPath, STag first, STag second, bool quiet);
    void BuildGlobeTileIndex(const char* dataPath, const char* indexPath, STag latitude, STag longitude, bool quiet);
    void BuildLocalizerIndex(const char* dataPath, const char* indexPath, STag latitude, STag longitude, bool quiet);
    void BuildVORIndex(const char* dataPath, const char* indexPath, STag field, bool quiet);
    void BuildNDBIndex(const char* dataPath, const char* indexPath, STag field, bool quiet);
    void BuildAlternateIndex(const char* dataPath, const char* indexPath, STag primary, STag alternate, bool quiet);
    void BuildAirportIndexes();
    void BuildRunwayIndexes();
    void BuildNavaidIndexes();
    void BuildILSIndexes();
    void BuildCommIndexes();
    void BuildWaypointIndexes();
    void BuildObstacleIndexes();
    void SortByMasterKey(const char* dataPath, const char* templatePath);
    void ExportRecords(const char* dataPath, const char* templatePath);
    int ImportRecords(const char* exportPath);
    void ResetExportFlags(const char* dataPath, const char* templatePath);
    void BuildRouterArchive();

    // The record editor.
    void EditRecords(const char* dataPath, const char* templatePath);
    void DrawFieldList(int32_t first, int32_t selected);
    void EditField(const char* label, char type, int32_t offset, int32_t length);
    int FindInField(const char* label, char type, int32_t offset, int32_t length);
    void DeleteCurrentRecord();
    void InsertNewRecord();
    void ToggleExportFlag();
    void ShowIndexWarning();
    // The value text of a field of the record buffer.
    std::string FormatField(char type, int32_t offset, int32_t length) const;

    const SDatabaseHeader& header() const { return mHeader; }
    const SDatabaseTemplate& getTemplate() const { return mTemplate; }
    const std::string& tableName() const { return mTableName; }
    int32_t currentRecord() const { return mCurrent; }
    bool isNewRecord() const { return mNewRecord; }
    const std::vector<uint8_t>& recordBuffer() const { return mRecord; }
    bool isDataOpen() const { return mDataFile != nullptr; }

private:
    void buildKeyIndex(const char* dataPath, const char* indexPath, EDatabaseKeyKind kind, STag first, STag second,
                       bool quiet);
    void runMenuKey(int key);
    bool confirm(const char* title);
    bool readRecordAt(int32_t index, uint8_t* out);
    bool writeRecordAt(int32_t index, const uint8_t* bytes);
    void writeHeader();
    void drawEditorScreen(int32_t selected);
    bool keyOnce(int scanCode);
    bool keyRepeat(int scanCode);

    SDatabaseHeader mHeader;
    SDatabaseTemplate mTemplate;
    FILE* mDataFile = nullptr;
    std::string mTableName;
    std::vector<uint8_t> mRecord;
    int32_t mCurrent = 0;
    bool mNewRecord = false;
};

// Runs the builder's menu on a new editor in the mono font; the editor's data
// file is closed however the menu ends.
void RunDatabaseEditor();

// The path with everything from its last dot (after its last folder)
// replaced by `extension` (".DBT"), or with it appended when there is none.
std::string databasePathWithExtension(const std::string& path, const char* extension);

// The whole of a file on disk (at most `limit` bytes when limit >= 0); false
// when it does not open, is longer or cannot be read.
bool readDatabaseDiskFile(const std::string& path, std::vector<uint8_t>& bytes, long limit = -1);

// Reads the 56-byte header of a data file and checks it against the file's
// size: a record size above 0 and the records inside the file.
bool readDatabaseHeader(FILE* file, SDatabaseHeader& header);
