#pragma once
// Points the program's roaming log at a file of the test's own for the life
// of the object, and reads back what was written after the header. The log
// is closed without its trailer and disabled again afterwards.
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "roaming/log/roam_logger.h"
#include "support/temp_folder.h"

namespace roaming_test {

class RoamLogCapture {
public:
    explicit RoamLogCapture(bool keepOpen = true)
    {
        gRoamLogger.SetFile(mFolder.file("roam.txt").c_str(), keepOpen, true);
        mHeaderBytes = all().size();
    }
    ~RoamLogCapture() { gRoamLogger.Close(false, false); }
    RoamLogCapture(const RoamLogCapture&) = delete;
    RoamLogCapture& operator=(const RoamLogCapture&) = delete;

    // The whole file, header included.
    std::string all() const
    {
        gRoamLogger.Flush();
        return mFolder.read("roam.txt");
    }
    // What was written after the header.
    std::string text() const { return all().substr(mHeaderBytes); }
    // The lines after the header, each with its "\n".
    std::vector<std::string> lines() const
    {
        std::vector<std::string> out;
        std::istringstream in(text());
        for (std::string line; std::getline(in, line);) out.push_back(line + "\n");
        return out;
    }
    bool contains(const std::string& part) const { return text().find(part) != std::string::npos; }
    // Forgets what was written so far.
    void mark() { mHeaderBytes = all().size(); }

private:
    test_support::TempFolder mFolder;
    size_t mHeaderBytes = 0;
};

// The source column of a line: the bracketed text padded with blanks to 66.
inline std::string roamColumn(const std::string& bracketed)
{
    std::string column = bracketed;
    if (column.size() < 66) column.append(66 - column.size(), ' ');
    return column;
}

} // namespace roaming_test
