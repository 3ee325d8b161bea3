#pragma once
// casklook's archive reader: one mounted archive of any of the three layouts,
// its directory sorted by name without regard to case, and for KEG2 its audit
// records. Every query opens the archive file anew; nothing stays open.
//
// KEG2 (all integers 32-bit little-endian, offsets from the start of the file):
//   header 96 bytes:  0 "KEG2", 4 CRC of bytes 8 to the end, 8 volume name[80],
//                     88 entry count N, 92 audit record count A
//   directory at 96:  N entries of 20 bytes in file order: 0 name offset in the
//                     names table, 4 size, 8 data offset, 12 time, 16 further word
//   names table:      from 96 + 20 N up to entry 0's data, NUL-terminated names
//   audit records:    A records of 312 bytes right after the data of entry N-1
// KEG and KGX are the engine's own layouts (foundation/keg_file.h); this reader
// takes the last four bytes of a KEG volume-name field (bytes 80-83) as the CRC
// of bytes 84 to the end of the file.
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace casklook {

inline constexpr int kKeg2HeaderSize = 96;
inline constexpr int kKeg2EntrySize = 20;
inline constexpr int kAuditRecordSize = 312;
// A names table of more than this many bytes per entry is taken as damage.
inline constexpr int kMaxNameBytesPerEntry = 256;

// The reader's versions. KGX mounts as 0, like an empty reader.
inline constexpr int kVersionNone = 0;
inline constexpr int kVersionKeg = 1;
inline constexpr int kVersionUnchecked = 100;  // a KEG version without a checksum
inline constexpr int kVersionKeg2 = 200;

struct KegDirEntry {
    const char* name = nullptr;  // member path with backslashes, in the reader's names buffer
    int32_t size = 0;
    int32_t offset = 0;   // of the data, from the start of the archive file
    int32_t time = 0;     // seconds since 1970 UTC; the archive's time for KEG and KGX
    int32_t further = 0;  // carried, not interpreted: KEG2 word 16, KGX word 76, 0 for KEG
};

// One audit record of a KEG2 archive as it lies in the file.
struct KegAuditRecord {
    char user[32] = {};      // NUL-terminated unless it fills the field
    int32_t time = 0;        // of the action, seconds since 1970 UTC
    int32_t action = 0;      // 0 add, 1 remove, 2 change
    char fileName[272] = {}; // the member's path

    // The texts up to their first NUL, never past their fields.
    std::string userName() const;
    std::string memberName() const;

    // Fills the record from its 312 bytes in the file.
    void decode(const uint8_t* bytes);
};

struct KegFileInfo;

class CKegFile {
public:
    CKegFile() = default;
    ~CKegFile() = default;
    CKegFile(const CKegFile&) = delete;
    CKegFile& operator=(const CKegFile&) = delete;

    // Mounts an archive; a failure leaves the reader empty and says nothing
    // (the caller reports it). The extension ".kgx", in any case, selects KGX;
    // otherwise a file that starts with "KEG2" is KEG2 and any other is KEG.
    bool mount(const std::string& path);
    void unmount();

    // Compares the CRC stored in the header with the CRC of the file after it.
    // False without an archive, for KGX and for a version without a checksum.
    bool verifyCRC() const;
    // The CRC of entry n's data (n indexes the sorted entries).
    uint32_t computeOneFileCRC(int n) const;
    // Reads audit record n from the file.
    void getAuditRecord(int n, KegAuditRecord& record) const;
    // The index of the entry of that name, compared without case, or -1.
    int findEntry(const std::string& name) const;
    void getFileInfo(int n, KegFileInfo& info) const;

    bool isMounted() const { return !mArchivePath.empty(); }
    int version() const { return mVersion; }
    const std::string& archivePath() const { return mArchivePath; }
    int32_t archiveTime() const { return mArchiveTime; }
    const std::string& volumeName() const { return mVolumeName; }
    int entryCount() const { return static_cast<int>(mEntries.size()); }
    const std::vector<KegDirEntry>& entries() const { return mEntries; }
    const KegDirEntry& entry(int n) const { return mEntries[static_cast<size_t>(n)]; }
    int auditCount() const { return mAuditCount; }
    int64_t auditStart() const { return mAuditStart; }

private:
    bool readKeg2(FILE* file, int64_t fileSize, std::vector<int64_t>& nameOffsets, int64_t& namesSize);
    bool readEngineLayout(FILE* file, bool kgx, std::vector<int64_t>& nameOffsets, int64_t& namesSize);

    int mVersion = kVersionNone;
    std::string mArchivePath;
    int32_t mArchiveTime = 0;
    std::string mVolumeName;
    std::vector<KegDirEntry> mEntries;
    int mAuditCount = 0;
    std::unique_ptr<char[]> mNames;
    int64_t mAuditStart = 0;
};

// Byte order of names without regard to ASCII case: the order of the sorted
// directory and of its binary search.
int compareNoCase(std::string_view a, std::string_view b);

}  // namespace casklook
