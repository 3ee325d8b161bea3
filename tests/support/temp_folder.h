#pragma once
// A fresh folder for one test, removed with everything in it afterwards, and
// a change of the current folder that is undone at the end of its scope.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace test_support {

class TempFolder {
public:
    TempFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "zav-test-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) std::abort();
        path_ = pattern;
    }
    ~TempFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::string str() const { return path_.string(); }
    std::string file(const std::string& relative) const { return (path_ / relative).string(); }

    // Writes a file below the folder (host spelling), making its folders.
    void write(const std::string& relative, const std::string& bytes) const
    {
        std::filesystem::path file = path_ / relative;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << bytes;
    }

    std::string read(const std::string& relative) const
    {
        std::ifstream file(path_ / relative, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    }

private:
    std::filesystem::path path_;
};

// Makes a folder the current one for the life of the object and goes back
// to the previous current folder afterwards. Declared after the TempFolder it
// enters, so that it leaves the folder before the folder is removed.
class CurrentFolder {
public:
    explicit CurrentFolder(const std::filesystem::path& folder) : previous_(std::filesystem::current_path())
    {
        std::filesystem::current_path(folder);
    }
    ~CurrentFolder()
    {
        std::error_code ignored;
        std::filesystem::current_path(previous_, ignored);
    }
    CurrentFolder(const CurrentFolder&) = delete;
    CurrentFolder& operator=(const CurrentFolder&) = delete;

    const std::filesystem::path& previous() const { return previous_; }

private:
    std::filesystem::path previous_;
};

}  // namespace test_support
