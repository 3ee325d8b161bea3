#include "foundation/archives/system_archives.h"

#include "foundation/errors/app_hooks.h"
#include "foundation/text/string_list.h"
#include "foundation/archives/flight_keg.h"
#include "foundation/archives/keg_support.h"
#include "foundation/errors/vrk_exception.h"
#include "foundation/text/vrk_str.h"
#include "platform/path.h"
#include "platform/profile.h"

#include <set>
#include <string>
#include <vector>

namespace {

// The system archives mounted when system\system.ini does not replace them,
// in mount order; UI.KGX must be among those that mount.
const char* const kArchivesBeforeUI[] = {"system\\startup.kgx", "system\\uipatch.kgx"};
const char* const kUIArchive = "system\\ui.kgx";
const char* const kArchivesAfterUI[] = {
    "system\\uimaps.kgx",   "system\\zavnow.kgx",   "system\\airport.kgx",  "system\\runway.kgx",
    "system\\ils.kgx",      "system\\navaid.kgx",   "system\\comm.kgx",     "system\\centerdb.kgx",
    "system\\waypoint.kgx", "system\\geograph.kgx", "system\\taxiways.kgx", "system\\atc.kgx",
    "system\\obstruct.kgx", "system\\atsgraph.kgx", "system\\atsroute.kgx", "system\\coasts.kgx",
    "system\\globe.kgx",    "system\\roadusa.kgx",  "system\\riverusa.kgx", "system\\roadeur.kgx",
    "system\\rivereur.kgx", "system\\wtiles.kgx"};

// Folders whose KGX files (subfolders included) are mounted at start-up.
const char* const kArchiveFolders[] = {"AIRCRAFT", "MAPS", "TAXIWAYS"};

// Reads a list file of archive paths, one a line (any length; the line feed
// and a carriage return before it cut off, empty lines skipped). False when the
// file does not open.
bool readArchiveList(const char* listFile, std::vector<std::string>& lines)
{
    FILE* file = kegOpenDisk(listFile, "rt");
    if (file == nullptr) return false;
    std::string line;
    int c;
    auto finish = [&] {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty()) lines.push_back(line);
        line.clear();
    };
    while ((c = std::fgetc(file)) != EOF) {
        if (c == '\n')
            finish();
        else
            line.push_back(static_cast<char>(c));
    }
    finish();
    std::fclose(file);
    return true;
}

// Mounts one archive found at start-up. A damaged archive is refused and
// reported once, so that the archives after it are still mounted.
bool mountOrReport(CKegManager& keg, const char* path)
{
    try {
        return keg.mount(path, false);
    } catch (VRK_WinException& damaged) {
        reportWinException(damaged);
        return false;
    }
}

bool mountArchiveList(CKegManager& keg, const char* listFile)
{
    std::vector<std::string> lines;
    if (!readArchiveList(listFile, lines)) return false;
    for (const std::string& line : lines) mountOrReport(keg, line.c_str());
    return true;
}

void mountFoundArchives(CKegManager& keg, const char* folder, bool includeArchives, const char* root)
{
    StringList found(false);
    FindFilesByExtension(folder, "KGX", found, includeArchives, root);
    StringIter names(&found);
    while (!names.isDone()) mountOrReport(keg, names.next(true)->getText());
}

void addName(StringList& list, const std::string& text)
{
    list.add(new VRKStr(text.c_str()));
}

std::string lastCharactersUpper(const std::string& text, size_t count)
{
    return kegUpper(text.substr(text.size() > count ? text.size() - count : 0).c_str());
}

// Three-letter extensions are the last three characters of the name (KGX
// finds OLDKGX); shorter ones are the text after the last dot, or "SO"
// would find ALSO and miss nothing else.
bool hasExtension(const std::string& path, const std::string& name, const std::string& extension)
{
    if (extension.size() >= 3) return lastCharactersUpper(path, 3) == extension;
    const size_t dot = name.rfind('.');
    return dot != std::string::npos && kegUpper(name.substr(dot + 1).c_str()) == extension;
}

// One folder of FindFilesByExtension; `visited` keeps the folders already
// searched so that a link back to a parent cannot make the search endless.
void searchByExtension(const std::string& root, const std::string& folder, const std::string& extension,
                       StringList& list, std::set<std::string>& visited)
{
    const std::string where = root.empty() && folder.empty() ? std::string(".") : root + folder;
    std::string identity;
    std::vector<SKegDiskEntry> entries = kegListFolder(where.c_str(), &identity);
    if (!visited.insert(identity).second) return;

    for (const SKegDiskEntry& entry : entries) {
        const std::string relative = folder.empty() ? entry.name : folder + "\\" + entry.name;
        if (entry.folder) {
            searchByExtension(root, relative, extension, list, visited);
            continue;
        }
        const std::string path = root + relative;
        if (hasExtension(path, entry.name, extension)) addName(list, path);
    }
}

void searchMatching(const std::string& folder, const char* pattern, StringList& list,
                    std::set<std::string>& visited)
{
    std::string identity;
    std::vector<SKegDiskEntry> entries =
        kegListFolder(folder.empty() ? "." : folder.c_str(), &identity);
    if (!visited.insert(identity).second) return;

    for (const SKegDiskEntry& entry : entries) {
        if (!platform::matchesFindPattern(entry.name, pattern)) continue;
        const std::string path = folder.empty() ? entry.name : folder + "\\" + entry.name;
        if (entry.folder)
            searchMatching(path, pattern, list, visited);
        else
            addName(list, path);
    }
}

}  // namespace

void CFlightKeg::mountSystemArchives()
{
    mountArchiveList(*this, "system\\override.ini");

    mountOrReport(*this, "system\\patch101.kgx");
    mountOrReport(*this, "system\\zav2k.kgx");

    if (!mountArchiveList(*this, "system\\system.ini")) {
        for (const char* path : kArchivesBeforeUI) mountOrReport(*this, path);
        // Without its texts the program cannot even show an error: a damaged
        // UI archive ends the start-up as a missing one does.
        bool ui = false;
        try {
            ui = mount(kUIArchive, false);
        } catch (VRK_WinException&) {
            ui = false;
        }
        if (!ui)
            raiseException("A required .KGX file (UI.KGX) could not be found. Please re-install ZAV! from "
                           "the original CD's.",
                           gMsgInternalError, "core/kegmain", __LINE__);
        for (const char* path : kArchivesAfterUI) mountOrReport(*this, path);
    }

    for (const char* folder : kArchiveFolders) mountFoundArchives(*this, folder, true, nullptr);

    StringList roots(false);
    FindDriveRoots(roots);
    StringIter rootIter(&roots);
    while (!rootIter.isDone()) {
        const char* root = rootIter.next(true)->getText();
        for (const char* folder : kArchiveFolders) mountFoundArchives(*this, folder, false, root);
    }

    mountArchiveList(*this, "system\\keg.ini");
    mountArchiveList(*this, "system\\scenery.ini");
}

void FindFilesByExtension(const char* folder, const char* extension, StringList& list,
                          bool includeArchives, const char* root)
{
    const std::string upperFolder = kegUpper(folder);
    const std::string upperExtension = kegUpper(extension);

    std::set<std::string> visited;
    searchByExtension(root ? root : "", upperFolder, upperExtension, list, visited);

    if (includeArchives && gKegManager != nullptr)
        gKegManager->collectFiles(upperFolder.c_str(), upperExtension.c_str(), list);

    SortUniqueNames(list);
}

void FindFilesMatching(const char* folder, const char* pattern, StringList& list)
{
    std::set<std::string> visited;
    searchMatching(folder ? folder : "", pattern ? pattern : "", list, visited);
}

int FindDriveRoots(StringList& list)
{
    char text[4096] = {0};
    platform::getProfileString("Archives", "searchRoots", "", text, sizeof text,
                               "system\\zav.ini");
    int added = 0;
    std::string all = text;
    size_t start = 0;
    while (start <= all.size()) {
        size_t end = all.find(';', start);
        if (end == std::string::npos) end = all.size();
        std::string root = all.substr(start, end - start);
        while (!root.empty() && (root.back() == ' ' || root.back() == '\t')) root.pop_back();
        size_t first = root.find_first_not_of(" \t");
        root = first == std::string::npos ? "" : root.substr(first);
        if (!root.empty()) {
            if (root.back() != '\\' && root.back() != '/') root += '\\';
            addName(list, root);
            ++added;
        }
        start = end + 1;
    }
    return added;
}

void SortUniqueNames(StringList& list)
{
    StringIter iter(&list);
    while (!iter.isDone()) iter.next(true)->toUpper();
    list.sortAlphabetically();

    // After a removal the next name moves into this position and is compared
    // with the same survivor. The position is an int: a 16-bit one would wrap
    // to 0 after the last of 65535 names.
    for (int position = 2; position <= list.count();) {
        const auto at = static_cast<uint16_t>(position);
        if (list.at(at)->compare(*list.at(static_cast<uint16_t>(at - 1)), false) == 0)
            delete list.removeAt(at);
        else
            ++position;
    }
}

