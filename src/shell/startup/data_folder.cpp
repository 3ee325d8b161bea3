#include "shell/startup/data_folder.h"

#include <sys/stat.h>

#include "platform/path.h"

bool isDataFolder()
{
    const platform::SResolvedPath archive = platform::resolvePathWithStatus("system\\ui.kgx");
    return archive.exists && S_ISREG(archive.status.st_mode);
}
