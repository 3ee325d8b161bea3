#include "casklook/keg_viewer_app.h"

#include "casklook/desktop_registration.h"
#include "casklook/error_report.h"
#include "casklook/keg_viewer_dlg.h"
#include "platform/display_modes.h"
#include "platform/message_box_sdl.h"
#include "platform/program_info.h"
#include "platform/quit_signal.h"

#include <cstdio>

namespace casklook {

CKegViewerApp::CKegViewerApp(std::string programPath, std::string archive)
    : mProgramPath(std::move(programPath)), mArchive(std::move(archive))
{
}

bool CKegViewerApp::InitInstance()
{
    platform::installQuitSignals();
    if (!platform::openVideoSystem()) fatalError("Can't open the display");
    // With a display every box is a window of its own; without one the boxes
    // are echoed to the terminal and answered as nobody answering.
    if (!platform::hasNoScreen()) platform::installSdlMessageBoxes();
    const SDesktopFolders folders = userDesktopFolders();
    // Another default for the archive type is taken over without asking.
    registerAtStart(folders, mProgramPath);
    {
        CKegViewerDlg window;
        window.setDesktopFolders(folders);
        window.setProgramPath(mProgramPath);
        // Kept until the window exists, then opened.
        if (!mArchive.empty()) window.openArchive(mArchive);
        if (!window.createViewer()) fatalError("Can't create the main window");
        window.run();
        window.destroy();
    }
    platform::removeSdlMessageBoxes();
    platform::closeVideoSystem();
    return false;
}

namespace {

void printCasklookUsage(std::FILE* out)
{
    std::fprintf(out, "usage: casklook [archive]\n"
                      "The viewer of KEG and KGX archives: lists an archive's members, sorts, filters,\n"
                      "extracts and opens them, and shows its audit trail. Opens the archive given.\n");
}

}  // namespace

int casklookMain(int argc, char** argv)
{
    // Answered before the window, a message box or the desktop registration.
    if (platform::answerHelpOrVersion(argc, argv, "casklook", [] { printCasklookUsage(stdout); })) return 0;
    // At most one archive name, and no option besides those two: refused
    // before the window opens or the desktop registration writes anything.
    const char* option = platform::firstOptionArgument(argc, argv);
    if (option || argc > 2) {
        if (option) std::fprintf(stderr, "casklook: unknown option %s\n", option);
        printCasklookUsage(stderr);
        return 2;
    }
    CKegViewerApp app(programPath(argc > 0 ? argv[0] : "casklook"), argc > 1 ? argv[1] : "");
    app.InitInstance();
    return 0;
}

}  // namespace casklook
