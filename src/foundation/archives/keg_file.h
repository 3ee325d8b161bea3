#pragma once
// One mounted KEG or KGX archive: a single file that bundles many member files
// under their relative paths (ART\TILEGRN.RAW, WORLD\EDITTEMP.SIT), stored whole
// and uncompressed. The directory is read once when the archive is mounted; the
// archive file itself is opened anew for every member that is read.
//
// File layouts (all integers 32-bit little-endian):
//
//   KEG  header  84 bytes:  0 count, 4 volume name[80]
//        entry   40 bytes:  0 name[32], 32 size, 36 offset
//   KGX  header 272 bytes:  0 order tag, 4 volume name[256], 260 count,
//                           264 reserved, 268 archive checksum
//        entry   80 bytes:  0 name[64], 64 size, 68 offset, 72 time, 76 checksum
//
// The entries follow the header directly. Names are NUL-terminated inside their
// fields, upper case, and sorted in byte order, so lookups are binary searches.
// In a KGX file every member's bytes are followed by one zero byte that belongs
// to no member. Offsets count from the start of the archive file; times are
// seconds since 1 January 1970 UTC.
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

class CKegFile;
class StringList;

inline constexpr uint32_t kKegHeaderSize = 84;
inline constexpr uint32_t kKegEntrySize = 40;
inline constexpr uint32_t kKegNameSize = 32;
inline constexpr uint32_t kKegVolumeNameSize = 80;

inline constexpr uint32_t kKgxHeaderSize = 272;
inline constexpr uint32_t kKgxEntrySize = 80;
inline constexpr uint32_t kKgxNameSize = 64;
inline constexpr uint32_t kKgxVolumeNameSize = 256;

// Order tags of a KGX header, as integers whose high byte is the first character.
inline constexpr int32_t kKegOrderExtd = 0x65787464;  // 'extd': an ordinary archive
inline constexpr int32_t kKegOrderLast = 0x6C617374;  // 'last': searched after all others

// The stream buffer of an open archive file, in bytes.
inline constexpr int kKegStreamBufferSize = 0x4000;

// One directory entry in memory.
struct SKegMember {
    const char* name = nullptr;  // upper-case member name, inside the archive's name pool
    int32_t size = 0;            // member length in bytes
    int32_t offset = 0;          // first byte of the member, from the start of the archive file
    int32_t time = 0;            // last-write time (KGX); 0 for KEG members
    int32_t checksum = 0;        // member checksum (KGX); unused for KEG members
    CKegFile* archive = nullptr; // the archive that holds the entry
};

// Upper-cases a byte string with the runtime's single-byte mapping (a-z only).
std::string kegUpper(const char* text);

class CKegFile {
public:
    // An empty archive that holds nothing: order 'extd', not mounted (the archive
    // builder starts from one).
    CKegFile();
    // Mounts the archive at `path` (a backslash path, with or without extension:
    // system\zav2k and system\zav2k.kgx both open SYSTEM\ZAV2K.KGX, else
    // SYSTEM\ZAV2K.KEG). A missing archive throws when `required` is set and
    // otherwise stays unmounted; a damaged archive always throws.
    CKegFile(const char* path, bool required);
    virtual ~CKegFile();

    CKegFile(const CKegFile&) = delete;
    CKegFile& operator=(const CKegFile&) = delete;

    // Reads the header and the directory of an archive that `file` holds from
    // its first byte, checking every count, name and member range against the
    // file's length; leaves the file at the start of the data area. A damaged
    // archive throws VRK_WinException naming `path` and what is wrong.
    void readDirectory(FILE* file, bool kgx);

    // The entry whose name equals the upper-cased name, or null.
    const SKegMember* findMember(const char* name) const;
    // Opens the archive file positioned at the member's first byte (16 KB
    // stream buffer); null when the archive lacks the member. The caller reads
    // at most the member's size and closes the handle with fclose.
    FILE* openMember(const char* name, const char* mode) const;
    // The same for an entry findMember returned (always read-only).
    FILE* openMember(const SKegMember& member) const;
    // The member's size, -1 when absent.
    int32_t getMemberSize(const char* name) const;
    // True when the member exists and `time` is 0 or equals the member's time.
    bool hasMember(const char* name, int32_t time) const;
    // Copies entry `index` (0-based); false when the index is not below the count.
    bool getMember(uint32_t index, SKegMember& out) const;
    // Adds every member whose name starts with `prefix` (null or empty matches
    // all) and whose text after its last '.' equals the upper-cased
    // `extension`, in directory order, each as a new VRKStr; returns the number added.
    int collectFiles(const char* prefix, const char* extension, StringList& out) const;

    // The archive writer names the archive it builds; readDirectory then fills
    // in the rest from the file it wrote.
    void setPath(const char* path) { mPath = path ? path : ""; }
    void setVolumeName(const char* volumeName) { mVolumeName = volumeName ? volumeName : ""; }

    const char* getVolumeName() const { return mVolumeName.c_str(); }
    const char* getPath() const { return mPath.c_str(); }
    uint32_t getCount() const { return static_cast<uint32_t>(mMembers.size()); }
    int32_t getOrderTag() const { return mOrderTag; }
    int32_t getReserved() const { return mReserved; }
    int32_t getChecksum() const { return mChecksum; }
    bool isMounted() const { return (mFlags & kMounted) != 0; }

private:
    static constexpr uint32_t kMounted = 0x1;

    std::string mPath;         // the file name as opened, with extension, upper case
    std::string mVolumeName;   // from the header; empty when nothing was mounted
    int32_t mReserved = 0;     // the KGX header's reserved word
    int32_t mChecksum = 0;     // the KGX header's archive checksum (0 for KEG)
    int32_t mOrderTag = kKegOrderExtd;
    uint32_t mFlags = 0;
    std::unique_ptr<char[]> mNamePool;  // every member name, NUL-terminated, one after the other
    std::vector<SKegMember> mMembers;   // the directory in file order
};
