#pragma once
// Images of table files on disk for the reading opens of CDatabase. The
// navigation lists open the same few tables again for every airport and
// runway end they load; each open after the first takes the bytes read
// before while the file's stamp (identity, size, modification time) is
// unchanged, and reads the file anew once it changed.
#include <memory>
#include <string>

// The whole bytes of the disk file a data name ("database\RUNWAY.DBD")
// resolves to; null when it is no regular file, cannot be read, is empty or
// is larger than an image is kept for.
std::shared_ptr<const std::string> databaseFileImage(const std::string& name);

// While one is alive on a thread, each table file that thread opens is taken
// as it was at its first open within the scope: a load that opens the same
// tables for every airport and runway end reads one state of them and looks
// at each file on disk once. Scopes nest.
class CDatabaseReadScope {
public:
    CDatabaseReadScope();
    ~CDatabaseReadScope();
    CDatabaseReadScope(const CDatabaseReadScope&) = delete;
    CDatabaseReadScope& operator=(const CDatabaseReadScope&) = delete;
};
