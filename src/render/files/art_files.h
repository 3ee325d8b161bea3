#pragma once
// The lists of data files a scene needs (for packing a scenery or checking
// its art): a file with the companions that exist beside it.
class StringList;

// Adds "<folder>\<name>", then "<folder>\<name with each extension>" for the
// companions that open through the archive file system.
void addFileWithCompanions(const char* folder, const char* name, const char* const* extensions, int count,
                           StringList& files);
// An art file with its palette (.ACT), edges (.AAI) and opacity map (.OPA).
void addArtFiles(const char* name, StringList& files);
