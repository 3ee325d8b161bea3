#pragma once
// CDatabase: one open table of the navigation database with one of its index
// files. A table is the data file NAME.DBD (a 56-byte header and records of
// one size sorted by their first field), the template NAME.DBT (database_template.h)
// and index files *.DBI (a 68-byte header and entries of a key and a record
// offset, sorted by key). Tables are read through the archive file system, so
// they may lie in a mounted archive or in the folder "database"; the writing
// modes open the file in the folder directly. All integers are little-endian.
//
// Data header                          Index header
//   0  4  table ID ("atsr")              0  4  "indx"
//   4  8  zero                           4  4  zero
//  12  4  time of the last change        8  4  1
//  16  4  record count                  12  4  time of the last build
//  20  4  record size                   16  4  entry count
//  24 32  zero                          20  4  entry size (key length + 4)
//  56     the records                   24 32  zero
//                                       56  4  ID of the key field
//                                       61  1  type letter of the key field
//                                       64  4  key length
//                                       68     the entries
//
// Records start with a four-byte prefix whose byte 2, bit 0, is the export flag.
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "foundation/streams/tag.h"
#include "scenery/database/database_block_reader.h"
#include "scenery/database/database_template.h"

class CRecordList;

inline constexpr int32_t kDatabaseHeaderSize = 56;
inline constexpr int32_t kIndexHeaderSize = 68;
inline constexpr int32_t kExportFlagByte = 2;
// No table's records or keys come near this; a header that gives more is
// damaged (and would have the reader allocate gigabytes for one record).
inline constexpr int32_t kMaxDatabaseRecordSize = 65536;
inline constexpr uint8_t kExportFlagBit = 0x01;

struct SDatabaseHeader {
    STag id;
    int32_t changeTime = 0;  // seconds since 1970
    int32_t count = 0;
    int32_t recordSize = 0;

    void read(const uint8_t bytes[kDatabaseHeaderSize]);
    void write(uint8_t bytes[kDatabaseHeaderSize]) const;
};

struct SIndexHeader {
    int32_t version = 1;
    int32_t buildTime = 0;
    int32_t count = 0;
    int32_t entrySize = 0;
    STag keyField;
    char keyType = 0;
    int32_t keyLength = 0;

    void read(const uint8_t bytes[kIndexHeaderSize]);
    void write(uint8_t bytes[kIndexHeaderSize]) const;
    // The header's own checks: "indx", entry size = key length + 4 > 4.
    bool isValid(const uint8_t bytes[kIndexHeaderSize]) const;
};

// Seconds since 1 January 1970 UTC, as the headers record them.
int32_t databaseTimeNow();

// The table's record byte offset of record index i (0-based).
inline int64_t databaseRecordOffset(int64_t index, int32_t recordSize)
{
    return kDatabaseHeaderSize + index * recordSize;
}

class CDatabase {
public:
    CDatabase() = default;
    ~CDatabase();
    CDatabase(const CDatabase&) = delete;
    CDatabase& operator=(const CDatabase&) = delete;

    // Opens the table NAME.DBD (upper-cased; ".DBD" appended unless the name
    // ends in DBD) with its template and the index NAME.DBI. The mode defaults
    // to "rb"; a mode beginning with w or a, or with '+' second, opens the
    // file in the folder "database" directly. With plainFile the reading open
    // takes a private handle instead of the archive manager's reusable one.
    // Whatever was open is closed first. Test isOpen() for success: a data
    // file that is missing, shorter than its header, of record size 0 or
    // whose records pass the end of the file does not open.
    CDatabase& Open(const char* table, const char* mode = "rb", bool plainFile = false);
    CDatabase& OpenWithIndex(const char* table, const char* index, const char* mode = "rb", bool plainFile = false);
    // As Open (name not upper-cased) with the template of another name; with
    // create, a missing data file is first made from that template.
    CDatabase& OpenWithTemplate(const char* table, const char* templateName, bool create, STag tableID,
                                const char* mode = "rb");
    // Closes the open index and opens another of the same table. An index
    // whose header is damaged or whose entries pass the end of the file stays
    // closed.
    void OpenIndex(const char* index);
    void Close();

    // Offsets of the records whose index key matches `key` over `length`
    // bytes (0: the index's key length; never more than it); at most
    // maxCount (0: all), only the first with the first-match flag.
    CRecordList Find(const void* key, int32_t length, int32_t maxCount = 0);
    // The records whose index key is exactly the text (zero-filled to the
    // key length; a longer text is cut at it).
    CRecordList FindText(const char* text);
    // Reads the record at that byte offset, copies `length` bytes (at most a
    // record) out and makes it current. 0 when the offset names no record.
    int ReadRecordAt(int32_t offset, void* out, int32_t length);
    // The record whose master key equals `key`: copied out, 1; else 0.
    int FindMasterKey(const void* key, void* out, int32_t length);
    void GetCurrentRecord(void* out, int32_t length) const;
    void First();
    bool Next();
    // Inserts a record of exactly the record size in master-key order; an
    // equal key is skipped unless allowDuplicates, which puts the new record
    // before the equal one.
    void InsertRecord(const void* record, int32_t length, bool allowDuplicates);
    // Puts a record of exactly the record size after the last one, whatever
    // its key (tables without an order of their own, such as airway cells).
    void AppendRecord(const void* record, int32_t length);
    void UpdateCurrentRecord(const void* record, int32_t length);

    bool isOpen() const { return mDataFile || mDataImage; }
    bool hasIndex() const { return mIndexFile || mIndexImage; }
    // Null while the file is read from its image in memory.
    FILE* dataFile() const { return mDataFile; }
    FILE* indexFile() const { return mIndexFile; }
    const SDatabaseHeader& header() const { return mHeader; }
    const SIndexHeader& indexHeader() const { return mIndexHeader; }
    const SDatabaseTemplate& getTemplate() const { return *mTemplate; }
    STag tableID() const { return mHeader.id; }
    int32_t currentRecord() const { return mCurrent; }
    const uint8_t* recordBuffer() const { return mRecord.data(); }
    bool firstMatch() const { return mFirstMatch; }
    void setFirstMatch(bool on) { mFirstMatch = on; }

private:
    CDatabase& openTable(const std::string& dataName, const std::string* indexName, const std::string& templateName,
                         const char* mode, bool plainFile);
    // A reading open of a disk file gives its bytes in `image` and no FILE.
    FILE* openFile(const std::string& name, const char* mode, bool direct, int64_t& size,
                   std::shared_ptr<const std::string>& image) const;
    void closeFile(FILE*& file, bool direct) const;
    void loadTemplate(const std::string& name);
    bool readRecord(int32_t index);
    bool writeAt(int64_t offset, const void* bytes, size_t size);
    void writeHeader();
    int32_t searchMaster(const uint8_t* key, bool& found);

    FILE* mDataFile = nullptr;
    FILE* mIndexFile = nullptr;
    bool mDirectData = false;  // opened for writing on disk, closed with fclose
    bool mPlainFile = false;
    bool mFirstMatch = false;
    std::vector<uint8_t> mRecord;
    int32_t mCurrent = 0;
    SDatabaseHeader mHeader;
    int64_t mDataBase = 0;
    int64_t mDataSize = 0;  // bytes of the table from its header on
    SIndexHeader mIndexHeader;
    int64_t mIndexBase = 0;
    std::shared_ptr<const std::string> mDataImage;
    std::shared_ptr<const std::string> mIndexImage;
    CDatabaseBlockReader mRecordBlocks;
    CDatabaseBlockReader mEntryBlocks;
    // The template of no fields, shared by every table without one.
    static const std::shared_ptr<const SDatabaseTemplate>& noTemplate();

    // Shared by every open of the same template bytes.
    std::shared_ptr<const SDatabaseTemplate> mTemplate = noTemplate();
};
