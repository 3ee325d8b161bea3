#pragma once
// The archive tools: the KGX writer, which turns a list of loose files into
// one KGX archive with a checksum per member and one for the whole archive;
// the list file level.lst through which the File System Manager collects the
// files of an archive; the collectors that add a texture with its palette, or
// a model with every model and texture it uses, to that list; extraction of
// all members or of one back to loose files; and a paged catalogue of an
// archive's directory. They write KGX only; KEG and KGX archives can both be
// extracted and catalogued (layouts in keg_file.h).
//
// Everything here draws on the engine's full-screen text console, which lives
// above this library: the File System Manager installs gKegConsoleHooks. Unset
// hooks draw nothing, prompts answer with an empty line and waits return at
// once, so the writer and the extractor also run headless.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

class CKegFile;
class CKegManager;
class StringList;

// Height of one console line in pixels (the console font is 11 pixels high).
inline constexpr int kKegConsoleLineHeight = 11;

// The name of the list file, in the current folder.
inline constexpr const char* kKegListFileName = "level.lst";

// The longest member name a KGX name field holds (64 bytes with its terminator).
inline constexpr size_t kKgxMaxMemberName = 63;

struct SKegConsoleHooks {
    // Clears the whole screen.
    void (*clear)() = nullptr;
    // Draws text in the console font with its top left corner at (x, y) pixels.
    void (*drawText)(int x, int y, const char* text) = nullptr;
    // Presents the screen and pumps pending window messages once.
    void (*show)() = nullptr;
    // Reads a line of at most maxLength characters after `prompt`, drawn at
    // (x, y); `buffer` holds maxLength + 1 bytes and receives the text (empty
    // when the user pressed Esc).
    void (*prompt)(char* buffer, int maxLength, int x, int y, const char* prompt) = nullptr;
    // Waits for one key and returns it.
    int (*waitKey)() = nullptr;
    // Empties the key queue.
    void (*emptyKeyQueue)() = nullptr;
    // The screen size in pixels.
    int (*screenWidth)() = nullptr;
    int (*screenHeight)() = nullptr;
};
extern SKegConsoleHooks gKegConsoleHooks;

// What addModelFiles needs of the model loader, which lives above this library.
struct SKegModelHooks {
    // Reads the model file `name` of the folder "models" (archives first) and
    // returns its bytes; throws the loader's exception when it cannot.
    std::vector<uint8_t> (*loadModel)(const char* name) = nullptr;
    // The size in bytes of the display-list record that starts at `record`
    // (the record holds at least 12 bytes); throws for a kind without a size.
    int32_t (*recordSize)(const uint8_t* record) = nullptr;
};
extern SKegModelHooks gKegModelHooks;

// The console conventions of the tools: clear, a text `line` console lines
// from the top at the left edge, show, a prompt on a line (the answer, empty
// when none), and a wait for one key.
void kegConsoleClear();
void kegConsoleLine(int line, const std::string& text);
void kegConsoleShow();
std::string kegConsolePrompt(const char* prompt, int maxLength, int line);
int kegConsoleWait();
void kegConsoleEmptyKeys();

// The checksums of a KGX archive walk bytes the same way: sum = sum + b +
// index / (previous byte + 1), index counting from 0, the previous byte taken
// unsigned, 32-bit wrapping. The member checksum (over a member's bytes) adds
// each byte unsigned; the archive checksum (over the whole data area, each
// member and the zero byte after it) adds it signed (-128..127).
class CKegChecksum {
public:
    explicit CKegChecksum(bool signedBytes) : mSignedBytes(signedBytes) {}
    // Carries on from a walk that has reached `index` with `sum` after the
    // byte `previous`.
    CKegChecksum(bool signedBytes, uint32_t sum, uint32_t index, uint32_t previous)
        : mSignedBytes(signedBytes), mSum(sum), mIndex(index), mPrevious(previous)
    {
    }
    // Adds bytes: in vector lanes where the processor has AVX2, else through
    // addTable.
    void add(const unsigned char* bytes, size_t count);
    // Adds bytes, dividing by multiplication with a table of magic numbers.
    void addTable(const unsigned char* bytes, size_t count);
    // The same walk with a plain division per byte, against which add is
    // checked.
    void addPlain(const unsigned char* bytes, size_t count);
    int32_t value() const { return static_cast<int32_t>(mSum); }

private:
    bool mSignedBytes;
    uint32_t mSum = 0;
    uint32_t mIndex = 0;
    uint32_t mPrevious = 0;
};

class CKegMemberChecksum : public CKegChecksum {
public:
    CKegMemberChecksum() : CKegChecksum(false) {}
};

class CKegArchiveChecksum : public CKegChecksum {
public:
    CKegArchiveChecksum() : CKegChecksum(true) {}
};

// The name the writer gives an archive: everything from the first '.' of
// `archiveName` replaced by ".KGX", or ".KGX" appended when it has no dot.
std::string kegArchiveFileName(const char* archiveName);

// Writes a KGX archive of `files` (relative paths, opened from the current
// folder) into `archive`, which starts empty: the list is upper-cased and
// sorted; files that cannot be found, and names longer than a member name
// holds, are reported and dropped from the list. The archive is written to a
// temporary file and renamed over the target when complete, and afterwards
// `archive` holds its directory. False, with a report on the console, when the
// archive cannot be created or written or a source that exists cannot be read;
// nothing is left behind then.
bool buildArchive(CKegFile& archive, const char* archiveName, const char* volumeName, StringList& files);

// Reads a list file (whitespace-separated paths; repeats skipped) into a list.
// False when it does not open.
bool readListFile(const char* listFileName, StringList& files);

// buildArchive from a list file; false when it does not open or the build fails.
bool buildFromListFile(CKegFile& archive, const char* archiveName, const char* volumeName,
                       const char* listFileName);

// Opens level.lst for writing through the manager when it is not open yet.
FILE* openListFile(CKegManager& manager);
void closeListFile(CKegManager& manager);

// Prompts for the archive's name and volume name (both upper-cased; an empty
// answer builds nothing) and builds it from the list file (level.lst when null).
bool buildPrompted(const char* listFileName);
// The same without prompts.
bool buildQuiet(const char* archiveName, const char* volumeName, const char* listFileName);

// Extracts every member of a mounted archive into the current folder, making
// the folders on the way. A member whose name would leave the current folder
// (a ".." component, a drive or a leading separator) is reported and skipped.
// Returns the number of members written.
int extractAll(CKegFile& archive);
// Extracts the member of that name (compared upper-cased); false when the
// archive has none, the name would leave the current folder, or it cannot be
// written.
bool extractOne(CKegFile& archive, const char* name);

// Pages the directory of an archive (prompted for when the name is null):
// name, size and offset of every member.
void catalogue(const char* archiveName);

// Writes ART\<name> and, when its palette (the name with ".ACT" from the first
// dot) exists in the folder "art" (archives first), ART\<palette> to the list
// file. A name without a dot throws.
void extractTexture(CKegManager& manager, const char* textureName);

// Writes the models and textures a model display list uses to the list file:
// a model group's sub-models (each loaded and searched in turn), else the
// textures of key-frame data and of every texture and animated-texture record.
void addModelFiles(CKegManager& manager, const uint8_t* stream, size_t length);
