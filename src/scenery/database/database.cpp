/*
 * Reads and edits tables of fixed-size records, with an optional sorted index and a template that
 * describes the fields. The opening methods build file names and meet in openTable, which closes
 * the old table, checks the header and only then loads template and index. Find returns record
 * offsets from the index for ReadRecordAt to fetch, while FindMasterKey searches the table itself.
 * Successful reads leave the record in mRecord and its number in mCurrent, on which Next and
 * UpdateCurrentRecord depend. Edits need a file opened for writing, go through writeAt and end in
 * writeHeader.
 */
#include "scenery/database/database.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <ctime>

#include "foundation/streams/byte_order.h"
#include "foundation/archives/keg_file.h"
#include "foundation/archives/keg_manager.h"
#include "foundation/archives/keg_support.h"
#include "scenery/database/database_file_cache.h"
#include "scenery/database/database_key.h"
#include "scenery/database/record_list.h"

namespace {

const char* const kFolder = "database";
// Templates are a few kilobytes; anything far larger is not one.
constexpr int64_t kMaxTemplateBytes = 1 << 20;

// The first `size` bytes of a file opened by openFile: from its image, or
// read where the file stands.
bool readHead(FILE* file, const std::string* image, uint8_t* bytes, size_t size)
{
    // An image shorter than the request is refused before any byte is copied. In the file case the
    // read moves the file position, so callers note the base position first.
    if (image) {
        if (image->size() < size) return false;
        std::memcpy(bytes, image->data(), size);
        return true;
    }
    return std::fread(bytes, 1, size, file) == size;
}

const uint8_t* imageBytes(const std::shared_ptr<const std::string>& image)
{
    return reinterpret_cast<const uint8_t*>(image->data());
}

// Parsed templates by the image they were parsed from and the record size
// they were checked against: the tables are opened again for every airport
// and runway end, and an image's bytes never change. Each entry keeps its
// image, so no other image can take its address.
struct SParsedTemplate {
    std::shared_ptr<const std::string> image;
    int32_t recordSize = 0;
    std::shared_ptr<const SDatabaseTemplate> parsed;
};
// Each thread keeps its own list, so no lock is needed, at the price of parsing a template once
// per thread.
thread_local std::vector<SParsedTemplate> tParsedTemplates;
constexpr size_t kMaxParsedTemplates = 16;

bool endsWith(const std::string& text, const char* tail)
{
    const size_t n = std::strlen(tail);
    return text.size() >= n && text.compare(text.size() - n, n, tail) == 0;
}

// Modes that change the file open it on disk, never in an archive.
bool isWritingMode(const char* mode)
{
    // A plus sign counts just as the second character, so a mode for updating has to be spelled
    // like "r+b".
    return mode[0] == 'w' || mode[0] == 'a' || (mode[0] != 0 && mode[1] == '+');
}

STag readTag(const uint8_t* bytes)
{
    return STag::fromChars(reinterpret_cast<const char*>(bytes));
}

void writeTag(uint8_t* bytes, STag tag)
{
    // Four bytes and no terminator; the byte after the tag belongs to the next part of the header.
    std::memcpy(bytes, tag.getText(), 4);
}

}  // namespace

void SDatabaseHeader::read(const uint8_t bytes[kDatabaseHeaderSize])
{
    // Fills the fields without judging them. openTable checks size and count before anything
    // relies on them.
    id = readTag(bytes);
    changeTime = static_cast<int32_t>(loadLE32(bytes + 12));
    count = static_cast<int32_t>(loadLE32(bytes + 16));
    recordSize = static_cast<int32_t>(loadLE32(bytes + 20));
}

void SDatabaseHeader::write(uint8_t bytes[kDatabaseHeaderSize]) const
{
    // Clears the bytes that have no field, which suits a new table. An existing one is patched by
    // writeHeader instead, to keep them.
    std::memset(bytes, 0, kDatabaseHeaderSize);
    writeTag(bytes, id);
    storeLE32(bytes + 12, static_cast<uint32_t>(changeTime));
    storeLE32(bytes + 16, static_cast<uint32_t>(count));
    storeLE32(bytes + 20, static_cast<uint32_t>(recordSize));
}

void SIndexHeader::read(const uint8_t bytes[kIndexHeaderSize])
{
    // The marker at the start is not looked at here; isValid needs the raw bytes as well for that
    // reason.
    version = static_cast<int32_t>(loadLE32(bytes + 8));
    buildTime = static_cast<int32_t>(loadLE32(bytes + 12));
    count = static_cast<int32_t>(loadLE32(bytes + 16));
    entrySize = static_cast<int32_t>(loadLE32(bytes + 20));
    keyField = readTag(bytes + 56);
    keyType = static_cast<char>(bytes[61]);
    keyLength = static_cast<int32_t>(loadLE32(bytes + 64));
}

void SIndexHeader::write(uint8_t bytes[kIndexHeaderSize]) const
{
    std::memset(bytes, 0, kIndexHeaderSize);
    std::memcpy(bytes, "indx", 4);
    storeLE32(bytes + 8, static_cast<uint32_t>(version));
    storeLE32(bytes + 12, static_cast<uint32_t>(buildTime));
    storeLE32(bytes + 16, static_cast<uint32_t>(count));
    storeLE32(bytes + 20, static_cast<uint32_t>(entrySize));
    writeTag(bytes + 56, keyField);
    bytes[61] = static_cast<uint8_t>(keyType);
    storeLE32(bytes + 64, static_cast<uint32_t>(keyLength));
}

bool SIndexHeader::isValid(const uint8_t bytes[kIndexHeaderSize]) const
{
    // An entry is the key followed by a 4-byte record offset, so a 12-byte key needs entries of
    // 16. The key length is bounded before 4 is added, so the sum cannot overflow.
    return std::memcmp(bytes, "indx", 4) == 0 && keyLength > 0 && keyLength <= kMaxDatabaseRecordSize &&
           entrySize == keyLength + 4 && count >= 0;
}

int32_t databaseTimeNow()
{
    return static_cast<int32_t>(std::time(nullptr));
}

const std::shared_ptr<const SDatabaseTemplate>& CDatabase::noTemplate()
{
    // One shared empty template stands for "no fields". openTable and loadTemplate assign it
    // instead of null, so later code can call mTemplate->master() without a null test.
    static const std::shared_ptr<const SDatabaseTemplate> none = std::make_shared<const SDatabaseTemplate>();
    return none;
}

CDatabase::~CDatabase()
{
    Close();
}

// A null return alone does not mean failure: the contents may have come back in image instead.
// Failure is both being null, with size 0.
FILE* CDatabase::openFile(const std::string& name, const char* mode, bool direct, int64_t& size,
                          std::shared_ptr<const std::string>& image) const
{
    size = 0;
    image.reset();
    FILE* file = nullptr;
    if (direct) {
        file = kegOpenDisk(kegMakePath(kFolder, name.c_str()).c_str(), mode);
        if (!file) return nullptr;
        // Measures the size by seeking to the end, then returns to the start, where openTable
        // takes its base position.
        std::fseek(file, 0, SEEK_END);
        size = std::ftell(file);
        std::fseek(file, 0, SEEK_SET);
        return file;
    }
    // Archive members come first, as kegOpen takes them; a file on disk is
    // read from its shared image.
    const std::string path = kegMakePath(kFolder, name.c_str());
    // A name found in an archive skips the shared image, so the archive copy wins over a file on
    // disk with the same path.
    if (!(gKegManager && gKegManager->contains(kegUpper(path.c_str()).c_str()))) {
        image = databaseFileImage(path);
        if (image) {
            size = static_cast<int64_t>(image->size());
            return nullptr;
        }
    }
    file = mPlainFile ? kegOpenDirect(kFolder, name.c_str(), mode) : kegOpen(kFolder, name.c_str(), mode);
    if (file) size = kegGetOpenFileSize(file, kFolder, name.c_str());
    return file;
}

void CDatabase::closeFile(FILE*& file, bool direct) const
{
    if (!file) return;
    // The flag must tell how the file was opened, because the two kinds are closed by different
    // functions. The pointer is cleared afterwards, so closing twice does nothing.
    if (direct) std::fclose(file);
    else kegClose(file);
    file = nullptr;
}

void CDatabase::Close()
{
    // Must run before mDirectData is reset at the end, or a file opened on disk would be closed
    // the wrong way.
    closeFile(mDataFile, mDirectData);
    closeFile(mIndexFile, false);
    mDataImage.reset();
    mIndexImage.reset();
    // The block readers were given raw pointers into the image or the file, so they are emptied
    // along with them. The headers and the template stay until openTable resets them.
    mRecordBlocks.reset(nullptr, 0, 0, 0, 0);
    mEntryBlocks.reset(nullptr, 0, 0, 0, 0);
    mRecord.clear();
    mCurrent = 0;
    mDirectData = false;
}

CDatabase& CDatabase::Open(const char* table, const char* mode, bool plainFile)
{
    // "rwy" becomes RWY.DBD with RWY.DBI and RWY.DBT beside it. A name that already ends in DBD is
    // kept, and cutting three characters leaves the dot for the other extensions.
    std::string name = kegUpper(table ? table : "");
    if (!endsWith(name, "DBD")) name += ".DBD";
    std::string index = name.substr(0, name.size() - 3) + "DBI";
    return openTable(name, &index, name.substr(0, name.size() - 3) + "DBT", mode, plainFile);
}

CDatabase& CDatabase::OpenWithIndex(const char* table, const char* index, const char* mode, bool plainFile)
{
    std::string name = kegUpper(table ? table : "");
    if (!endsWith(name, "DBD")) name += ".DBD";
    // Just the index name is free here; the template still follows the table's name. OpenIndex
    // adds .DBI when the name has no dot.
    std::string indexName = index ? index : "";
    return openTable(name, &indexName, name.substr(0, name.size() - 3) + "DBT", mode, plainFile);
}

CDatabase& CDatabase::OpenWithTemplate(const char* table, const char* templateName, bool create, STag tableID,
                                       const char* mode)
{
    std::string name = table ? table : "";
    if (!endsWith(kegUpper(name.c_str()), "DBD")) name += ".DBD";
    std::string templ = templateName ? templateName : "";
    // Cut at the first dot, so "rwy.old" and "rwy" both lead to rwy.DBT.
    const size_t dot = templ.find('.');
    templ = (dot == std::string::npos ? templ : templ.substr(0, dot)) + ".DBT";
    std::string index = name.substr(0, name.size() - 3) + "DBI";
    openTable(name, &index, templ, mode, false);
    // Creation is a second attempt, made when the caller allows it and the first opening left no
    // table open.
    if (isOpen() || !create) return *this;

    // A new table: its header alone, with the record size its template gives.
    loadTemplate(templ);
    SDatabaseHeader header;
    header.id = tableID;
    // The size comes from the template, so the template has to be loaded first. A size of 0 or
    // less would be turned down by the check in the final openTable.
    header.recordSize = mTemplate->recordSize();
    uint8_t bytes[kDatabaseHeaderSize];
    header.write(bytes);
    if (FILE* file = kegOpenDisk(kegMakePath("DATABASE", name.c_str()).c_str(), "wb")) {
        std::fwrite(bytes, 1, sizeof bytes, file);
        std::fclose(file);
    }
    // Opens the table again in the caller's mode, so the new header passes through the same checks
    // as any other.
    return openTable(name, &index, templ, mode, false);
}

CDatabase& CDatabase::openTable(const std::string& dataName, const std::string* indexName,
                                const std::string& templateName, const char* mode, bool plainFile)
{
    // Comes first because it still needs the old mDirectData and releases what the old table held.
    // The resets below then keep a failed opening from showing the former table's header or
    // fields.
    Close();
    mFirstMatch = false;
    mHeader = SDatabaseHeader();
    mIndexHeader = SIndexHeader();
    mTemplate = noTemplate();
    mDataBase = mDataSize = mIndexBase = 0;
    mPlainFile = plainFile;
    // A null or empty mode means read only.
    if (!mode || !*mode) mode = "rb";

    mDirectData = isWritingMode(mode);
    int64_t size = 0;
    mDataFile = openFile(dataName, mode, mDirectData, size, mDataImage);
    if (!isOpen()) return *this;
    // Taken before readHead moves the file. Later offsets are relative to this point, since an
    // opened file need not stand at position 0.
    mDataBase = mDataFile ? std::ftell(mDataFile) : 0;
    uint8_t bytes[kDatabaseHeaderSize];
    bool good = size >= kDatabaseHeaderSize && readHead(mDataFile, mDataImage.get(), bytes, sizeof bytes);
    if (good) {
        mHeader.read(bytes);
        // The end of the last record must lie within the file: 10 records of 40 bytes need 400
        // bytes after the header. Bytes beyond that are accepted. The positive record size is what
        // lets ReadRecordAt divide by it.
        good = mHeader.recordSize > 0 && mHeader.recordSize <= kMaxDatabaseRecordSize && mHeader.count >= 0 &&
               databaseRecordOffset(mHeader.count, mHeader.recordSize) <= size;
    }
    if (!good) {
        Close();
        mHeader = SDatabaseHeader();
        return *this;
    }
    mDataSize = size;
    if (mDataImage)
        mRecordBlocks.reset(imageBytes(mDataImage), kDatabaseHeaderSize, mHeader.recordSize, size);
    else
        mRecordBlocks.reset(mDataFile, mDataBase, kDatabaseHeaderSize, mHeader.recordSize, size);
    // Sized once to a full record; readRecord copies exactly this many bytes.
    mRecord.assign(static_cast<size_t>(mHeader.recordSize), 0);
    // Needs the header's record size, against which the template is checked, so it cannot move up.
    loadTemplate(templateName);
    if (indexName) OpenIndex(indexName->c_str());
    return *this;
}

void CDatabase::loadTemplate(const std::string& name)
{
    mTemplate = noTemplate();
    int64_t size = 0;
    std::shared_ptr<const std::string> image;
    FILE* file = openFile(name, "rt", false, size, image);
    if (image) {
        for (const SParsedTemplate& kept : tParsedTemplates) {
            // Comparing the image pointers is enough because the kept entry holds its image alive.
            // The record size is part of the key, since the same text may be checked against
            // another table.
            if (kept.image == image && kept.recordSize == mHeader.recordSize) {
                mTemplate = kept.parsed;
                return;
            }
        }
    } else if (!file) {
        return;
    }
    auto parsed = std::make_shared<SDatabaseTemplate>();
    // An empty or oversized template is not parsed and gives a table without fields. That result
    // is remembered too, so it is not tried again for the same image.
    if (size > 0 && size <= kMaxTemplateBytes) {
        std::string text;
        if (!image) {
            text.assign(static_cast<size_t>(size), '\0');
            // Text mode can deliver fewer bytes than the file size, so the string is cut to what
            // was really read.
            text.resize(std::fread(text.data(), 1, text.size(), file));
        }
        const std::string& bytes = image ? *image : text;
        // A template that cannot be trusted leaves the table without fields.
        parseDatabaseTemplate(bytes.data(), bytes.size(), mHeader.recordSize, *parsed);
    }
    closeFile(file, false);
    mTemplate = std::move(parsed);
    if (image) {
        // When 16 entries are reached the whole list is dropped. Templates in use survive, because
        // the databases share ownership of them.
        if (tParsedTemplates.size() >= kMaxParsedTemplates) tParsedTemplates.clear();
        tParsedTemplates.push_back({image, mHeader.recordSize, mTemplate});
    }
}

void CDatabase::OpenIndex(const char* index)
{
    // The old index is dropped before the new one is tried, so a failed opening leaves the table
    // without an index, not with the former one.
    closeFile(mIndexFile, false);
    mIndexImage.reset();
    mEntryBlocks.reset(nullptr, 0, 0, 0, 0);
    mIndexHeader = SIndexHeader();
    mIndexBase = 0;
    std::string name = kegUpper(index ? index : "");
    if (name.find('.') == std::string::npos) name += ".DBI";
    int64_t size = 0;
    mIndexFile = openFile(name, "rb", false, size, mIndexImage);
    // A missing index is no error: the table stays open, and Find returns an empty list.
    if (!hasIndex()) return;
    mIndexBase = mIndexFile ? std::ftell(mIndexFile) : 0;
    uint8_t bytes[kIndexHeaderSize];
    bool good = size >= kIndexHeaderSize && readHead(mIndexFile, mIndexImage.get(), bytes, sizeof bytes);
    if (good) {
        mIndexHeader.read(bytes);
        // The count is widened to 64 bits before multiplying, so a huge count cannot wrap round
        // and pass the size check.
        good = mIndexHeader.isValid(bytes) &&
               kIndexHeaderSize + static_cast<int64_t>(mIndexHeader.count) * mIndexHeader.entrySize <= size;
    }
    if (!good) {
        closeFile(mIndexFile, false);
        mIndexImage.reset();
        mIndexHeader = SIndexHeader();
        return;
    }
    if (mIndexImage)
        mEntryBlocks.reset(imageBytes(mIndexImage), kIndexHeaderSize, mIndexHeader.entrySize, size);
    else
        mEntryBlocks.reset(mIndexFile, mIndexBase, kIndexHeaderSize, mIndexHeader.entrySize, size);
}

CRecordList CDatabase::Find(const void* key, int32_t length, int32_t maxCount)
{
    CRecordList list(mHeader.id);
    if (!hasIndex() || !key) return list;
    const int32_t keyLength = mIndexHeader.keyLength;
    // A length from 1 to keyLength - 1 compares just that many leading bytes, which finds keys by
    // prefix. Any other length means the full key, and then the caller's buffer has to hold
    // keyLength bytes.
    const int32_t n = length > 0 && length < keyLength ? length : keyLength;
    const uint8_t* entry = nullptr;
    // Reading an entry also moves the shared entry pointer, and the collecting loop below relies
    // on that to reach the offset.
    auto readEntry = [&](int32_t i) { return (entry = mEntryBlocks.unit(i)) != nullptr; };
    auto matches = [&](int32_t i) { return readEntry(i) && compareDatabaseKeys(key, entry, static_cast<size_t>(n)) == 0; };

    int32_t lo = 0, hi = mIndexHeader.count - 1, found = -1;
    while (lo <= hi) {
        const int32_t mid = lo + (hi - lo) / 2;
        // An entry that cannot be read ends the search with an empty list.
        if (!readEntry(mid)) return list;
        const int c = compareDatabaseKeys(key, entry, static_cast<size_t>(n));
        if (c == 0) {
            // With keys A, B, B, B, C the first probe hits index 2. The walk back stops at 1, and
            // the loop then collects 1 to 3, so duplicates come out in index order.
            found = mid;
            break;
        }
        if (c < 0) hi = mid - 1;
        else lo = mid + 1;
    }
    if (found < 0) return list;
    while (found > 0 && matches(found - 1)) --found;
    for (int32_t i = found; i < mIndexHeader.count && matches(i); ++i) {
        // The offset sits right behind the key, in the entry that matches(i) has just read.
        const int32_t offset = static_cast<int32_t>(loadLE32(entry + keyLength));
        list.Add(&offset, sizeof offset);
        if (mFirstMatch) break;
        // A maxCount of 0 or less sets no limit.
        if (maxCount > 0 && list.GetCount() >= maxCount) break;
    }
    return list;
}

CRecordList CDatabase::FindText(const char* text)
{
    // One byte longer than the key and filled with zeros, so short text is padded and long text
    // cut: with a 4-byte key, "ABCDE" is searched as ABCD. This supplies the full key that a
    // length of 0 asks of Find.
    std::vector<char> key(static_cast<size_t>(hasIndex() ? mIndexHeader.keyLength : 0) + 1, '\0');
    for (size_t i = 0; text && text[i] && i + 1 < key.size(); ++i) key[i] = text[i];
    return Find(key.data(), 0);
}

bool CDatabase::readRecord(int32_t index)
{
    // index counts from 0 while mCurrent counts from 1, so after reading index 4 mCurrent is 5,
    // which is also the index Next reads. A failed read changes neither mCurrent nor mRecord.
    if (!isOpen() || index < 0 || index >= mHeader.count) return false;
    const uint8_t* bytes = mRecordBlocks.unit(index);
    if (!bytes) return false;
    std::memcpy(mRecord.data(), bytes, mRecord.size());
    mCurrent = index + 1;
    return true;
}

int CDatabase::ReadRecordAt(int32_t offset, void* out, int32_t length)
{
    if (!isOpen() || offset < kDatabaseHeaderSize) return 0;
    // Offsets count from the start of the table, header included. With 40-byte records a relative
    // offset of 80 is index 2, while 85 falls inside a record and is refused.
    const int32_t relative = offset - kDatabaseHeaderSize;
    // Offsets come from index files: only the start of a record names one.
    if (relative % mHeader.recordSize != 0) return 0;
    if (!readRecord(relative / mHeader.recordSize)) return 0;
    GetCurrentRecord(out, length);
    return 1;
}

void CDatabase::GetCurrentRecord(void* out, int32_t length) const
{
    if (!out || length <= 0 || mRecord.empty()) return;
    // A short buffer gets the beginning of the record; in a longer one the bytes past the record
    // are left as they were.
    std::memcpy(out, mRecord.data(), std::min(static_cast<size_t>(length), mRecord.size()));
}

// Binary search in the table itself, which must be sorted by the master field. Callers have to
// check that the template has one. Probing goes through readRecord, so mRecord and mCurrent move
// even when nothing is found.
int32_t CDatabase::searchMaster(const uint8_t* key, bool& found)
{
    const SDatabaseField& master = *mTemplate->master();
    int32_t lo = 0, hi = mHeader.count - 1;
    found = false;
    while (lo <= hi) {
        const int32_t mid = lo + (hi - lo) / 2;
        if (!readRecord(mid)) return lo;
        const int c = compareDatabaseKeys(key, mRecord.data() + master.offset, static_cast<size_t>(master.length));
        // On a hit mRecord already holds the match. Among duplicates it is whichever one the
        // probing meets, not necessarily the first.
        if (c == 0) {
            found = true;
            return mid;
        }
        if (c < 0) hi = mid - 1;
        else lo = mid + 1;
    }
    // Without a hit lo is the place where the key belongs: for 25 among 10, 20 and 30 it is 2,
    // just before 30.
    return lo;
}

int CDatabase::FindMasterKey(const void* key, void* out, int32_t length)
{
    if (!isOpen() || !key || !mTemplate->master()) return 0;
    const SDatabaseField& master = *mTemplate->master();
    // The key may be the caller's short text: take it up to its field's length.
    std::vector<uint8_t> search(static_cast<size_t>(master.length), 0);
    const auto* text = static_cast<const uint8_t*>(key);
    // The rest of the buffer stays zero, so text shorter than the field is compared in its padded
    // form.
    std::memcpy(search.data(), text, databaseFieldTextLength(text, search.size()));
    bool found = false;
    searchMaster(search.data(), found);
    if (!found) return 0;
    GetCurrentRecord(out, length);
    return 1;
}

void CDatabase::First()
{
    if (mHeader.count > 0) readRecord(0);
}

bool CDatabase::Next()
{
    // mCurrent is 0 after opening, so a first call without First() reads the first record.
    if (mCurrent >= mHeader.count) return false;
    return readRecord(mCurrent);
}

bool CDatabase::writeAt(int64_t offset, const void* bytes, size_t size)
{
    // Lets InsertRecord write an empty tail when the new record goes at the end.
    if (size == 0) return true;
    // Records read before are stale now.
    mRecordBlocks.forget(std::max(mDataSize, offset + static_cast<int64_t>(size)));
    // A stream used for both reading and writing needs a seek between the two, so the position is
    // set here even when it may already be right.
    std::fseek(mDataFile, static_cast<long>(mDataBase + offset), SEEK_SET);
    return std::fwrite(bytes, 1, size, mDataFile) == size;
}

void CDatabase::writeHeader()
{
    uint8_t bytes[kDatabaseHeaderSize];
    // Only the fields this object knows change; the reserved bytes stay as read.
    std::fseek(mDataFile, static_cast<long>(mDataBase), SEEK_SET);
    // If the old header cannot be read back, nothing is written over it.
    if (std::fread(bytes, 1, sizeof bytes, mDataFile) != sizeof bytes) return;
    storeLE32(bytes + 12, static_cast<uint32_t>(mHeader.changeTime));
    storeLE32(bytes + 16, static_cast<uint32_t>(mHeader.count));
    writeAt(0, bytes, sizeof bytes);
    // Also pushes out the record bytes written just before, since they sit in the same stream's
    // buffer.
    std::fflush(mDataFile);
}

void CDatabase::InsertRecord(const void* record, int32_t length, bool allowDuplicates)
{
    // A table served from an image has no mDataFile, so it cannot be edited. The record must have
    // exactly the table's size.
    if (!mDataFile || !record || length != mHeader.recordSize || !mTemplate->master()) return;
    const SDatabaseField& master = *mTemplate->master();
    // Copied before the search, because searchMaster overwrites mRecord.
    const std::vector<uint8_t> fresh(static_cast<const uint8_t*>(record), static_cast<const uint8_t*>(record) + length);
    bool found = false;
    const int32_t place = searchMaster(fresh.data() + master.offset, found);
    if (found && !allowDuplicates) {
        // Nothing is written, but the refused record becomes the current contents. mCurrent stays
        // on the existing record with that key, so UpdateCurrentRecord would then replace that
        // one.
        mRecord = fresh;
        return;
    }
    const int64_t start = databaseRecordOffset(place, mHeader.recordSize);
    const int64_t end = databaseRecordOffset(mHeader.count, mHeader.recordSize);
    // Holds the records from the insertion point on. With 3 records of 40 bytes and place 1, 80
    // bytes are read, then written back 40 bytes further along after the new record has gone in.
    std::vector<uint8_t> tail(static_cast<size_t>(end - start));
    std::fseek(mDataFile, static_cast<long>(mDataBase + start), SEEK_SET);
    if (!tail.empty() && std::fread(tail.data(), 1, tail.size(), mDataFile) != tail.size()) return;
    if (!writeAt(start, fresh.data(), fresh.size())) return;
    if (!writeAt(start + length, tail.data(), tail.size())) return;
    // Raised after both writes succeed, so the count in the header does not cover a record that
    // failed to go in.
    ++mHeader.count;
    // The maximum matters when the file has bytes past its last record: the table then grows into
    // them and the size stays the same.
    mDataSize = std::max(mDataSize, end + length);
    mHeader.changeTime = databaseTimeNow();
    writeHeader();
    mRecord = fresh;
    mCurrent = place + 1;
}

void CDatabase::AppendRecord(const void* record, int32_t length)
{
    if (!mDataFile || !record || length != mHeader.recordSize) return;
    // Goes behind the last record without looking at its key, so it needs no template. Callers
    // that use the master key search must append in sorted order.
    const int64_t end = databaseRecordOffset(mHeader.count, mHeader.recordSize);
    if (!writeAt(end, record, static_cast<size_t>(length))) return;
    ++mHeader.count;
    mDataSize = std::max(mDataSize, end + length);
    mHeader.changeTime = databaseTimeNow();
    writeHeader();
    mRecord.assign(static_cast<const uint8_t*>(record), static_cast<const uint8_t*>(record) + length);
    // The new record is now the last, so Next returns false until the position is moved.
    mCurrent = mHeader.count;
}

void CDatabase::UpdateCurrentRecord(const void* record, int32_t length)
{
    if (!mDataFile || !record || length != mHeader.recordSize) return;
    // Needs a record read or written earlier; right after opening mCurrent is 0 and nothing
    // happens.
    if (mCurrent < 1 || mCurrent > mHeader.count) return;
    if (!writeAt(databaseRecordOffset(mCurrent - 1, mHeader.recordSize), record, static_cast<size_t>(length))) return;
    // Reads the record back, so mRecord shows what the table now holds. The record keeps its place
    // even if its master key changed, so a new key has to fit between its neighbours.
    readRecord(mCurrent - 1);
    mHeader.changeTime = databaseTimeNow();
    writeHeader();
}
