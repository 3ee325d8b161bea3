#pragma once
// A scratch folder for the inputs of a fuzz target. The current folder stays
// (libFuzzer names its corpus relative to it): readers get absolute names,
// with backslashes where they would otherwise look below "data" or "models".
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

struct SScratch {
    std::string folder;
    explicit SScratch(const char* purpose)
    {
        std::string pattern = std::string("/tmp/zav-fuzz-") + purpose + "-XXXXXX";
        if (!::mkdtemp(pattern.data())) std::abort();
        folder = pattern;
    }
    std::string path(const char* name) const { return folder + "/" + name; }
    std::string dataName(const char* name) const
    {
        std::string text = path(name);
        for (char& c : text)
            if (c == '/') c = '\\';
        return text;
    }
};

inline void writeFile(const std::string& path, const uint8_t* data, size_t size)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data),
                                                                  static_cast<std::streamsize>(size));
}
