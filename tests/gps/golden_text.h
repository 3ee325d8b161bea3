#pragma once
// The expected outputs kept under tests/data/gps, read whole.
#include <fstream>
#include <sstream>
#include <string>

namespace gps_test {

// The bytes of tests/data/gps/<name>, "" when it is missing.
inline std::string golden(const char* name)
{
    std::ifstream file(std::string(ZAV_TEST_DATA_DIR) + "/gps/" + name, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

}  // namespace gps_test
