// zavedit: the scenery editor. Starts the application object in the current
// folder (the data folder) and runs its frame loop.
#include "platform/message_box_sdl.h"
#include "shell/vrk_app.h"

#include <cstdlib>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    // With a display, message boxes are real windows; headless they are
    // recorded and echoed to the terminal.
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    bool headless = driver && (std::string(driver) == "dummy" || std::string(driver) == "offscreen");
    if (!headless) platform::installSdlMessageBoxes();

    CVRKApp app;
    app.setCommandLine(std::vector<std::string>(argv + 1, argv + argc));
    if (!app.InitInstance()) {
        app.ExitInstance();
        return 1;
    }
    return app.Run();
}
