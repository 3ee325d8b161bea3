// The index builders, the index sets and the re-sort of the database
// builder. An index is built in memory and written once: the keys of the
// table's records are sorted and merged into the entries the file already
// holds (an existing index is extended, not replaced), so building costs one
// read of the table and one write of the index whatever their sizes.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <numeric>

#include "foundation/streams/byte_order.h"
#include "foundation/archives/keg_support.h"
#include "foundation/errors/vrk_exception.h"
#include "foundation/text/vrk_str.h"
#include "platform/path.h"
#include "platform/replace_file.h"
#include "scenery/database/database_editor.h"
#include "scenery/database/database_screen.h"

namespace {

// Reads a table on disk whole: header and records. False when it does not
// open or its header does not hold.
bool readTable(const char* path, SDatabaseHeader& header, std::vector<uint8_t>& records)
{
    FILE* file = kegOpenDisk(path, "rb");
    if (!file) return false;
    bool good = readDatabaseHeader(file, header);
    if (good) {
        // Widening both factors before the product keeps a large table from overflowing 32-bit
        // arithmetic. readDatabaseHeader has by then checked that the record size is above 0 and
        // that the records fit in the file.
        records.resize(static_cast<size_t>(header.count) * static_cast<size_t>(header.recordSize));
        // Reading starts right behind the header wherever the header check left the file position.
        std::fseek(file, kDatabaseHeaderSize, SEEK_SET);
        // A table with no records counts as read, giving an empty index rather than a failure.
        // Otherwise a short read makes the whole result false.
        good = records.empty() || std::fread(records.data(), 1, records.size(), file) == records.size();
    }
    std::fclose(file);
    return good;
}

// Puts the path in place of <<1>> in the text. The caller passes its own __LINE__, so the
// exception names the place that failed and not this helper. Callers rely on it not returning and
// have no code for carrying on after a failure.
[[noreturn]] void raiseFileError(const char* text, const char* path, const char* userMessage, int line)
{
    VRKStr message(text);
    message.substitute(path);
    raiseException(message.getText(), userMessage, ZAV_SOURCE_FILE, line);
}

// The result of the removal is ignored, so a file that does not exist is no error. The index sets
// need this when an index is built for the first time.
void removeFile(const char* path)
{
    std::remove(platform::resolvePath(path).c_str());
}

// Sorts entries (key then a 4-byte offset) by key; equal keys keep their order.
void sortEntries(std::vector<uint8_t>& entries, size_t entrySize, size_t keyLength)
{
    const size_t count = entries.size() / entrySize;
    // The entry size is known only at run time, so the entry numbers are sorted and the entries
    // then copied in that order. For keys C, A, B the order becomes 1, 2, 0.
    std::vector<uint32_t> order(count);
    std::iota(order.begin(), order.end(), 0u);
    std::stable_sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) {
        // Only the key bytes are compared. The offset behind them takes no part, so entries with
        // equal keys stay in record order, which the stable sort guarantees.
        return compareDatabaseKeys(&entries[a * entrySize], &entries[b * entrySize], keyLength) < 0;
    });
    std::vector<uint8_t> sorted(entries.size());
    for (size_t i = 0; i < count; ++i)
        std::memcpy(&sorted[i * entrySize], &entries[order[i] * entrySize], entrySize);
    entries.swap(sorted);
}

}  // namespace

// Common worker of the public Build methods. It reads the table, makes one entry per accepted
// record, sorts these, merges them with the entries of an existing index and replaces the file.
// Nothing removes duplicates: building twice over the same index file enters each accepted record
// twice, so a caller that wants a fresh index must delete the file first.
void CDatabaseEditor::buildKeyIndex(const char* dataPath, const char* indexPath, EDatabaseKeyKind kind, STag first,
                                    STag second, bool quiet)
{
    SDatabaseHeader header;
    std::vector<uint8_t> records;
    // A table that cannot be read ends the build silently, with the index file left as it is and
    // no key waited for, even when quiet is false.
    if (!readTable(dataPath, header, records)) return;
    // The template is looked for beside the data file, AIRPORT.DBT for AIRPORT.DBD. It goes into
    // mTemplate and so replaces the one the editor held before, while the table's header stays in
    // a local variable.
    ReadTemplate(databasePathWithExtension(dataPath, ".DBT").c_str(), header.recordSize);

    const SDatabaseField* firstField = mTemplate.find(first);
    const bool twoFields = kind == EDatabaseKeyKind::kJoined || kind == EDatabaseKeyKind::kGlobeTile ||
                           kind == EDatabaseKeyKind::kLocalizer || kind == EDatabaseKeyKind::kPrimaryAlternate;
    const SDatabaseField* secondField = twoFields ? mTemplate.find(second) : nullptr;
    // The alternate field may be left out.
    const bool secondOptional = kind == EDatabaseKeyKind::kPrimaryAlternate && second == STag();
    // A missing second field passes only when the alternate tag was left empty. An alternate that
    // is named but absent from the template still raises.
    if (!firstField || (twoFields && !secondField && !secondOptional))
        raiseException("Index field not found!", gMsgInternalError, "core/database", 2947);
    // secondField can be used without a null check here, because the test above has already raised
    // for a joined key that lacks either field.
    if (kind == EDatabaseKeyKind::kJoined && (firstField->type != 'C' || secondField->type != 'C'))
        raiseException("Fields comprising joined index key MUST be CHAR!", gMsgInternalError, "core/database", 3292);

    const CDatabaseKey key(kind, *firstField, secondField);
    // Each entry is the key followed by a 4-byte record offset, so a 6-byte key makes 10-byte
    // entries.
    const size_t keyLength = static_cast<size_t>(key.length());
    const size_t entrySize = keyLength + 4;

    // The index as it is: extended when it exists.
    SIndexHeader index;
    std::vector<uint8_t> entries;
    std::vector<uint8_t> existing;
    if (readDatabaseDiskFile(indexPath, existing)) {
        // The size is tested before the header is parsed, since index.read takes its fields
        // straight from this buffer.
        if (existing.size() < kIndexHeaderSize) raiseFileError("Bad index file (<<1>>).", indexPath, gMsgFileReadError, __LINE__);
        index.read(existing.data());
        // The product is formed in 64 bits so that a damaged count cannot wrap round and pass.
        // With 100 entries of 10 bytes, the file must hold at least 1000 bytes after its header.
        if (!index.isValid(existing.data()) ||
            kIndexHeaderSize + static_cast<int64_t>(index.count) * index.entrySize > static_cast<int64_t>(existing.size()))
            raiseFileError("Bad index file (<<1>>).", indexPath, gMsgFileReadError, __LINE__);
        // Entries of another length cannot be merged with these.
        if (static_cast<size_t>(index.keyLength) != keyLength)
            raiseFileError("Index file (<<1>>) has keys of another length.", indexPath, gMsgFileReadError, __LINE__);
        // Only the entries the header counts are taken over. Bytes behind them are dropped when
        // the file is rewritten.
        entries.assign(existing.begin() + kIndexHeaderSize,
                       existing.begin() + kIndexHeaderSize + static_cast<size_t>(index.count) * entrySize);
    } else {
        index.version = 1;
        index.buildTime = databaseTimeNow();
        index.count = 0;
        index.entrySize = static_cast<int32_t>(entrySize);
        // A key made from a latitude and a longitude is recorded under 'ltln', as neither field
        // alone describes it. The other two-field kinds record just the first field's id.
        index.keyField = kind == EDatabaseKeyKind::kGlobeTile || kind == EDatabaseKeyKind::kLocalizer
                                 ? STag('ltln')
                                 : firstField->id;
        index.keyType = key.typeLetter();
        index.keyLength = key.length();
    }

    // The keys of the table's records, in record order.
    std::vector<uint8_t> added;
    // This is an upper bound, as key.build may turn records down.
    added.reserve(static_cast<size_t>(header.count) * entrySize);
    std::vector<uint8_t> entry(entrySize);
    for (int32_t m = 0; m < header.count; ++m) {
        const uint8_t* record = records.data() + static_cast<size_t>(m) * static_cast<size_t>(header.recordSize);
        // A record for which build returns false gets no entry, so an index can hold fewer entries
        // than the table has records. The entry buffer is reused for each record and therefore has
        // to be copied into added before the next one.
        if (key.build(record, header.recordSize, entry.data())) {
            storeLE32(entry.data() + keyLength, static_cast<uint32_t>(databaseRecordOffset(m, header.recordSize)));
            added.insert(added.end(), entry.begin(), entry.end());
        }
        // Progress is redrawn on every tenth record, while the pump below runs for each one. With
        // 200 records, m = 50 shows 25%. The division is harmless for an empty table, because the
        // loop body then never runs.
        if (m % 10 == 0) {
            databaseScreenClear();
            const int32_t line = databaseLineHeight();
            databaseScreenText(0, line, databaseFormat("Creating Database Index File (%s)", indexPath).c_str());
            databaseScreenText(0, 3 * line,
                               databaseFormat("%d of %d (%d%% complete)", m, header.count,
                                              static_cast<int>(static_cast<double>(m) / header.count * 100))
                                   .c_str());
            databaseScreenShow();
        }
        databaseScreenPump();
    }
    // The merge below works only on two sorted runs. The new keys are sorted here, while the
    // entries from the file are taken to be in order already and are not sorted again.
    sortEntries(added, entrySize, keyLength);

    // Merge: a new key goes before the old entries equal to it.
    std::vector<uint8_t> merged;
    merged.reserve(entries.size() + added.size());
    size_t a = 0, b = 0;
    // a and b are byte positions, not entry numbers, and advance by entrySize. With old keys A, C
    // and new keys A, B the result is new A, old A, B, C. Once one side runs out, the bounds tests
    // take the rest from the other without comparing.
    while (a < entries.size() || b < added.size()) {
        const bool takeNew = b < added.size() &&
                             (a >= entries.size() || compareDatabaseKeys(&added[b], &entries[a], keyLength) <= 0);
        std::vector<uint8_t>& from = takeNew ? added : entries;
        size_t& at = takeNew ? b : a;
        merged.insert(merged.end(), from.begin() + static_cast<long>(at), from.begin() + static_cast<long>(at + entrySize));
        at += entrySize;
    }

    // The count comes from the merged entries, so it covers the old ones too and leaves out
    // records that gave no key.
    index.count = static_cast<int32_t>(merged.size() / entrySize);
    index.buildTime = databaseTimeNow();
    std::vector<uint8_t> bytes(kIndexHeaderSize);
    // Starting from the old header keeps its value in any byte that write does not set.
    if (!existing.empty()) std::memcpy(bytes.data(), existing.data(), kIndexHeaderSize);
    SIndexHeader written = index;
    written.write(bytes.data());
    if (!existing.empty()) {
        // Fields this builder does not own stay as the file had them.
        std::memcpy(bytes.data() + 24, existing.data() + 24, 32);
    }
    // Header and entries go out as one block, so the count and the entries it describes are
    // replaced together.
    bytes.insert(bytes.end(), merged.begin(), merged.end());
    if (!platform::replaceFileContents(platform::resolvePath(indexPath),
                                       std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size())))
        raiseFileError("Unable to write index file (<<1>>).", indexPath, gMsgFileWriteError, __LINE__);

    if (!quiet) {
        databaseScreenText(0, databaseScreenHeight() - 2 * databaseLineHeight(),
                           "Create Index Finished.  Press any key.");
        databaseScreenShow();
        databaseWaitKey();
    }
    // Keys pressed during the build are dropped in quiet mode as well, so that they do not reach
    // whatever reads the keyboard next.
    databaseEmptyKeys();
}

void CDatabaseEditor::BuildIndex(const char* dataPath, const char* indexPath, STag field, bool quiet)
{
    buildKeyIndex(dataPath, indexPath, EDatabaseKeyKind::kSingle, field, STag(), quiet);
}

// Both fields must be of type 'C' in the template, otherwise the build raises.
void CDatabaseEditor::BuildJoinedIndex(const char* dataPath, const char* indexPath, STag first, STag second, bool quiet)
{
    buildKeyIndex(dataPath, indexPath, EDatabaseKeyKind::kJoined, first, second, quiet);
}

void CDatabaseEditor::BuildGlobeTileIndex(const char* dataPath, const char* indexPath, STag latitude, STag longitude,
                                          bool quiet)
{
    buildKeyIndex(dataPath, indexPath, EDatabaseKeyKind::kGlobeTile, latitude, longitude, quiet);
}

void CDatabaseEditor::BuildLocalizerIndex(const char* dataPath, const char* indexPath, STag latitude, STag longitude,
                                          bool quiet)
{
    buildKeyIndex(dataPath, indexPath, EDatabaseKeyKind::kLocalizer, latitude, longitude, quiet);
}

void CDatabaseEditor::BuildVORIndex(const char* dataPath, const char* indexPath, STag field, bool quiet)
{
    buildKeyIndex(dataPath, indexPath, EDatabaseKeyKind::kVOROnly, field, STag(), quiet);
}

void CDatabaseEditor::BuildNDBIndex(const char* dataPath, const char* indexPath, STag field, bool quiet)
{
    buildKeyIndex(dataPath, indexPath, EDatabaseKeyKind::kNDBOnly, field, STag(), quiet);
}

// The alternate may be an empty STag, which builds the key without a second field. A tag that is
// given must exist in the template.
void CDatabaseEditor::BuildAlternateIndex(const char* dataPath, const char* indexPath, STag primary, STag alternate,
                                          bool quiet)
{
    buildKeyIndex(dataPath, indexPath, EDatabaseKeyKind::kPrimaryAlternate, primary, alternate, quiet);
}

namespace {

// One index of a set: deleted first, then built quietly.
struct SIndexJob {
    // In the sets below, deletePath and indexPath differ only in letter case. Both are needed in a
    // new row: one is removed, the other is built.
    const char* deletePath;
    const char* indexPath;
    EDatabaseKeyKind kind;
    // The tags are held as plain four-character constants such as 'akey' and become STag values
    // when the job runs. A second tag of 0 belongs to the single-field kinds, which never look it
    // up.
    uint32_t first;
    uint32_t second;
};

}  // namespace

// Defines one set method. All files of the set are deleted before the first build, because
// buildKeyIndex would otherwise merge the records into the old entries. If a build raises, the
// indexes after it in the list stay missing. The rows are taken as variadic arguments since the
// preprocessor splits them at the commas inside their braces.
#define ZAV_INDEX_SET(Name, DataPath, ...)                                                      \
    void CDatabaseEditor::Name()                                                                \
    {                                                                                           \
        static const SIndexJob kJobs[] = {__VA_ARGS__};                                         \
        for (const SIndexJob& job : kJobs) removeFile(job.deletePath);                          \
        for (const SIndexJob& job : kJobs)                                                      \
            buildKeyIndex(DataPath, job.indexPath, job.kind, STag(job.first), STag(job.second), true); \
    }

// The jobs run in the order listed, and each reads the table and its template again. APRTSTAT
// joins 'actr' with 'asta', while APRTICAO has 'aica' as its primary field and 'afaa' as the
// alternate.
ZAV_INDEX_SET(BuildAirportIndexes, "DATABASE\\AIRPORT.DBD",
              {"database\\airport.dbi", "DATABASE\\AIRPORT.DBI", EDatabaseKeyKind::kSingle, 'akey', 0},
              {"database\\aprtstat.dbi", "DATABASE\\APRTSTAT.DBI", EDatabaseKeyKind::kJoined, 'actr', 'asta'},
              {"database\\aprtglob.dbi", "DATABASE\\APRTGLOB.DBI", EDatabaseKeyKind::kGlobeTile, 'alat', 'alon'},
              {"database\\aprtfaa.dbi", "DATABASE\\APRTFAA.DBI", EDatabaseKeyKind::kSingle, 'afaa', 0},
              {"database\\aprticao.dbi", "DATABASE\\APRTICAO.DBI", EDatabaseKeyKind::kPrimaryAlternate, 'aica', 'afaa'},
              {"database\\aprtctry.dbi", "DATABASE\\APRTCTRY.DBI", EDatabaseKeyKind::kSingle, 'actr', 0},
              {"database\\aprtname.dbi", "DATABASE\\APRTNAME.DBI", EDatabaseKeyKind::kSingle, 'anam', 0})

ZAV_INDEX_SET(BuildRunwayIndexes, "DATABASE\\RUNWAY.DBD",
              {"database\\runway.dbi", "DATABASE\\RUNWAY.DBI", EDatabaseKeyKind::kSingle, 'rapt', 0})

ZAV_INDEX_SET(BuildILSIndexes, "DATABASE\\ILS.DBD",
              {"database\\ils.dbi", "DATABASE\\ILS.DBI", EDatabaseKeyKind::kJoined, 'iapt', 'irwy'},
              {"database\\ilsglob.dbi", "DATABASE\\ILSGLOB.DBI", EDatabaseKeyKind::kGlobeTile, 'ilat', 'ilon'},
              {"database\\ilslocal.dbi", "DATABASE\\ILSLOCAL.DBI", EDatabaseKeyKind::kLocalizer, 'ilat', 'ilon'})

ZAV_INDEX_SET(BuildNavaidIndexes, "DATABASE\\NAVAID.DBD",
              {"database\\navaid.dbi", "DATABASE\\NAVAID.DBI", EDatabaseKeyKind::kGlobeTile, 'nlat', 'nlon'},
              {"database\\navvorid.dbi", "DATABASE\\NAVVORID.DBI", EDatabaseKeyKind::kVOROnly, 'naid', 0},
              {"database\\navndbid.dbi", "DATABASE\\NAVNDBID.DBI", EDatabaseKeyKind::kNDBOnly, 'naid', 0},
              {"database\\navvornm.dbi", "DATABASE\\NAVVORNM.DBI", EDatabaseKeyKind::kVOROnly, 'nnam', 0},
              {"database\\navndbnm.dbi", "DATABASE\\NAVNDBNM.DBI", EDatabaseKeyKind::kNDBOnly, 'nnam', 0})

ZAV_INDEX_SET(BuildCommIndexes, "DATABASE\\COMM.DBD",
              {"database\\comm.dbi", "DATABASE\\COMM.DBI", EDatabaseKeyKind::kSingle, 'capt', 0},
              {"database\\commglob.dbi", "DATABASE\\COMMGLOB.DBI", EDatabaseKeyKind::kGlobeTile, 'clat', 'clon'})

ZAV_INDEX_SET(BuildWaypointIndexes, "DATABASE\\WAYPOINT.DBD",
              {"database\\waypoint.dbi", "DATABASE\\WAYPOINT.DBI", EDatabaseKeyKind::kGlobeTile, 'wlat', 'wlon'},
              {"database\\wptname.dbi", "DATABASE\\WPTNAME.DBI", EDatabaseKeyKind::kSingle, 'wnam', 0},
              {"database\\waykey.dbi", "DATABASE\\WAYKEY.DBI", EDatabaseKeyKind::kSingle, 'wkey', 0})

ZAV_INDEX_SET(BuildObstacleIndexes, "DATABASE\\OBSTRUCT.DBD",
              {"database\\obstglob.dbi", "DATABASE\\OBSTGLOB.DBI", EDatabaseKeyKind::kGlobeTile, 'olat', 'olon'})

#undef ZAV_INDEX_SET

void CDatabaseEditor::SortByMasterKey(const char* dataPath, const char* templatePath)
{
    // Only the header is read through this handle, but opening it for update ends the sort at
    // once, and silently, when the file cannot be opened for writing.
    FILE* file = kegOpenDisk(dataPath, "r+b");
    if (!file) return;
    SDatabaseHeader header;
    if (!readDatabaseHeader(file, header)) {
        std::fclose(file);
        return;
    }
    // The file is closed before ReadTemplate, which can raise and would leave the handle open, and
    // before the contents are replaced at the end.
    std::fclose(file);
    ReadTemplate(templatePath, header.recordSize);
    const SDatabaseField* master = mTemplate.master();
    std::vector<uint8_t> bytes;
    // A template without a master field leaves the table unsorted and unchanged.
    if (!master || !readDatabaseDiskFile(dataPath, bytes)) return;

    const size_t size = static_cast<size_t>(header.recordSize);
    const size_t count = static_cast<size_t>(header.count);
    // This points into bytes, which must not be resized while records is in use.
    uint8_t* records = bytes.data() + kDatabaseHeaderSize;
    std::vector<uint32_t> order(count);
    std::iota(order.begin(), order.end(), 0u);
    // Records with equal master fields keep their relative order. Sorting moves records to other
    // offsets, so index files built earlier no longer match the table and have to be deleted and
    // built again.
    std::stable_sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) {
        return compareDatabaseKeys(records + a * size + master->offset, records + b * size + master->offset,
                                   static_cast<size_t>(master->length)) < 0;
    });
    std::vector<uint8_t> sorted(count * size);
    int shown = -1;
    for (size_t i = 0; i < count; ++i) {
        // order[i] is the old position of the record that belongs at place i. An order of 2, 0, 1
        // puts the third record first.
        std::memcpy(&sorted[i * size], records + order[i] * size, size);
        // The screen is redrawn only when the whole percentage changes, at most 101 times however
        // large the table is. With 8 records the first shows 12% and the last 100%.
        const int percent = static_cast<int>((i + 1) * 100 / count);
        if (percent != shown) {
            shown = percent;
            databaseScreenClear();
            databaseScreenText(0, 0, databaseFormat("Sorting database by master records (%d%%)...", percent).c_str());
            databaseScreenShow();
        }
    }
    // The sorted records overwrite the old ones in place behind the header, so the header bytes
    // are written back as they were read.
    std::memcpy(records, sorted.data(), sorted.size());
    // Bytes past the records (a file that kept its length after a delete) stay.
    if (!platform::replaceFileContents(platform::resolvePath(dataPath),
                                       std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size())))
        raiseFileError("Unable to write database file (<<1>>).", dataPath, gMsgFileWriteError, __LINE__);
}
