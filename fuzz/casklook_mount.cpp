// Feeds arbitrary bytes to casklook's archive reader under the names that
// select each layout: a.kgx (KGX) and a.keg (KEG2 when the bytes start with
// "KEG2", else KEG). A damaged archive must be refused; one that mounts must
// only point inside the file, so every entry is looked up by name, every
// member's CRC and the archive's CRC are computed and every audit record is
// read. A fatal error of the reader is a finding.
#include "casklook/keg_file.h"
#include "platform/message_box.h"
#include "platform/process.h"

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// The folder outlives every static object, so that the clean-up at exit can
// still name it.
const std::string& scratchFolder()
{
    static const std::string* folder = [] {
        // Memory-backed when the system has it: every input is written out twice.
        std::string pattern = ::access("/dev/shm", W_OK) == 0 ? "/dev/shm/casklook-fuzz-XXXXXX"
                                                               : "/tmp/casklook-fuzz-XXXXXX";
        if (::mkdtemp(pattern.data()) == nullptr) std::abort();
        auto* made = new std::string(pattern);
        std::atexit([] {
            for (const char* name : {"/a.kgx", "/a.keg"}) std::remove((*folder + name).c_str());
            ::rmdir(folder->c_str());
        });
        return made;
    }();
    return *folder;
}

void writeMountFile(const std::string& path, const uint8_t* data, size_t size)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) std::abort();
    if (size > 0 && std::fwrite(data, size, 1, file) != 1) std::abort();
    std::fclose(file);
}

void exercise(const std::string& path, size_t size)
{
    casklook::CKegFile archive;
    if (!archive.mount(path)) {
        if (archive.isMounted() || archive.entryCount() != 0 || archive.auditCount() != 0) std::abort();
        return;
    }
    for (int n = 0; n < archive.entryCount(); ++n) {
        const casklook::KegDirEntry& entry = archive.entry(n);
        if (entry.size < 0 || entry.offset < 0 || static_cast<uint64_t>(entry.offset) + entry.size > size)
            std::abort();
        int found = archive.findEntry(entry.name);
        if (found < 0 || casklook::compareNoCase(archive.entry(found).name, entry.name) != 0) std::abort();
        if (n > 0 && casklook::compareNoCase(archive.entry(n - 1).name, entry.name) > 0) std::abort();
        archive.computeOneFileCRC(n);
    }
    if (archive.auditStart() + int64_t{casklook::kAuditRecordSize} * archive.auditCount() > static_cast<int64_t>(size))
        std::abort();
    casklook::KegAuditRecord record;
    for (int n = 0; n < archive.auditCount(); ++n) archive.getAuditRecord(n, record);
    archive.verifyCRC();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool prepared = [] {
        platform::headlessMessageBoxes().setEcho(false);
        platform::setProcessExitInterceptor([](int) { std::abort(); });
        return true;
    }();
    (void)prepared;
    const std::string folder = scratchFolder();
    for (const char* name : {"/a.kgx", "/a.keg"}) {
        const std::string path = folder + name;
        writeMountFile(path, data, size);
        exercise(path, size);
    }
    platform::headlessMessageBoxes().clear();
    return 0;
}
