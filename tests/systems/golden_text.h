#pragma once
// The pinned texts of the systems tests, in tests/data/systems/.
#include <fstream>
#include <iterator>
#include <string>

namespace container_test {

inline std::string goldenText(const char* name)
{
    std::ifstream golden(std::string(ZAV_TEST_DATA_DIR) + "/systems/" + name, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(golden)), std::istreambuf_iterator<char>());
}

} // namespace container_test
