#pragma once
// Archives built byte by byte for the archive tests, and a scratch working
// folder: every data name of the program is relative to the working folder.
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace kegtest {

struct Member {
    std::string name;  // stored as given (upper case unless a test wants otherwise)
    std::string data;
    int32_t time = 0;
    int32_t checksum = 0;
};

inline void put32(std::string& out, uint32_t value)
{
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

inline void putField(std::string& out, const std::string& text, size_t size)
{
    std::string field = text.substr(0, size);
    field.resize(size, '\0');
    out += field;
}

// A KGX file: 272-byte header, 80-byte entries, each member followed by one zero byte.
inline std::string makeKgx(const std::string& volume, const std::vector<Member>& members,
                           uint32_t orderTag = 0x65787464, int32_t archiveChecksum = 0)
{
    std::string out;
    put32(out, orderTag);
    putField(out, volume, 256);
    put32(out, static_cast<uint32_t>(members.size()));
    put32(out, 0);
    put32(out, static_cast<uint32_t>(archiveChecksum));
    uint32_t offset = 272 + 80 * static_cast<uint32_t>(members.size());
    for (const Member& m : members) {
        putField(out, m.name, 64);
        put32(out, static_cast<uint32_t>(m.data.size()));
        put32(out, offset);
        put32(out, static_cast<uint32_t>(m.time));
        put32(out, static_cast<uint32_t>(m.checksum));
        offset += static_cast<uint32_t>(m.data.size()) + 1;
    }
    for (const Member& m : members) {
        out += m.data;
        out.push_back('\0');
    }
    return out;
}

// A KEG file: 84-byte header, 40-byte entries, members back to back.
inline std::string makeKeg(const std::string& volume, const std::vector<Member>& members)
{
    std::string out;
    put32(out, static_cast<uint32_t>(members.size()));
    putField(out, volume, 80);
    uint32_t offset = 84 + 40 * static_cast<uint32_t>(members.size());
    for (const Member& m : members) {
        putField(out, m.name, 32);
        put32(out, static_cast<uint32_t>(m.data.size()));
        put32(out, offset);
        offset += static_cast<uint32_t>(m.data.size());
    }
    for (const Member& m : members) out += m.data;
    return out;
}

// Writes a file below the working folder (a host path with '/'), creating its folders.
inline void writeFile(const std::string& path, const std::string& bytes)
{
    std::filesystem::path p(path);
    if (p.has_parent_path()) std::filesystem::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << bytes;
}

inline std::string readAll(FILE* file, size_t count)
{
    std::string out(count, '\0');
    size_t got = std::fread(out.data(), 1, count, file);
    out.resize(got);
    return out;
}

inline std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Runs each test in a fresh empty working folder.
class ScratchFolder : public ::testing::Test {
protected:
    test_support::TempFolder mTemp;
    const std::filesystem::path mFolder = mTemp.path();
    test_support::CurrentFolder mCurrent{mFolder};
};

}  // namespace kegtest
