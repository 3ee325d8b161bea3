#pragma once
// The profile (INI) file functions the engine keeps its settings with.
//
// A file holds "[section]" lines, each followed by "key=value" lines; lines
// that start with ';' and lines without '=' are comments. Section and key
// names are compared without letter case, blanks around names and values are
// not part of them, and the first section and the first key of a name count.
//
// Every call opens, reads and closes the file again (nothing is cached), so
// each read sees the latest write. A missing file, section or key gives the
// default. A write replaces the value of an existing key in place, appends a
// new key at the end of its section and a new section at the end of the file;
// comments, blank lines and the order of everything else are kept. Lines are
// written with CR LF. The file is rewritten through a temporary file that is
// renamed over it, so a failed write leaves the old file.
//
// File names are data names ("system\zav.ini", ".\system\zav.ini") resolved
// with platform::resolvePath.
#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

// The value of `key` in `section`, or `defaultValue` when there is none. A
// value enclosed in a pair of matching quotes (' or ") is given without them.
std::string getProfileString(std::string_view section, std::string_view key, std::string_view defaultValue,
                             std::string_view fileName);

// The same into a fixed buffer: at most size - 1 characters and a NUL (a longer
// value is cut). Returns the number of characters stored; nothing is stored
// when size is 0.
size_t getProfileString(std::string_view section, std::string_view key, std::string_view defaultValue,
                        char* buffer, size_t size, std::string_view fileName);

// The value of `key` as an integer, or `defaultValue` when the key is missing
// or its value empty. The value is read as the Windows profile functions read
// it: leading blanks, an optional sign, "0x", "0o" or "0b" for another base,
// then digits up to the first character that is not one (none gives 0);
// the result wraps at 32 bits.
int getProfileInt(std::string_view section, std::string_view key, int defaultValue, std::string_view fileName);

// Sets `key` in `section` to `value`, creating the file, the section or the
// key as needed (not the folder). False when the file cannot be written.
bool writeProfileString(std::string_view section, std::string_view key, std::string_view value,
                        std::string_view fileName);

// Many reads and writes of one file made as one read and one rewrite. While
// a batch is open, reads of its file see the lines the batch read when it
// opened, writes change those lines, and commit() writes the file once when
// a write changed it; a batch that ends without commit() leaves the file as
// it was. A write of a file the batch could not read fails as it would
// without a batch. Only one batch is open at a time: a second, opened while
// one is, does nothing and commits nothing.
class ProfileBatch {
public:
    explicit ProfileBatch(std::string_view fileName);
    ~ProfileBatch();
    ProfileBatch(const ProfileBatch&) = delete;
    ProfileBatch& operator=(const ProfileBatch&) = delete;

    // Writes the file if a write changed it; false when it could not be
    // read or written.
    bool commit();

private:
    bool mOwn = false;
};

}  // namespace platform
