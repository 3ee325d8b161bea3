#pragma once
// How the render code reaches data files: every read goes through the
// archive file system (mounted archives first, then the disk below the
// working folder); writes go to the disk. Names are written as the data
// files name them ("fog", "palbase.map"; "ART\\a.raw") in any letter case.
#include <cstdint>
#include <cstdio>

// Opens folder\name ("%s\\%s" unless the name holds a backslash or the
// folder is empty); null when it does not open. Close with closeDataFile.
FILE* openDataFile(const char* folder, const char* name, const char* mode);
void closeDataFile(FILE* file);

// Size in bytes of the file at path (archives first, then disk); -1 when missing.
int32_t dataFileSize(const char* path);

// True when a mounted archive holds the member.
bool archiveHasMember(const char* path);

// The file system's archive-preference flag: while set, optional companion
// files (a texture's opacity map) count only when a mounted archive holds them.
extern bool gArchivePreference;
bool archivesPreferred();

// Reads up to count bytes; returns how many were read.
size_t readDataBytes(FILE* file, void* out, size_t count);
