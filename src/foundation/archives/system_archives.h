#pragma once
// Finding files on disk and in the mounted archives, and the folders searched
// besides the working folder.
class StringList;

// Adds every file below `root` + `folder` (subfolders included) whose path ends
// in `extension` (the last three characters, no dot needed: KGX finds OLDKGX as
// well as C172.KGX; an extension of one or two letters is the text after the
// name's last dot: SO finds A.SO, not ALSO) and, with includeArchives, every
// member of the mounted archives that starts with the folder and has that
// extension (the text after the member's last dot); then upper-cases,
// sorts and deduplicates the whole list. A null root searches the working folder.
void FindFilesByExtension(const char* folder, const char* extension, StringList& list,
                          bool includeArchives, const char* root);

// Adds every file on disk below `folder` whose name matches the wildcard
// pattern ('*' and '?', letters of either case), as folder\name; subfolders are
// searched only when their own names match. Nothing is sorted.
void FindFilesMatching(const char* folder, const char* pattern, StringList& list);

// Adds the extra folders that are searched for archives and scenery besides the
// working folder, each ending in a separator; returns the number added. They
// come from the setting searchRoots of section Archives in system\zav.ini, a
// list of folders separated by ';'. It is empty by default, so no removable
// medium is searched unless the user names it.
int FindDriveRoots(StringList& list);

// Upper-cases every name, sorts the list in byte order and deletes every name
// equal to the one before it.
void SortUniqueNames(StringList& list);

