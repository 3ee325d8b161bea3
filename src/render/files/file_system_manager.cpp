/*
 * Runs a keyboard menu of tools that pack files into archives, unpack them or catalogue one. A
 * typical build tool collects names in a StringList, by folder scan or through the hooks, sorts
 * them and drops duplicates, may filter out files that another archive supplies, then calls
 * buildArchive directly or writes the list file and passes its name to buildPrompted.
 * installFileSystemManager must run first, as it connects the menu, the console and the model
 * reader to the archive code. What the simulation has to supply arrives through
 * gFileSystemManagerHooks, where an unset hook skips its step.
 */
#include "render/files/file_system_manager.h"

#include "foundation/archives/flight_keg.h"
#include "foundation/archives/keg_builder.h"
#include "foundation/archives/keg_file.h"
#include "foundation/archives/keg_support.h"
#include "foundation/text/string_list.h"
#include "foundation/archives/system_archives.h"
#include "foundation/text/vrk_str.h"
#include "render/draw2d/console_font.h"
#include "render/input/console_input.h"
#include "render/video/engine_timer.h"
#include "render/video/frame_buffer.h"
#include "render/mrgl/mrgl.h"
#include "render/pipeline/span_fill.h"
#include "render/files/startup_file_set.h"

#include <cctype>
#include <cstring>
#include <string>
#include <unordered_set>
#include <vector>

// Each hook is tested before its call, so a tool still runs with some unset; without
// createWorldObject, though, keys A and B collect nothing.
SFileSystemManagerHooks gFileSystemManagerHooks;

CFileSystemObject::~CFileSystemObject() = default;

namespace {

constexpr int kEscape = 27;
const char* const kWorldObjectFolder = "WORLD\\";

// --- the console the archive tools draw on -----------------------------------

void consoleClear() { clearFrameBuffer(); }

void consoleDrawText(int x, int y, const char* text) { drawText(text, x, y); }

void consolePrompt(char* buffer, int maxLength, int x, int y, const char* prompt)
{
    inputString(buffer, maxLength, x, y, prompt);
}

int consoleWaitKey() { return getKey(); }

int consoleScreenWidth() { return gFrameBuffer.xSize; }
int consoleScreenHeight() { return gFrameBuffer.ySize; }

// The model reader of the collectors: the model loader checks the model and
// every record it walks, then the bytes are handed over as they are.
std::vector<uint8_t> loadModelBytes(const char* name)
{
    // The loader returns only a pointer, so the length comes from the file size; a size of 0 or
    // less gives an empty vector.
    const int32_t size = getFileSize("models", name);
    int32_t* stream = loadModel(name);
    const auto* bytes = reinterpret_cast<const uint8_t*>(stream);
    std::vector<uint8_t> copy(bytes, bytes + (size > 0 ? size : 0));
    freeModel(stream);
    return copy;
}

int32_t modelRecordSize(const uint8_t* record)
{
    // The size is read from the first three words at most.
    int32_t words[3];
    // Copied into aligned words, since record is a plain byte pointer; twelve bytes must be
    // readable there.
    std::memcpy(words, record, sizeof words);
    return MRGLSize(words);
}

// --- small helpers -----------------------------------------------------------

void clear() { kegConsoleClear(); }
void line(int n, const std::string& text) { kegConsoleLine(n, text); }
void show() { kegConsoleShow(); }

// A prompt's answer; empty when the user gave none.
std::string prompt(const char* text, int maxLength, int n) { return kegConsolePrompt(text, maxLength, n); }
std::string promptUpper(const char* text, int maxLength, int n) { return kegUpper(prompt(text, maxLength, n).c_str()); }
// A question answered with y or Y; any other answer is no.
bool promptYes(const char* text, int n)
{
    std::string answer = prompt(text, 1, n);
    return !answer.empty() && (answer[0] == 'y' || answer[0] == 'Y');
}

std::string withExtension(const std::string& name, const char* extension)
{
    // CITY with .SCN becomes CITY.SCN, while CITY.TXT stays as typed.
    return name.find('.') == std::string::npos ? name + extension : name;
}

// A four-character tag from the first four bytes of the answer's buffer, the
// first character in the high byte: a shorter answer is followed by its
// terminating NUL and zero bytes, not blanks.
uint32_t tagFromText(const std::string& text)
{
    uint32_t tag = 0;
    // AB gives 0x41420000; characters after the fourth are ignored.
    for (size_t i = 0; i < 4; ++i)
        tag = (tag << 8) | static_cast<unsigned char>(i < text.size() ? text[i] : '\0');
    return tag;
}

// Adds every line of a text file: at most 254 characters a line (a longer
// line continues as the next one), the line end cut, empty lines skipped.
// False when the file does not open.
bool addFileLines(const char* path, StringList& list)
{
    FILE* file = kegOpenDisk(path, "rt");
    if (file == nullptr) return false;
    constexpr size_t kMaxLine = 254;
    std::string text;
    // Called at a line end, at the length limit and at the end of the file, so a last line without
    // a newline still counts. A line of 300 characters becomes names of 254 and 46; one of exactly
    // 254 adds a single name, because the newline then finds text empty.
    auto finish = [&] {
        if (!text.empty() && text.back() == '\r') text.pop_back();
        if (!text.empty()) list.add(new VRKStr(text.c_str()));
        text.clear();
    };
    int c;
    while ((c = std::fgetc(file)) != EOF) {
        if (c == '\n') {
            finish();
            continue;
        }
        text.push_back(static_cast<char>(c));
        if (text.size() == kMaxLine) finish();
    }
    finish();
    std::fclose(file);
    return true;
}

// One name a line.
void writeNames(FILE* file, StringList& list)
{
    StringIter names(&list);
    while (!names.isDone()) std::fprintf(file, "%s\n", names.next(true)->getText());
}

void writeListFile(CKegManager& keg, StringList& list)
{
    if (FILE* file = openListFile(keg)) writeNames(file, list);
    // Called whether or not the open succeeded, as buildStartup does too.
    closeListFile(keg);
}

// Removes and deletes every element that `reject` says no to.
template <class Reject> void removeIf(StringList& list, Reject reject)
{
    // Positions count from 1. After a removal the next element moves into the same position, so
    // position advances only when the element stays; advancing both times would skip the neighbour
    // of each removed name.
    for (uint16_t position = 1; position <= list.count();) {
        VRKStr* name = list.at(position);
        if (reject(name->getText())) {
            // Unlinked before it is deleted, so the list is not left with a dangling pointer;
            // reject has finished with the text by then.
            list.removeAt(position);
            delete name;
        } else {
            ++position;
        }
    }
}

// The archive of the startup files to filter against: system\startup.kgx, or
// startup.kgx in the current folder; null when neither mounts.
std::unique_ptr<CKegFile> mountStartupFilter()
{
    for (const char* path : {"system\\startup.kgx", "startup.kgx"}) {
        auto archive = std::make_unique<CKegFile>(path, false);
        if (archive->isMounted()) return archive;
    }
    return nullptr;
}

void filterWithNotice(StringList& list, const CKegFile* archive, const char* notice)
{
    // No archive means this filter was not asked for or did not mount, so the screen and the list
    // stay as they are.
    if (archive == nullptr) return;
    clear();
    line(0, notice);
    show();
    filterAgainstArchive(list, *archive);
}

// --- the tools ---------------------------------------------------------------

// Key 1: the STARTUP archive.
void buildStartup(CFlightKeg& keg)
{
    const SFileSystemManagerHooks& hooks = gFileSystemManagerHooks;
    // The startup situation is loaded first so that the collector can list the files it uses; the
    // matching reset is at the end of the function.
    if (hooks.loadSituation) hooks.loadSituation("startup.sit");
    StringList used;
    if (hooks.collectSituationFiles) hooks.collectSituationFiles(used);
    SortUniqueNames(used);

    if (FILE* file = openListFile(keg)) {
        writeNames(file, used);
        for (const SStartupFileGroup& group : gStartupFileSet) {
            const bool models = std::strcmp(group.folder, "models") == 0;
            for (size_t i = 0; i < group.count; ++i) {
                std::fprintf(file, "%s\\%s\n", group.folder, group.names[i]);
                // Only the models group gets this extra step: each model's bytes go to
                // addModelFiles while the list file is still open.
                if (models && gKegModelHooks.loadModel) {
                    std::vector<uint8_t> model = gKegModelHooks.loadModel(group.names[i]);
                    addModelFiles(keg, model.data(), model.size());
                }
            }
        }
    }
    closeListFile(keg);

    StringList files;
    // The names written above come from several sources and may repeat, so the list file is read
    // back and made unique before packing; if it does not open, no archive is built.
    if (addFileLines(kKegListFileName, files)) {
        SortUniqueNames(files);
        CKegFile archive;
        buildArchive(archive, "STARTUP", "STARTUP", files);
    }
    if (hooks.resetSituation) hooks.resetSituation();
}

// Key 2: the textures of the folders that a scenery list names.
void buildSceneryTextures()
{
    clear();
    // An empty answer to any of the three questions leaves before a folder is scanned.
    std::string scenery = promptUpper("Scenery (.SCN) file name : ", 31, 0);
    if (scenery.empty()) return;
    scenery = withExtension(scenery, ".SCN");
    const std::string name = promptUpper("Enter name of .KEG to build : ", 20, 2);
    if (name.empty()) return;
    const std::string volume = promptUpper("Enter volume name : ", 79, 3);
    if (volume.empty()) return;

    static const char* const kTextureExtensions[] = {".RAW", ".ACT", ".ALT", ".AL2", ".REF", ".TEX", ".TYP"};
    StringList files;
    StringList folders;
    if (readListFile(scenery.c_str(), folders)) {
        clear();
        line(0, "Scanning directories for files...");
        StringIter folder(&folders);
        while (!folder.isDone()) {
            FindFilesMatching(folder.next(true)->getText(), "*.*", files);
            // The extensions below are compared with case, so the names are raised to upper case
            // first. files grows from folder to folder, and names kept earlier pass both steps
            // again unchanged.
            StringIter names(&files);
            while (!names.isDone()) names.next(true)->toUpper();
            removeIf(files, [](const char* path) {
                const char* dot = std::strrchr(path, '.');
                if (dot == nullptr) return true;
                for (const char* extension : kTextureExtensions)
                    if (std::strcmp(dot, extension) == 0) return false;
                return true;
            });
        }
    }
    clear();
    line(0, "Sorting and copying files to KEG...");
    show();
    SortUniqueNames(files);
    CKegFile archive;
    buildArchive(archive, name.c_str(), volume.c_str(), files);
}

// Key 3: the models of the scenery that scenery lists name.
void buildSceneryModels()
{
    const SFileSystemManagerHooks& hooks = gFileSystemManagerHooks;
    StringList collected;
    // Names from several scenery lists gather in collected. An empty file name ends the loop but
    // keeps what earlier rounds found.
    for (;;) {
        clear();
        std::string scenery = promptUpper("Scenery (.SCN) file name : ", 31, 0);
        if (scenery.empty()) break;
        scenery = withExtension(scenery, ".SCN");
        StringList folders;
        if (readListFile(scenery.c_str(), folders)) {
            clear();
            line(0, "Scanning directories for files...");
            StringIter folder(&folders);
            while (!folder.isDone()) {
                StringList found;
                FindFilesMatching(folder.next(true)->getText(), "*.S??", found);
                // The situation is reset for each folder before its scenery files are loaded;
                // collectSceneryFiles then runs once over what the whole folder loaded.
                if (hooks.resetSituation) hooks.resetSituation();
                StringIter names(&found);
                while (!names.isDone()) {
                    const VRKStr* path = names.next(true);
                    if (hooks.loadSceneryFile) hooks.loadSceneryFile(path->getText());
                    // A copy, since found and its names last only for this folder.
                    collected.add(new VRKStr(*path));
                }
                if (hooks.collectSceneryFiles) hooks.collectSceneryFiles(collected);
            }
        }
        if (!promptYes("Add another .SCN file? (Y/N) : ", 2)) break;
    }
    if (collected.isEmpty()) return;

    // Filtering comes before the questions for a name and happens without asking; if no startup
    // archive mounts, the list passes unfiltered.
    std::unique_ptr<CKegFile> startup = mountStartupFilter();
    filterWithNotice(collected, startup.get(), "Filtering against STARTUP.KGX...");
    clear();
    const std::string name = promptUpper("Enter name of .KEG to build : ", 20, 1);
    if (name.empty()) return;
    const std::string volume = promptUpper("Enter volume name : ", 79, 2);
    if (volume.empty()) return;
    clear();
    line(0, "Sorting and copying files to KEG...");
    show();
    SortUniqueNames(collected);
    CKegFile archive;
    buildArchive(archive, name.c_str(), volume.c_str(), collected);
}

// Key 5: the coastline files.
void buildCoastlines(CFlightKeg& keg)
{
    StringList files;
    FindFilesMatching("coast", "*.GTP", files);
    // The list file must be written and closed before buildPrompted is given its name.
    writeListFile(keg, files);
    buildPrompted(kKegListFileName);
}

// Key 6: the files that a response file lists.
void buildFromResponseFile()
{
    clear();
    std::string response = prompt("Response file name : ", 255, 0);
    if (response.empty()) return;
    response = withExtension(response, ".TXT");
    // The user's own list takes the place of kKegListFileName, so nothing is collected, sorted or
    // filtered here.
    buildPrompted(response.c_str());
}

// Keys 7 and 8: every member, or the one named.
void extractFromArchive(bool all)
{
    clear();
    const std::string path = prompt("Enter keg file : ", 255, 0);
    if (path.empty()) return;
    std::string member;
    if (!all) {
        member = prompt("Enter full file path : ", 63, 1);
        if (member.empty()) return;
    }
    CKegFile archive(path.c_str(), false);
    if (archive.getCount() == 0) return;
    if (all)
        extractAll(archive);
    else
        extractOne(archive, member.c_str());
}

// The questions of one object: its subtype and .SVH file, and what goes with it.
struct SObjectRequest {
    uint32_t subtype = 0;
    std::string svhFile;
    std::string responseFile;
    bool simplify = false;
};

// Reads the object, adds its files and the response file's lines to `list`.
// False when the object could not be made or its file did not open.
bool collectObjectFiles(const SObjectRequest& request, StringList& list, bool deactivate,
                        std::unique_ptr<CFileSystemObject>& object)
{
    if (gFileSystemManagerHooks.createWorldObject == nullptr) return false;
    // The caller's pointer receives the object, so it outlives this call and the caller decides
    // when it is destroyed. It may be set even when false is returned, if openStream failed.
    object = gFileSystemManagerHooks.createWorldObject(request.subtype);
    if (object == nullptr || !object->openStream(request.svhFile.c_str())) return false;
    clear();
    line(0, "Identifying object specific files...");
    show();
    list.add(new VRKStr((std::string(kWorldObjectFolder) + request.svhFile).c_str()));
    object->readAndAddFiles(request.simplify, list);
    if (!request.responseFile.empty()) addFileLines(request.responseFile.c_str(), list);
    if (deactivate) object->setActive(false);
    return true;
}

// The filters of keys A and B: the STARTUP archive and an optional one.
struct SObjectFilters {
    // Null when the user declined the filter or the archive did not mount.
    std::unique_ptr<CKegFile> startup;
    std::unique_ptr<CKegFile> optional;
};

// The object questions from the STARTUP filter on (lines 3 to 8); the
// response file and simplify answers go into the request. False when an
// answer that must be given was empty.
bool askObjectFilters(SObjectFilters& filters, SObjectRequest& request)
{
    if (promptYes("Filter against STARTUP.KGX? (Y/N) : ", 3)) filters.startup = mountStartupFilter();
    if (promptYes("Filter against another .KGX? (Y/N) : ", 4)) {
        std::string optional = prompt("Optional .KGX filename : ", 255, 5);
        // An empty name cancels the whole tool, but a name that does not mount just leaves this
        // filter off.
        if (optional.empty()) return false;
        optional = withExtension(optional, ".KGX");
        auto archive = std::make_unique<CKegFile>(optional.c_str(), false);
        if (archive->isMounted()) filters.optional = std::move(archive);
    }
    if (promptYes("Append from a response file? (Y/N) : ", 6)) {
        request.responseFile = prompt("Response filename : ", 255, 7);
        if (request.responseFile.empty()) return false;
    }
    request.simplify = promptYes("Simplify object? (Y/N) : ", 8);
    return true;
}

// The object ID and .SVH file on the given lines; false when either is empty.
bool askObject(SObjectRequest& request, int idLine, int svhLine)
{
    const std::string id = prompt("Object ID IDType : ", 5, idLine);
    if (id.empty()) return false;
    request.subtype = tagFromText(id);
    const std::string svh = prompt("Object .SVH file : ", 255, svhLine);
    if (svh.empty()) return false;
    request.svhFile = withExtension(svh, ".SVH");
    return true;
}

// Key A: one object with every file it uses.
void buildObject(CFlightKeg& keg)
{
    clear();
    SObjectRequest request;
    SObjectFilters filters;
    if (!askObject(request, 0, 1) || !askObjectFilters(filters, request)) return;

    StringList files;
    // Declared out here so that the object stays alive until buildPrompted has run and the
    // situation is reset.
    std::unique_ptr<CFileSystemObject> object;
    if (collectObjectFiles(request, files, false, object)) {
        clear();
        line(0, "Removing duplicate and shared files...");
        show();
        SortUniqueNames(files);
        // Files of the fixed startup set are removed whatever the user answered; the archive
        // filters come on top.
        RemoveStartupFiles(files);
        filterWithNotice(files, filters.startup.get(), "Filtering against STARTUP.KGX...");
        filterWithNotice(files, filters.optional.get(), "Filtering against optional .KGX...");
        writeListFile(keg, files);
        buildPrompted(kKegListFileName);
        if (gFileSystemManagerHooks.resetSituation) gFileSystemManagerHooks.resetSituation();
    }
}

// Key B: several objects into one archive.
void buildObjects(CFlightKeg& keg)
{
    clear();
    SObjectRequest request;
    SObjectFilters filters;
    if (!askObject(request, 0, 1) || !askObjectFilters(filters, request)) return;

    // One list serves all objects: it grows with each one and is sorted and filtered again as a
    // whole, so a file used by two objects ends up in it once.
    StringList files;
    for (;;) {
        std::unique_ptr<CFileSystemObject> object;
        if (collectObjectFiles(request, files, true, object)) {
            clear();
            line(0, "Removing duplicate and shared files...");
            show();
            SortUniqueNames(files);
            // Here the fixed startup set is removed only if a startup archive was chosen and
            // mounted, unlike in buildObject.
            if (filters.startup) {
                clear();
                line(0, "Filtering against STARTUP.KGX...");
                show();
                RemoveStartupFiles(files);
                filterAgainstArchive(files, *filters.startup);
            }
            filterWithNotice(files, filters.optional.get(), "Filtering against optional .KGX...");
        }
        // Destroyed before the user is asked and before the next one is made.
        object.reset();

        clear();
        if (!promptYes("Add another object to this keg? (Y/N) : ", 0)) break;
        SObjectRequest next;
        // An empty answer from here on returns without writing the list, so what was collected for
        // earlier objects is dropped too.
        if (!askObject(next, 2, 3)) return;
        if (promptYes("Append from a response file? (Y/N) : ", 5)) {
            next.responseFile = prompt("Response filename : ", 255, 6);
            if (next.responseFile.empty()) return;
        }
        next.simplify = promptYes("Simplify object? (Y/N) : ", 7);
        // The next request replaces the old one whole; the two archive filters stay as chosen for
        // the first object.
        request = next;
    }
    writeListFile(keg, files);
    buildPrompted(kKegListFileName);
    if (gFileSystemManagerHooks.resetSituation) gFileSystemManagerHooks.resetSituation();
}

// Key C: the files that several aircraft share.
void buildSharedAircraftFiles(CFlightKeg& keg)
{
    const SFileSystemManagerHooks& hooks = gFileSystemManagerHooks;
    clear();
    StringList result;
    std::string response = prompt("Response file (optional) : ", 128, 0);
    // Names from the response file go straight to the result, so they need not be shared to be
    // packed.
    if (!response.empty()) addFileLines(withExtension(response, ".TXT").c_str(), result);

    if (hooks.loadSituation) hooks.loadSituation("accommon.sit");
    StringList all;
    if (hooks.collectObjectFileLists) hooks.collectObjectFileLists(all);
    all.sortAlphabetically();
    // A name equal (without case) to the next one is used by several aircraft.
    for (uint16_t position = 1; position < all.count();) {
        // Sorting has put equal names side by side. For A, A, A, B, C, C the first A is added and
        // the inner loop moves position to the third, B has a different neighbour and is passed
        // over, and C is added once: the result is A, C. Stopping at count keeps position + 1
        // inside the list, and an empty or one-name list adds nothing.
        const VRKStr* name = all.at(position);
        if (name->compare(*all.at(position + 1), false) != 0) {
            ++position;
            continue;
        }
        result.add(new VRKStr(*name));
        while (position < all.count() && name->compare(*all.at(position + 1), false) == 0) ++position;
        ++position;
    }
    if (hooks.collectModelManagerFiles) hooks.collectModelManagerFiles(result);
    // The response file and the model manager may repeat names found above, hence the second sort.
    SortUniqueNames(result);
    RemoveStartupFiles(result);
    writeListFile(keg, result);
    buildPrompted(kKegListFileName);
    if (hooks.resetSituation) hooks.resetSituation();
}

// Key D: the maps.
void buildMaps()
{
    clear();
    const std::string name = promptUpper("Enter name of .KEG to build : ", 20, 2);
    if (name.empty()) return;
    const std::string volume = promptUpper("Enter volume name : ", 79, 3);
    if (volume.empty()) return;
    clear();
    line(0, "Scanning directories for files...");
    StringList files;
    FindFilesMatching(".\\MAPS", "*.*", files);
    clear();
    line(0, "Sorting and copying files to KEG...");
    show();
    SortUniqueNames(files);
    CKegFile archive;
    buildArchive(archive, name.c_str(), volume.c_str(), files);
}

// Key E: an archive without members.
void buildEmpty()
{
    const std::string name = promptUpper("Enter name of .KEG to build : ", 255, 0);
    if (name.empty()) return;
    const std::string volume = promptUpper("Enter volume name : ", 79, 2);
    if (volume.empty()) return;
    StringList none;
    CKegFile archive;
    buildArchive(archive, name.c_str(), volume.c_str(), none);
}

// Key F: the ATC speech.
void buildAtcSpeech(CFlightKeg& keg)
{
    clear();
    StringList files;
    // This name is added without checking that the file exists; the phrase files join it when the
    // hook is set.
    files.add(new VRKStr("data\\speakers.txt"));
    if (gFileSystemManagerHooks.collectPhraseFiles) gFileSystemManagerHooks.collectPhraseFiles(files);
    SortUniqueNames(files);
    writeListFile(keg, files);
    buildPrompted(kKegListFileName);
}

// Key H: the taxiway graphs.
void buildTaxiways(CFlightKeg& keg)
{
    clear();
    StringList files;
    // Both scans add to one list, which is written in scan order, without sorting.
    FindFilesByExtension("data", "BGR", files, false, nullptr);
    FindFilesByExtension("data", "TMS", files, false, nullptr);
    writeListFile(keg, files);
    buildPrompted(kKegListFileName);
}

void drawMenu()
{
    clear();
    // Keys left over from a tool are discarded, so they cannot pick the next entry.
    kegConsoleEmptyKeys();
    static const struct {
        int line;
        const char* text;
    } kMenu[] = {
        {0, "ZAV! File System Manager"},
        {2, "1. Build the STARTUP.KGX file"},
        {4, "2. Build a scenery texture .KGX from an .SCN file"},
        {5, "3. Build a scenery model .KGX"},
        {8, "5. Build Coastline database"},
        {10, "6. Build a .KGX from a response (.TXT) file"},
        {12, "7. Extract ALL files from a .KGX"},
        {13, "8. Extract ONE file from a .KGX"},
        {14, "9. Catalog a .KGX file"},
        {16, "A. Build a .KGX for a specific object"},
        {17, "B. Build a .KGX for multiple objects"},
        {18, "C. Build a .KGX for shared aircraft files"},
        {19, "D. Build a .KGX for maps"},
        {21, "E. Build empty .KGX file (testing only)"},
        {22, "F. Build a .KGX for ATC"},
        {25, "H. Build a .KGX for taxiways"},
    };
    // Each entry carries its own row, so gaps group the menu; a new entry also needs its case in
    // runFileSystemManager.
    for (const auto& entry : kMenu) line(entry.line, entry.text);
    show();
}

}  // namespace

void RemoveStartupFiles(StringList& list)
{
    // Names are compared whole, as folder and file in upper case, so letter case cannot hide a
    // match. The set is rebuilt on each call, and a lookup in it does not walk the startup files.
    std::unordered_set<std::string> startup;
    for (const SStartupFileGroup& group : gStartupFileSet)
        for (size_t i = 0; i < group.count; ++i)
            startup.insert(kegUpper((std::string(group.folder) + "\\" + group.names[i]).c_str()));
    removeIf(list, [&](const char* name) { return startup.count(kegUpper(name)) != 0; });
}

void filterAgainstArchive(StringList& list, const CKegFile& archive)
{
    // A member under the same name is enough; contents are not compared.
    removeIf(list, [&](const char* name) { return archive.hasMember(name, 0); });
}

void installFileSystemManager()
{
    // From here on the archive code can reach the menu and the console through its own hooks;
    // calling this again just stores the same pointers.
    gFileSystemManagerHook = runFileSystemManager;
    gKegConsoleHooks.clear = consoleClear;
    gKegConsoleHooks.drawText = consoleDrawText;
    gKegConsoleHooks.show = showConsoleFrame;
    gKegConsoleHooks.prompt = consolePrompt;
    gKegConsoleHooks.waitKey = consoleWaitKey;
    gKegConsoleHooks.emptyKeyQueue = clearKeyQueue;
    gKegConsoleHooks.screenWidth = consoleScreenWidth;
    gKegConsoleHooks.screenHeight = consoleScreenHeight;
    gKegModelHooks.loadModel = loadModelBytes;
    gKegModelHooks.recordSize = modelRecordSize;
}

void runFileSystemManager(CFlightKeg& keg)
{
    // Paired with endConsoleScreen; both ways out of the loop lead there, and a new exit must do
    // the same.
    beginConsoleScreen();
    for (;;) {
        drawMenu();
        // Upper-cased so that a and A choose the same tool; digits are unaffected.
        const int key = std::toupper(kegConsoleWait());
        // No key comes any more once the application is quitting.
        if (key == 0) break;
        if (key == kEscape) {
            kegConsoleEmptyKeys();
            break;
        }
        switch (key) {
        // Each tool returns here when it is done or cancelled, and the loop redraws the menu.
        case '1': buildStartup(keg); break;
        case '2': buildSceneryTextures(); break;
        case '3': buildSceneryModels(); break;
        case '5': buildCoastlines(keg); break;
        case '6': buildFromResponseFile(); break;
        case '7': extractFromArchive(true); break;
        case '8': extractFromArchive(false); break;
        case '9': catalogue(nullptr); break;
        case 'A': buildObject(keg); break;
        case 'B': buildObjects(keg); break;
        case 'C': buildSharedAircraftFiles(keg); break;
        case 'D': buildMaps(); break;
        case 'E': buildEmpty(); break;
        case 'F': buildAtcSpeech(keg); break;
        case 'H': buildTaxiways(keg); break;
        default: break;  // 4, G and every other key redraw the menu
        }
    }
    endConsoleScreen();
}
