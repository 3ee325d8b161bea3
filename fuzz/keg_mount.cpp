// Feeds arbitrary bytes to the archive directory reader as a KGX file and as a
// KEG file. A damaged archive must be refused with the engine's exception;
// a directory that is accepted must only point inside the file, so every
// member is looked up and read back in full.
#include "foundation/archives/keg_file.h"
#include "foundation/errors/vrk_exception.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <stdio.h>

namespace {

void readEveryMember(const CKegFile& archive, FILE* file, size_t length)
{
    for (uint32_t i = 0; i < archive.getCount(); ++i) {
        SKegMember member;
        if (!archive.getMember(i, member)) std::abort();
        if (member.size < 0 || member.offset < 0 ||
            static_cast<uint64_t>(member.offset) + static_cast<uint64_t>(member.size) > length)
            std::abort();
        // The lookup must terminate and, when it finds something, find an entry of this name.
        const SKegMember* found = archive.findMember(member.name);
        if (found != nullptr && std::string(found->name) != kegUpper(member.name)) std::abort();
        std::fseek(file, member.offset, SEEK_SET);
        std::string bytes(static_cast<size_t>(member.size), '\0');
        if (member.size > 0 && std::fread(bytes.data(), bytes.size(), 1, file) != 1) std::abort();
    }
}

void tryReader(const uint8_t* data, size_t size, bool kgx)
{
    // fmemopen refuses an empty buffer: an empty input is read as one zero byte.
    static const uint8_t empty = 0;
    FILE* file = fmemopen(const_cast<uint8_t*>(size ? data : &empty), size ? size : 1, "rb");
    if (file == nullptr) return;
    CKegFile archive;
    try {
        archive.readDirectory(file, kgx);
        readEveryMember(archive, file, size ? size : 1);
    } catch (const VRK_WinException&) {
    }
    std::fclose(file);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    tryReader(data, size, true);
    tryReader(data, size, false);
    return 0;
}
