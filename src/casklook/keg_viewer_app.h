#pragma once
// The casklook program around its window: the registration check at start,
// the archive of the command line, the window until it closes.
#include <string>

namespace casklook {

class CKegViewerApp {
public:
    // The command line's words after the program's name: an archive path.
    CKegViewerApp(std::string programPath, std::string archive);

    // Start-up and the main window until it closes (its own loop refreshes
    // the status line when idle). Always false: the program ends after its
    // window.
    bool InitInstance();

private:
    std::string mProgramPath;
    std::string mArchive;
};

// casklook [archive]: 0 when the window closes, 1 after a fatal error;
// --help and --version are answered without a window.
int casklookMain(int argc, char** argv);

}  // namespace casklook
