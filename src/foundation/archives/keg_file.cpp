/*
 * Mounts a KEG or KGX archive for reading and answers lookups in its directory. The constructor
 * picks the file on disk and has readDirectory check the directory and load it into memory, after
 * which that stream is closed. Lookups by name go through findMember, a binary search over the
 * loaded entries, and openMember opens the archive again for each caller. Member names are
 * pointers into one pool owned by the archive object, so whatever is handed out depends on that
 * object staying alive.
 */
#include "foundation/archives/keg_file.h"

#include "foundation/streams/byte_order.h"
#include "foundation/text/string_list.h"
#include "foundation/archives/keg_support.h"
#include "foundation/errors/vrk_exception.h"
#include "foundation/text/vrk_str.h"

#include <cstring>

namespace {

const char* const kKegFileSourceFile = "engine/keg";

int32_t readLE32(const unsigned char* bytes)
{
    return static_cast<int32_t>(loadLE32(bytes));
}

// Reports the caller's line, not its own. The checks in readDirectory rely on this call not
// returning: the code after them uses the values without testing again.
[[noreturn]] void raiseCorrupt(const std::string& path, const std::string& what, int line)
{
    const std::string message = "Corrupt KEG file : " + path + " (" + what + ")";
    raiseException(message.c_str(), gMsgFileReadError, kKegFileSourceFile, line);
}

// Byte order of the stored names: bytes compared as unsigned values, a shorter
// name before a longer one that it begins. An entry without a name sorts last.
int compareEntryName(const char* entryName, const std::string& key)
{
    if (entryName == nullptr || entryName[0] == '\0') return 1;
    return std::strcmp(entryName, key.c_str());  // strcmp compares as unsigned char
}

}  // namespace

// Changes only the letters a to z, whatever the locale, and leaves other bytes alone, so keys keep
// the byte order the search compares by. Null gives an empty string.
std::string kegUpper(const char* text)
{
    std::string result = text ? text : "";
    for (char& c : result)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return result;
}

CKegFile::CKegFile() = default;

CKegFile::CKegFile(const char* path, bool required)
{
    // The extension is dropped, unless the last dot lies in a folder name
    // (DATA.V2\MAPS keeps its whole text), so that the archive is found as .KGX
    // first and as .KEG second whatever the caller wrote.
    std::string base = path ? path : "";
    size_t dot = base.rfind('.');
    if (dot != std::string::npos && base.find_first_of("\\/", dot) == std::string::npos)
        base.resize(dot);

    std::string tried = base + ".KGX";
    bool kgx = true;
    FILE* file = kegOpenDisk(tried.c_str(), "rb");
    if (file == nullptr) {
        tried = base + ".KEG";
        kgx = false;
        file = kegOpenDisk(tried.c_str(), "rb");
    }
    // Set before the directory is read because raiseCorrupt puts it in its message, and openMember
    // later opens this same path. When neither file opens it holds the .KEG name.
    mPath = kegUpper(tried.c_str());
    if (file == nullptr) {
        if (required)
            raiseException((std::string("Unable to mount KEG file : ") + (path ? path : "")).c_str(),
                           gMsgUnexpectedError, kKegFileSourceFile, __LINE__);
        // An optional archive that is absent leaves an object without members and without
        // kMounted, so lookups simply find nothing.
        return;
    }

    try {
        readDirectory(file, kgx);
    } catch (...) {
        // The destructor does not run when a constructor throws, so the stream has to be closed
        // here.
        std::fclose(file);
        throw;
    }
    std::fclose(file);
    mFlags |= kMounted;
}

CKegFile::~CKegFile() = default;

// Works in two passes over the raw directory: the first validates every entry and adds up the name
// lengths, the second fills the members. No member is created until all entries have passed.
void CKegFile::readDirectory(FILE* file, bool kgx)
{
    mMembers.clear();
    mNamePool.reset();
    mVolumeName.clear();
    mReserved = 0;
    mChecksum = 0;
    // Stays in force for a KEG, whose header has no order tag to read.
    mOrderTag = kKegOrderExtd;

    // Everything below is checked against the file's real length, so a count or
    // member range from a damaged directory never makes us read or hand out
    // bytes beyond the file.
    if (std::fseek(file, 0, SEEK_END) != 0) raiseCorrupt(mPath, "the file cannot be read", __LINE__);
    long fileLength = std::ftell(file);
    if (fileLength < 0 || std::fseek(file, 0, SEEK_SET) != 0)
        raiseCorrupt(mPath, "the file cannot be read", __LINE__);
    const uint64_t length = static_cast<uint64_t>(fileLength);

    const uint32_t headerSize = kgx ? kKgxHeaderSize : kKegHeaderSize;
    const uint32_t entrySize = kgx ? kKgxEntrySize : kKegEntrySize;
    const uint32_t nameSize = kgx ? kKgxNameSize : kKegNameSize;

    // Serves both formats, so kKgxHeaderSize must not be smaller than kKegHeaderSize.
    unsigned char header[kKgxHeaderSize];
    if (length < headerSize || std::fread(header, headerSize, 1, file) != 1)
        raiseCorrupt(mPath, "the header is truncated", __LINE__);

    uint32_t count = 0;
    const unsigned char* volume = nullptr;
    size_t volumeSize = 0;
    if (kgx) {
        mOrderTag = readLE32(header + 0);
        volume = header + 4;
        volumeSize = kKgxVolumeNameSize;
        count = static_cast<uint32_t>(readLE32(header + 260));
        mReserved = readLE32(header + 264);
        mChecksum = readLE32(header + 268);
    } else {
        count = static_cast<uint32_t>(readLE32(header + 0));
        volume = header + 4;
        volumeSize = kKegVolumeNameSize;
    }
    size_t volumeLength = kegFieldLength(volume, volumeSize);
    if (volumeLength == volumeSize) raiseCorrupt(mPath, "the volume name has no terminator", __LINE__);

    // The product is taken in 64 bits: 100,000,000 entries of 80 bytes make 8,000,000,000, which
    // would wrap in 32. A negative stored count has become a huge unsigned one and is caught here
    // too, before the directory buffer is allocated.
    if (headerSize + static_cast<uint64_t>(count) * entrySize > length)
        raiseCorrupt(mPath, "the directory of " + std::to_string(count) +
                                " members runs past the end of the file", __LINE__);

    std::vector<unsigned char> directory(static_cast<size_t>(count) * entrySize);
    if (count > 0 && std::fread(directory.data(), directory.size(), 1, file) != 1)
        raiseCorrupt(mPath, "the directory cannot be read", __LINE__);

    size_t poolSize = 0;
    for (uint32_t i = 0; i < count; ++i) {
        const unsigned char* entry = directory.data() + static_cast<size_t>(i) * entrySize;
        size_t nameLength = kegFieldLength(entry, nameSize);
        if (nameLength == nameSize)
            raiseCorrupt(mPath, "the name of member " + std::to_string(i) + " has no terminator",
                         __LINE__);
        int32_t size = readLE32(entry + nameSize);
        int32_t offset = readLE32(entry + nameSize + 4);
        // The signs are tested first because the unsigned sum could wrap: offset -1 with size 1
        // would add up to 0 and pass. An empty member right at the end of the file is accepted.
        if (size < 0 || offset < 0 ||
            static_cast<uint64_t>(offset) + static_cast<uint64_t>(size) > length)
            raiseCorrupt(mPath, "member " + std::to_string(i) + " lies outside the file", __LINE__);
        poolSize += nameLength + 1;
    }

    // Allocated once at its final size, since the members keep raw pointers into it and growing it
    // would leave them dangling.
    mNamePool = std::make_unique<char[]>(poolSize > 0 ? poolSize : 1);
    mMembers.resize(count);
    char* next = mNamePool.get();
    for (uint32_t i = 0; i < count; ++i) {
        const unsigned char* entry = directory.data() + static_cast<size_t>(i) * entrySize;
        size_t nameLength = kegFieldLength(entry, nameSize);
        std::memcpy(next, entry, nameLength);
        next[nameLength] = '\0';
        SKegMember& member = mMembers[i];
        member.name = next;
        member.size = readLE32(entry + nameSize);
        member.offset = readLE32(entry + nameSize + 4);
        member.time = kgx ? readLE32(entry + 72) : 0;
        member.checksum = kgx ? readLE32(entry + 76) : 0;
        // Ties the member to this object's address, also in the copies getMember gives out.
        member.archive = this;
        next += nameLength + 1;
    }
    mVolumeName.assign(reinterpret_cast<const char*>(volume), volumeLength);
}

// Needs the entries in compareEntryName order with upper-case names; readDirectory keeps the order
// of the file and does not sort. Among equal names, the one probed first is returned.
const SKegMember* CKegFile::findMember(const char* name) const
{
    if (mMembers.empty() || name == nullptr) return nullptr;
    const std::string key = kegUpper(name);

    // lo and hi both stay candidates; the range shrinks by moving one of them to
    // mid, and the last two are compared in turn.
    uint32_t lo = 0;
    // The check for an empty list above keeps this from wrapping to 4294967295.
    uint32_t hi = static_cast<uint32_t>(mMembers.size()) - 1;
    for (;;) {
        uint32_t mid = lo + (hi - lo) / 2;
        int order = compareEntryName(mMembers[mid].name, key);
        if (order == 0) return &mMembers[mid];
        if (lo == hi) return nullptr;
        // With two candidates left mid equals lo (3 and 4 give 3), so setting lo to mid would
        // change nothing and the loop would never end.
        if (hi == lo + 1) {
            if (compareEntryName(mMembers[lo].name, key) == 0) return &mMembers[lo];
            if (compareEntryName(mMembers[hi].name, key) == 0) return &mMembers[hi];
            return nullptr;
        }
        if (order < 0)
            lo = mid;
        else
            hi = mid;
    }
}

// An unknown name gives null, while an archive file that no longer opens throws.
FILE* CKegFile::openMember(const char* name, const char* mode) const
{
    (void)mode;
    const SKegMember* member = findMember(name);
    return member != nullptr ? openMember(*member) : nullptr;
}

// Each call gives a separate stream, which the caller must close. Nothing marks the member's end
// in it, so the reader has to stop after member.size bytes.
FILE* CKegFile::openMember(const SKegMember& member) const
{
    // The archive is only ever read: a caller's "r+" must not be able to write
    // over the neighbouring members.
    FILE* file = kegOpenDisk(mPath.c_str(), "rb");
    if (file == nullptr)
        raiseException(("Unable to open KEG file : " + mPath).c_str(), gMsgInternalError, kKegFileSourceFile,
                       __LINE__);
    // Must come before any other operation on the stream, hence ahead of the seek.
    std::setvbuf(file, nullptr, _IOFBF, kKegStreamBufferSize);
    std::fseek(file, member.offset, SEEK_SET);
    return file;
}

// An empty member gives 0, so -1 is left to mean that there is none.
int32_t CKegFile::getMemberSize(const char* name) const
{
    const SKegMember* member = findMember(name);
    return member ? member->size : -1;
}

// A time of 0 matches any member. KEG members are loaded with time 0, so no other time matches
// them.
bool CKegFile::hasMember(const char* name, int32_t time) const
{
    const SKegMember* member = findMember(name);
    return member != nullptr && (time == 0 || member->time == time);
}

bool CKegFile::getMember(uint32_t index, SKegMember& out) const
{
    if (index >= mMembers.size()) return false;
    out = mMembers[index];
    return true;
}

// The prefix is compared exactly as given, so it must have the case of the stored names, while the
// extension may be in either case and is passed without its dot: "tga" finds ART\WALL.TGA. A null
// or empty prefix lets every name through.
int CKegFile::collectFiles(const char* prefix, const char* extension, StringList& out) const
{
    const size_t prefixLength = prefix ? std::strlen(prefix) : 0;
    const std::string wanted = kegUpper(extension);
    int added = 0;
    for (const SKegMember& member : mMembers) {
        if (prefixLength > 0 && std::strncmp(member.name, prefix, prefixLength) != 0) continue;
        const char* dot = std::strrchr(member.name, '.');
        if (dot == nullptr || wanted != dot + 1) continue;
        out.add(new VRKStr(member.name));
        ++added;
    }
    return added;
}
