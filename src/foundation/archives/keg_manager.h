#pragma once
// The archive manager: the mounted archives in search order and the opening of
// every data file of the program through them. Reading looks in the archives
// first, in search order, and then on the disk, so a member of a mounted archive
// hides a loose file of the same relative path; writing always goes to the disk.
//
// The program opens its data files with kegOpen (folder, name, mode), which
// hands out a handle positioned at the member's first byte (or on a loose file),
// and gives it back with kegClose. Handles on archive files are kept open and
// reused: up to 50 idle ones, the least recently used closed first.
#include "foundation/archives/keg_file.h"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

class StringList;

// One reusable handle on an archive file.
struct CKegOpenFile {
    CKegOpenFile() = default;
    virtual ~CKegOpenFile();
    CKegOpenFile(const CKegOpenFile&) = delete;
    CKegOpenFile& operator=(const CKegOpenFile&) = delete;

    FILE* file = nullptr;     // open on the archive file; closed by the destructor
    std::string archivePath;  // the archive's path
    char mode[2] = {0, 0};    // the first two characters of the open mode
    bool busy = false;        // handed out by kegOpen and not yet given back by kegClose
    bool orphaned = false;    // its archive was unmounted while it was busy
    uint64_t stamp = 0;       // use stamp; larger is more recent
};

class CKegManager {
public:
    // Archive handles kept open while idle before the least recently used is closed.
    static constexpr size_t kMaxIdleHandles = 50;

    // Becomes gKegManager; the previous value is put back by release.
    CKegManager();
    virtual ~CKegManager();
    CKegManager(const CKegManager&) = delete;
    CKegManager& operator=(const CKegManager&) = delete;

    // Mounts the system archives; nothing in the plain manager.
    virtual void mountSystemArchives();

    // Mounts an archive (a path as CKegFile takes it). True when it is mounted
    // now, also when it or an archive of the same volume name already was; false
    // when it does not exist or its volume name is not the expected one (when
    // one is given). Archives whose order tag is 'last' stay behind all others.
    bool mount(const char* path, bool required, const char* expectedVolumeName = nullptr);
    // Removes the archive of this path and closes the idle handles on it.
    void unmount(const char* path);
    // Mounts the system archives when no archive is mounted yet.
    void mountSystemArchivesIfNone();
    // Deletes every archive and handle, closes the list file and puts the
    // previous manager back into gKegManager.
    void release();

    CKegFile* findByPath(const char* path) const;
    CKegFile* findByVolumeName(const char* volumeName) const;

    // A private handle on the member from the first archive that has it, null
    // when none has it; the caller closes it with fclose.
    FILE* open(const char* name, const char* mode);
    // The folder's file through the archives (reading only), else on disk; the
    // caller closes it with fclose.
    FILE* openDirect(const char* folder, const char* name, const char* mode);
    // The path through the reusable archive handles (reading only), else on
    // disk; give the handle back with close.
    FILE* openCached(const char* path, const char* mode);
    // Gives back a handle from openCached: an archive handle is kept for reuse,
    // any other handle is closed.
    void close(FILE* file);

    // The member's size from the first archive that has it, else the disk
    // file's size, else -1.
    int32_t getFileSize(const char* name);
    bool contains(const char* name) const;
    // collectFiles of every mounted archive in search order.
    void collectFiles(const char* prefix, const char* extension, StringList& out) const;

    size_t getArchiveCount() const { return mArchives.size(); }
    CKegFile* getArchive(size_t index) const { return mArchives[index].get(); }
    size_t getOpenFileCount() const { return mOpenFiles.size(); }

    // The open list file level.lst of the archive tools, or null; release closes it.
    FILE* getListFile() const { return mListFile; }
    void setListFile(FILE* file) { mListFile = file; }

private:
    std::vector<std::unique_ptr<CKegFile>> mArchives;       // search order
    std::vector<std::unique_ptr<CKegOpenFile>> mOpenFiles;  // archive handles kept for reuse
    FILE* mListFile = nullptr;
    CKegManager* mPreviousManager = nullptr;
};

// The one archive manager of the program (a CFlightKeg); null after release.
extern CKegManager* gKegManager;

// Called after an archive was unmounted: the texture cache sets it to flush the
// textures that may have come from that archive.
extern void (*gKegUnmountHook)();

// The path of a name in a folder: "folder\name", or the name alone when it
// holds a backslash or the folder is null or empty.
std::string kegMakePath(const char* folder, const char* name);

// A private handle (archives first when reading, then the disk); the caller
// closes it with fclose.
FILE* kegOpenDirect(const char* folder, const char* name, const char* mode);
// A handle positioned at the member's first byte, or on the disk file; null
// when it does not open. Give it back with kegClose.
FILE* kegOpen(const char* folder, const char* name, const char* mode);
void kegClose(FILE* file);
// The size of "folder\name" as kegOpen would read it: the member's size from
// the first mounted archive that has it, else the disk file's (INT32_MAX at
// most); -1 when nothing has the name.
int32_t kegGetFileSize(const char* folder, const char* name);
// The same size for a handle that kegOpen or kegOpenDirect just gave for the
// name, taken from the open file when it is a disk file: the name is not
// looked up on the disk a second time.
int32_t kegGetOpenFileSize(FILE* file, const char* folder, const char* name);
bool kegFileExists(const char* folder, const char* name);
