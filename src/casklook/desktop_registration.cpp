/*
 * Registers the program as the user's default for its archive type by writing three files and then
 * running two cache tools. registerAtStart() first looks up the current default in mimeapps.list
 * and goes on to registerShellTypes() only when it is another one or none. The texts are built by
 * functions that touch no files, while small helpers create folders, replace files and run tools.
 * All paths come from the SDesktopFolders passed in.
 */
#include "casklook/desktop_registration.h"

#include "casklook/error_report.h"
#include "platform/replace_file.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>

extern char** environ;

namespace casklook {
namespace {

const char* const kRegisterFailure = "Can't register .KEG file format shell extensions";

std::string absoluteEnvironment(const char* name)
{
    const char* value = std::getenv(name);
    if (value && value[0] == '/') return value;
    return {};
}

// A file that cannot be opened gives an empty text, so a user without a mimeapps.list counts as
// having no default and gets a new list.
std::string readWholeFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

bool makeFolders(const std::string& path)
{
    // Creates each prefix in turn: for /home/u/.config that is /home, /home/u and then the whole
    // path, where find() gives npos and substr() takes everything. The search starts at 1 so that
    // the leading slash yields no empty prefix. A folder that already exists counts as made.
    for (size_t slash = path.find('/', 1); ; slash = path.find('/', slash + 1)) {
        const std::string part = path.substr(0, slash);
        if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
        if (slash == std::string::npos) return true;
    }
}

bool writeFile(const std::string& folder, const std::string& name, const std::string& text)
{
    return makeFolders(folder) && platform::replaceFileContents(folder + "/" + name, text);
}

std::string trim(std::string_view text)
{
    const size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string_view::npos) return {};
    const size_t last = text.find_last_not_of(" \t\r");
    return std::string(text.substr(first, last - first + 1));
}

bool equalsNoCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        // Folds only A to Z, so the result does not depend on the locale.
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

constexpr std::string_view kDefaultSection = "[Default Applications]";

}  // namespace

SDesktopFolders userDesktopFolders()
{
    SDesktopFolders folders;
    folders.dataHome = absoluteEnvironment("XDG_DATA_HOME");
    folders.configHome = absoluteEnvironment("XDG_CONFIG_HOME");
    const char* home = std::getenv("HOME");
    const std::string homePath = home ? home : "";
    if (folders.dataHome.empty()) folders.dataHome = homePath + "/.local/share";
    if (folders.configHome.empty()) folders.configHome = homePath + "/.config";
    return folders;
}

std::string desktopExecArgument(std::string_view argument)
{
    std::string quoted = "\"";
    for (char c : argument) {
        // A '$' leaves this loop as \$ and the next one as \\$. A '%' is doubled because a single
        // one would start a field code such as %f.
        if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
        if (c == '%') quoted += '%';
        quoted += c;
    }
    quoted += '"';
    // The key's value is a string first: its own escapes apply before the
    // quoting is read.
    std::string value;
    for (char c : quoted) {
        switch (c) {
        case '\\': value += "\\\\"; break;
        case '\n': value += "\\n"; break;
        case '\t': value += "\\t"; break;
        case '\r': value += "\\r"; break;
        default: value += c; break;
        }
    }
    return value;
}

std::string mimePackageText()
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
           "  <mime-type type=\"application/keg\">\n"
           "    <comment>VRK Keg</comment>\n"
           "    <glob pattern=\"*.keg\"/>\n"
           "    <glob pattern=\"*.kgx\"/>\n"
           "  </mime-type>\n"
           "</mime-info>\n";
}

std::string desktopEntryText(const std::string& programPath)
{
    // The %f stays outside the quoted argument, since the desktop must see it as a field code to
    // put the file's path there.
    return "[Desktop Entry]\n"
           "Type=Application\n"
           "Name=casklook\n"
           "Comment=View KEG archives\n"
           "Exec=" + desktopExecArgument(programPath) + " %f\n"
           "MimeType=application/keg;\n"
           "Terminal=false\n"
           "Categories=Utility;Archiving;\n";
}

// The first line with the type in the section decides: "application/keg=a.desktop;b.desktop" gives
// "a.desktop". Without a ';' find() returns npos and the whole value is taken.
std::string defaultApplication(std::string_view text, std::string_view mimeType)
{
    bool inSection = false;
    std::istringstream lines{std::string(text)};
    for (std::string line; std::getline(lines, line);) {
        const std::string item = trim(line);
        if (!item.empty() && item.front() == '[') {
            inSection = item == kDefaultSection;
            continue;
        }
        if (!inSection) continue;
        const size_t equals = item.find('=');
        if (equals == std::string::npos || trim(std::string_view(item).substr(0, equals)) != mimeType) continue;
        const std::string list = trim(std::string_view(item).substr(equals + 1));
        return trim(std::string_view(list).substr(0, list.find(';')));
    }
    return {};
}

// Copies the text line by line and puts the entry in at one of four places: over an existing line
// for the type, before the header that ends the section, at the end of the text, or in a new
// section. The flag `written` keeps it from going in twice.
std::string mimeAppsWithDefault(std::string_view previous)
{
    const std::string entry = std::string(kArchiveMimeType) + "=" + kDesktopFileName;
    std::string result;
    bool inSection = false;
    bool sectionSeen = false;
    bool written = false;
    std::istringstream lines{std::string(previous)};
    for (std::string line; std::getline(lines, line);) {
        const std::string item = trim(line);
        if (!item.empty() && item.front() == '[') {
            if (inSection && !written) {
                result += entry + "\n";
                written = true;
            }
            inSection = item == kDefaultSection;
            sectionSeen = sectionSeen || inSection;
            result += line + "\n";
            continue;
        }
        if (inSection) {
            const size_t equals = item.find('=');
            if (equals != std::string::npos && trim(std::string_view(item).substr(0, equals)) == kArchiveMimeType) {
                // The first line for the type is replaced where it stands; later ones are dropped.
                if (!written) result += entry + "\n";
                written = true;
                continue;
            }
        }
        result += line + "\n";
    }
    // Reached when the section is the last one in the text, so no following header triggered the
    // insertion.
    if (inSection && !written) {
        result += entry + "\n";
        written = true;
    }
    // An empty text becomes just the header and the entry; otherwise a blank line sets the new
    // section apart.
    if (!sectionSeen) {
        if (!result.empty() && result != "\n") result += "\n";
        result += std::string(kDefaultSection) + "\n" + entry + "\n";
    }
    return result;
}

bool isShellTypeRegistered(const SDesktopFolders& folders)
{
    const std::string text = readWholeFile(folders.configHome + "/mimeapps.list");
    return equalsNoCase(defaultApplication(text, kArchiveMimeType), kDesktopFileName);
}

bool registerShellTypes(const SDesktopFolders& folders, const std::string& programPath)
{
    const std::string mimeFolder = folders.dataHome + "/mime";
    const std::string applications = folders.dataHome + "/applications";
    const std::string mimeApps = folders.configHome + "/mimeapps.list";
    // The default comes last, so mimeapps.list names the launcher only once its file has been
    // written.
    const bool written = writeFile(mimeFolder + "/packages", "casklook.xml", mimePackageText()) &&
                         writeFile(applications, kDesktopFileName, desktopEntryText(programPath)) &&
                         makeFolders(folders.configHome) &&
                         platform::replaceFileContents(mimeApps, mimeAppsWithDefault(readWholeFile(mimeApps)));
    // The caches are rebuilt where the tools are installed; a tool that is
    // missing leaves the desktop to read the files themselves.
    bool updated = written;
    if (written) {
        const int mime = runTool({"update-mime-database", mimeFolder});
        const int desktop = runTool({"update-desktop-database", applications});
        // runTool() gives -1 for a tool that is not installed, which passes here; only a positive
        // code counts as failure. Both tools run even if the first one fails.
        updated = mime <= 0 && desktop <= 0;
    }
    if (!updated) reportError("%s", kRegisterFailure);
    return updated;
}

bool registerAtStart(const SDesktopFolders& folders, const std::string& programPath)
{
    if (isShellTypeRegistered(folders)) return false;
    // The result is not needed, as a failure has already been reported there; true tells the
    // caller that a registration was tried.
    registerShellTypes(folders, programPath);
    return true;
}

std::string programPath(const std::string& fallback)
{
    char buffer[4096];
    const ssize_t length = ::readlink("/proc/self/exe", buffer, sizeof buffer);
    // readlink() cuts a long path without an error, so a completely filled buffer is taken as cut
    // and the fallback is used. It adds no terminator either, hence the explicit length below.
    if (length <= 0 || length >= static_cast<ssize_t>(sizeof buffer)) return fallback;
    return std::string(buffer, static_cast<size_t>(length));
}

int runTool(const std::vector<std::string>& argv)
{
    if (argv.empty()) return -1;
    std::vector<char*> words;
    // The argument array needs writable, terminated words. `copy` must not change after the
    // pointers are taken.
    std::vector<std::string> copy = argv;
    for (std::string& word : copy) words.push_back(word.data());
    words.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Discards the tool's standard output; its error output still goes where this program's does.
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int started = posix_spawnp(&pid, words[0], &actions, nullptr, words.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (started != 0) return -1;
    int status = 0;
    // A signal may interrupt the wait, which then starts again; any other error gives up on the
    // status.
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return -1;
    }
    // 127 is the usual exit code when a program could not be executed, so it counts as not
    // installed. A tool killed by signal 9 gives 137.
    if (WIFEXITED(status)) return WEXITSTATUS(status) == 127 ? -1 : WEXITSTATUS(status);
    return 128 + WTERMSIG(status);
}

}  // namespace casklook
