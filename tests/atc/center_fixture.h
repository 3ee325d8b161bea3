#pragma once
// The centre areas of the tests, made by shapelib's own tools in the
// current folder's "database": two areas side by side, WESTVILLE CENTER
// (105 W to 90 W) on 127.85 and EASTON CENTER (90 W to 80 W) on 133.425,
// both from 30 N to 40 N, and a quad-tree index whose one leaf over
// (110 W, 30 N)-(70 W, 50 N) lists both records.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "atc/centers/center_database.h"

namespace center_test {

struct SToolRun {
    int status = -1;
    std::string output;
};

// A command line in the current folder; stdout and stderr together. A tool
// that is not installed answers 127, which fails the calling test.
inline SToolRun runTool(const std::string& command)
{
    SToolRun result;
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (!pipe) return result;
    char buffer[4096];
    size_t count;
    while ((count = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) result.output.append(buffer, count);
    const int status = pclose(pipe);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

// A binary tagged stream put together byte by byte, as the index file is:
// tag lines NUL-ended, numbers little-endian.
struct SIndexBytes {
    std::string bytes;

    SIndexBytes& tag(const char* name)
    {
        bytes += std::string("<") + name + ">";
        bytes.push_back('\0');
        return *this;
    }
    SIndexBytes& i32(int32_t value)
    {
        for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<char>((static_cast<uint32_t>(value) >> (8 * i)) & 0xFF));
        return *this;
    }
    SIndexBytes& f64(double value)
    {
        uint64_t bits;
        std::memcpy(&bits, &value, sizeof bits);
        for (int i = 0; i < 8; ++i) bytes.push_back(static_cast<char>((bits >> (8 * i)) & 0xFF));
        return *this;
    }
    // A leaf node object over the region (longitude, then latitude).
    SIndexBytes& leaf(double west, double south, double east, double north, int32_t node,
        const std::vector<int32_t>& records)
    {
        tag("bgno").tag("regn").f64(west).f64(south).f64(east).f64(north);
        tag("leaf").tag("nodn").i32(node);
        tag("rndx").i32(static_cast<int32_t>(records.size()));
        for (int32_t r : records) i32(r);
        return tag("endo");
    }
};

// The index file around a root node object.
inline void writeCenterIndex(const SIndexBytes& root)
{
    SIndexBytes file;
    file.tag("bgno").tag("root");
    file.bytes += root.bytes;
    file.tag("endo");
    std::filesystem::create_directories("database");
    std::ofstream("database/centerdb.qti", std::ios::binary) << file.bytes;
}

// The one-leaf index over both areas, listing the records given.
inline void writeOneLeafIndex(const std::vector<int32_t>& records = {1, 2})
{
    SIndexBytes root;
    root.leaf(-110, 30, -70, 50, 1, records);
    writeCenterIndex(root);
}

// Runs shapelib's tools in "database", each command in turn; false when one
// failed.
inline bool runInCenterFolder(const std::vector<std::string>& commands)
{
    std::filesystem::create_directories("database");
    for (const std::string& command : commands) {
        const SToolRun run = runTool("cd database && " + command);
        if (run.status != 0) {
            ADD_FAILURE() << command << ": " << run.output;
            return false;
        }
    }
    return true;
}

// The shapefiles of the two areas, by shapelib; false when a tool failed.
inline bool makeCenterShapefiles(const char* shapeKind = "polygon", const char* nameWidth = "62")
{
    return runInCenterFolder({
        std::string("shpcreate centerdb ") + shapeKind,
        "shpadd centerdb -105 30 -105 40 -90 40 -90 30 -105 30",
        "shpadd centerdb -90 30 -90 40 -80 40 -80 30 -90 30",
        std::string("dbfcreate centerdb -s ID 9 -s NAME ") + nameWidth + " -n FREQ 10 3",
        "dbfadd centerdb ZXW \"WESTVILLE CENTER\" 127.85",
        "dbfadd centerdb ZXE \"EASTON CENTER\" 133.425",
    });
}

} // namespace center_test
