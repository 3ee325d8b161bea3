// Feeds arbitrary bytes to the navigation database readers. The first byte
// chooses the reader:
//   0  the template parser;
//   1  a table: two 16-bit lengths, then the .DBD, .DBT and .DBI bytes;
//      opened, searched by index and by master key and walked;
//   2  an export file imported into a small valid table;
//   3  a route table and a waypoint table (two 16-bit lengths, then the
//      route .DBD, the waypoint .DBD and its index) cut into airway cells.
// Nothing may crash or read past its buffer; a walk ends within the count.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "scenery/database/database.h"
#include "scenery/database/database_editor.h"
#include "scenery/database/record_arrays.h"
#include "scenery/database/record_list.h"
#include "sim/navigation/airway_cells.h"
#include "support/temp_folder.h"

namespace {

void writeNavFile(const std::filesystem::path& path, const uint8_t* data, size_t size)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

void writeNavFile(const std::filesystem::path& path, const std::string& text)
{
    writeNavFile(path, reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

// A folder of its own for the files; the readers work in it as their
// current folder, and the fuzzer's own folder is put back after each input.
const std::filesystem::path& navDatabaseScratch()
{
    static const std::filesystem::path folder = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "zav-fuzz-db-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) std::abort();
        std::filesystem::create_directories(std::filesystem::path(pattern) / "database");
        return std::filesystem::path(pattern);
    }();
    return folder;
}

const char* const kTemplate = "4\nnkey,4,6,C,Key\nnnam,10,20,C,Name\nnlat,30,8,D,Latitude\nnlon,38,8,D,Longitude\n";

std::string validTable()
{
    std::string bytes(56, '\0');
    bytes.replace(0, 4, "fuzz");
    bytes[16] = 2;
    bytes[20] = 46;
    std::string a(46, '\0'), b(46, '\0');
    a.replace(4, 5, "ALPHA");
    b.replace(4, 5, "BRAVO");
    return bytes + a + b;
}

int readInput(const uint8_t* data, size_t size);

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    test_support::CurrentFolder inside(navDatabaseScratch());
    return readInput(data, size);
}

namespace {

int readInput(const uint8_t* data, size_t size)
{
    if (size < 1) return 0;
    const uint8_t mode = data[0] % 4;
    ++data;
    --size;

    if (mode == 0) {
        SDatabaseTemplate t;
        if (parseDatabaseTemplate(reinterpret_cast<const char*>(data), size, 0, t)) {
            if (t.count < 0 || t.count > kMaxDatabaseFields) std::abort();
            for (int32_t i = 0; i < t.count; ++i)
                if (!t.fields[i].isEmpty() && t.fields[i].offset + t.fields[i].length > t.recordSize()) std::abort();
        }
        return 0;
    }

    if (mode == 1) {
        if (size < 4) return 0;
        size_t dataLength = data[0] | (data[1] << 8);
        size_t templateLength = data[2] | (data[3] << 8);
        data += 4;
        size -= 4;
        if (dataLength > size) dataLength = size;
        if (templateLength > size - dataLength) templateLength = size - dataLength;
        writeNavFile("database/FUZZ.DBD", data, dataLength);
        writeNavFile("database/FUZZ.DBT", data + dataLength, templateLength);
        writeNavFile("database/FUZZ.DBI", data + dataLength + templateLength, size - dataLength - templateLength);

        CDatabase db;
        db.Open("fuzz");
        if (!db.isOpen()) return 0;
        std::vector<uint8_t> record(static_cast<size_t>(db.header().recordSize) + 16);
        for (const char* key : {"", "A", "ALPHA", "000128", "\xff\xff\xff\xff\xff\xff\xff\xff"}) {
            for (int32_t length : {0, 1, 3, 1000}) {
                CRecordList list = db.Find(key, length, 0);
                for (int32_t i = 0; i < list.GetCount() && i < 50; ++i)
                    db.ReadRecordAt(list.GetAt(i), record.data(), static_cast<int32_t>(record.size()));
                CNavaidRecordArray navaids(db, list);
                CStateRecordArray states(db, list);
            }
            db.FindMasterKey(key, record.data(), static_cast<int32_t>(record.size()));
        }
        db.setFirstMatch(true);
        db.Find("A", 1, 0);
        int32_t walked = 0;
        db.First();
        while (db.Next())
            if (++walked > db.header().count) std::abort();
        db.OpenIndex("none");
        return 0;
    }

    if (mode == 3) {
        if (size < 4) return 0;
        size_t routeLength = data[0] | (data[1] << 8);
        size_t fixLength = data[2] | (data[3] << 8);
        data += 4;
        size -= 4;
        if (routeLength > size) routeLength = size;
        if (fixLength > size - routeLength) fixLength = size - routeLength;
        writeNavFile("database/ATSROUTE.DBD", data, routeLength);
        writeNavFile("database/ATSROUTE.DBT",
                  std::string("4\nrkey,4,27,C,Route\nrfx1,31,24,C,First\nrfx2,55,24,C,Second\nrrst,79,32,C,Rest\n"));
        writeNavFile("database/WAYPOINT.DBD", data + routeLength, fixLength);
        writeNavFile("database/WAYPOINT.DBT",
                  std::string("4\nwkey,4,10,C,Key\nwfil,14,41,C,Filler\nwlat,55,8,D,Latitude\nwlon,63,42,C,Rest\n"));
        writeNavFile("database/WAYKEY.DBI", data + routeLength + fixLength, size - routeLength - fixLength);
        BuildAirwayCells("atsroute.dbd");
        return 0;
    }

    writeNavFile("database/FUZZ.DBD", validTable());
    writeNavFile("database/FUZZ.DBT", kTemplate);
    writeNavFile("import.dex", data, size);
    CDatabaseEditor editor;
    editor.ImportRecords("import.dex");
    return 0;
}

}  // namespace
