#pragma once
#include <string>

// The folder zavedit starts in is its data folder: the settings, the system
// archives and the world are read from below it. Started anywhere else the
// engine stops at the missing archive of its texts; zavedit then says where
// it runs and how to make such a folder.

// Whether the current folder holds the system archive of the program's
// texts (system\UI.KGX, found whatever the letter case), without which the
// engine cannot start.
bool isDataFolder();

// The line zavedit adds on standard error after a start outside a data
// folder, after its message box.
inline constexpr const char* kNotADataFolderHint =
    "zavedit runs in a data folder, and this folder is not one: `makesample DIR` writes one "
    "(scripts/run writes sample/ and starts zavedit there).";

// The text of zavedit's message box when started outside a data folder:
// the folder it was started in holds no data, what a data folder is and how
// to make one.
std::string notADataFolderText(const std::string& folder);
