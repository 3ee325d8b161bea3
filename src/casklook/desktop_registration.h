#pragma once
// The archive types' registration with the desktop: what the shell's file
// associations are on Linux. Everything goes to the user's own folders
// ($XDG_DATA_HOME, $XDG_CONFIG_HOME, or their defaults below $HOME), never
// system-wide:
//   <data>/mime/packages/casklook.xml  the type application/keg for *.keg, *.kgx
//   <data>/applications/casklook.desktop  the launcher that opens an archive
//   <config>/mimeapps.list  casklook.desktop as the default for the type
// then update-mime-database and update-desktop-database rebuild their caches
// when they are installed.
#include <string>
#include <string_view>
#include <vector>

namespace casklook {

inline constexpr const char* kArchiveMimeType = "application/keg";
inline constexpr const char* kDesktopFileName = "casklook.desktop";

// The folders the registration writes to.
struct SDesktopFolders {
    std::string dataHome;
    std::string configHome;
};

// $XDG_DATA_HOME and $XDG_CONFIG_HOME, or ~/.local/share and ~/.config when
// unset or not absolute (as the base directory rules say).
SDesktopFolders userDesktopFolders();

// One argument of a desktop entry's Exec line: quoted, with '"', '`', '$' and
// '\' escaped for the quoting and '%' doubled, then escaped as a string value
// (so a backslash in the path becomes four).
std::string desktopExecArgument(std::string_view argument);

// The three files' texts.
std::string mimePackageText();
std::string desktopEntryText(const std::string& programPath);
// mimeapps.list with casklook.desktop as the default for the archive type;
// every other line of `previous` is kept.
std::string mimeAppsWithDefault(std::string_view previous);
// The default application for a type in a mimeapps.list text (the first of
// the list), or empty.
std::string defaultApplication(std::string_view mimeAppsText, std::string_view mimeType);

// Whether the user's default for the archive type is casklook (compared
// without case).
bool isShellTypeRegistered(const SDesktopFolders& folders);
// Writes the three files in their order, stopping at the first failure, then
// runs the cache tools. A failure shows "Can't register .KEG file format
// shell extensions" and gives false.
bool registerShellTypes(const SDesktopFolders& folders, const std::string& programPath);

// At start: registers unless the user's default for the archive type is
// casklook already. True when it wrote.
bool registerAtStart(const SDesktopFolders& folders, const std::string& programPath);

// The program's own full path (/proc/self/exe), or `fallback`.
std::string programPath(const std::string& fallback);

// Runs a program found on PATH with arguments and waits; -1 when it is not
// installed or cannot start, otherwise its exit code (128 + signal if killed).
int runTool(const std::vector<std::string>& argv);

}  // namespace casklook
