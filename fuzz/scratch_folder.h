#pragma once
// A scratch folder for the inputs of a fuzz target. The current folder stays
// (libFuzzer names its corpus relative to it): readers get absolute names,
// with backslashes where they would otherwise look below "data" or "models".
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

struct SScratch {
    std::string folder;
    explicit SScratch(const char* purpose)
    {
        std::string pattern = (std::filesystem::temp_directory_path() / (std::string("zav-fuzz-") + purpose + "-XXXXXX")).string();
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

// For readers that build their own relative file names below "data": a
// scratch folder with a "data" folder in it, entered for one input at a time
// and left again so the fuzzer's corpus paths keep working.
class CScratchFolder {
public:
    explicit CScratchFolder(const char* purpose) : mPrevious(std::filesystem::current_path())
    {
        std::filesystem::current_path(folder(purpose));
    }
    ~CScratchFolder() { std::filesystem::current_path(mPrevious); }

private:
    static const std::filesystem::path& folder(const char* purpose)
    {
        static const std::filesystem::path made = [purpose] {
            const SScratch scratch(purpose);
            std::filesystem::create_directory(std::filesystem::path(scratch.folder) / "data");
            return std::filesystem::path(scratch.folder);
        }();
        return made;
    }
    std::filesystem::path mPrevious;
};
