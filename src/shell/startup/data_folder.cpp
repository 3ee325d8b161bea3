/*
 * Recognises a data folder by one archive in it and words the message for a folder that is none.
 */
#include "shell/startup/data_folder.h"

#include <sys/stat.h>

#include "platform/path.h"

bool isDataFolder()
{
    const platform::SResolvedPath archive = platform::resolvePathWithStatus("system\\ui.kgx");
    // A directory of that name does not count, and the status is read only for a path that exists.
    return archive.exists && S_ISREG(archive.status.st_mode);
}

std::string notADataFolderText(const std::string& folder)
{
    return "The folder zavedit was started in holds no zavedit data:\n" + folder +
           "\n\nzavedit runs in a data folder, one with the settings (system/zav.ini) and the system "
           "archives (system/UI.KGX). `makesample DIR` writes one with a small sample world; start "
           "zavedit in that folder (scripts/run writes sample/ and starts zavedit there).";
}
