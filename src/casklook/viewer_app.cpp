#include "casklook/viewer_app.h"

#include "casklook/desktop_registration.h"
#include "casklook/error_report.h"
#include "casklook/viewer_window.h"
#include "platform/display_modes.h"
#include "platform/quit_signal.h"

namespace casklook {

int casklookMain(int argc, char** argv)
{
    platform::installQuitSignals();
    if (!platform::openVideoSystem()) fatalError("Can't open the display");
    const SDesktopFolders folders = userDesktopFolders();
    const std::string program = programPath(argc > 0 ? argv[0] : "casklook");
    // Another default for the archive type is taken over without asking.
    registerAtStart(folders, program);
    int result = 0;
    {
        CKegViewerWindow window;
        window.setDesktopFolders(folders);
        window.setProgramPath(program);
        // Kept until the window exists, then opened.
        if (argc > 1 && argv[1][0] != '\0') window.openArchive(argv[1]);
        if (!window.createViewer()) fatalError("Can't create the main window");
        window.run();
        window.destroy();
    }
    platform::closeVideoSystem();
    return result;
}

}  // namespace casklook
