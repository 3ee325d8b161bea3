#pragma once
// What the archive layer needs of the disk: the data names of the program are
// backslash paths in any letter case (system\zav.ini, ART\VGA.ACT) and are
// resolved here against the real file system without regard to case.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

// Opens a backslash path on disk. Reading finds the file whatever the case of
// its letters; writing creates it with the case given, inside folders found
// the same way. Null when it does not open.
FILE* kegOpenDisk(const char* path, const char* mode);

// The size in bytes of a file on disk, -1 when there is none.
int64_t kegDiskFileSize(const char* path);

struct SKegDiskEntry {
    std::string name;  // as the file system has it
    bool folder = false;
};

// The entries of a folder on disk named by a backslash path (without "." and
// ".."), in byte order of their names; `identity` receives a
// value that is the same for two paths of one folder, so that a search can
// refuse to enter a folder twice through links. Empty when the folder does not exist.
std::vector<SKegDiskEntry> kegListFolder(const char* path, std::string* identity = nullptr);

// Length of the NUL-terminated text in a fixed name field of an archive or
// model file; the field's size when it holds no NUL.
size_t kegFieldLength(const unsigned char* field, size_t size);
