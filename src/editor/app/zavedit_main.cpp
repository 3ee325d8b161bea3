#include "editor/app/zavedit_main.h"

#include "atc/atc_install.h"
#include "avionics/radio/avionics_install.h"
#include "cockpit/cockpit_install.h"
#include "editor/app/edit_app.h"
#include "editor/app/editor_forms.h"
#include "editor/app/editor_modes.h"
#include "editor/app/run_options.h"
#include "editor/app/scene_stand_in.h"
#include "editor/app/texture_tools.h"
#include "editor/taxiways/taxiway_editor_entry.h"
#include "gps/radio/gps_install.h"
#include "models/shared/model_install.h"
#include "platform/display_modes.h"
#include "platform/message_box.h"
#include "platform/message_box_sdl.h"
#include "platform/program_info.h"
#include "roaming/roam_install.h"
#include "shell/startup/data_folder.h"
#include "shell/startup/settings.h"
#include "shell/ui/ui_controller.h"
#include "shell/ui/ui_modal_run.h"
#include "sim/dll_manager_service.h"
#include "systems/addons/dll_nav_services.h"
#include "systems/addons/dll_sim_services.h"
#include "sim/engine_subsystems.h"
#include "sim/file_system_manager_service.h"
#include "sim/globe_service.h"
#include "sim/map/map_viewer_service.h"
#include "sim/near_list_service.h"
#include "sim/scenery_manager_service.h"
#include "sky/scene/scene_hooks.h"
#include "sky/sky/sky_hooks.h"
#include "systems/addons/dll_weather_services.h"
#include "sky/weather/weather_hooks.h"
#include "sound/library/sound_install.h"
#include "systems/network/systems_install.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

void installZaveditServices()
{
    // The engine start-up steps of the subsystems linked in.
    installEngineSubsystems();
    // The situation's services of the subsystems linked in.
    installNearListService();
    installGlobeService();
    // The aircraft systems: the subsystem types of vehicle files.
    installSystems();
    // The multiplayer library: its log and its classes (no transport).
    installRoaming();
    // The sound system behind every sound hook; zavedit never starts its
    // output, so it stays silent.
    installSound();
    // The radios and the vehicles' radio manager.
    installAvionics();
    // The GPS receivers.
    installGps();
    // The gauges of the cockpit panels.
    installCockpit();
    // The radio medium, the radio text windows and the ATC menu window.
    installATC();
    installDLLManagerService();
    // The add-on services of the situation and its objects.
    installDLLSimServices();
    installDLLNavServices();
    installMapViewerService();
    // Model classes, model managers for the model objects.
    installModels();
    // The scene weather draws the 3-D view: sky, clouds, terrain, rain and snow.
    installSceneWeather();
    installSceneryManagerService();
    // The File Manager's builders load situations and read world objects.
    installFileSystemManagerService();
    // Modal dialogs are drawn over the frame and wait for their buttons.
    installModalDialogs();
    installSkyHooks();
    installWeatherHooks();
    installDLLWeatherServices();
    installEditorHooks();
    installTaxiwayEditor();
    // What runs in each mode of the Editors menu.
    installEditorModes();
    installTextureTools();
}

namespace {

void printZaveditUsage(std::FILE* out)
{
    std::fprintf(out,
                 "usage: zavedit [/fly | /fly:H [/keys:FILE]] [/frames:N [/shot:FILE]]\n"
                 "The scenery editor, with the simulator's whole engine. It starts in the current\n"
                 "folder, which must be a data folder: one with the settings (system/zav.ini) and\n"
                 "the system archives (system/UI.KGX). `makesample DIR` writes one; scripts/run\n"
                 "writes sample/ and starts zavedit there.\n"
                 "  /fly         flies from the edit position, on the ground (Fly > Fly From Here)\n"
                 "  /fly:H       flies from H ft over the edit position, at cruise speed\n"
                 "  /keys:FILE   in the flight, presses the keys of FILE: \"<frame> <key>\" a line,\n"
                 "               the key by its name in the key table (\"Throttle Up\")\n"
                 "  /frames:N    ends the program after N frames (a whole number, 1 or more); a\n"
                 "               flight then prints where it ended\n"
                 "  /shot:FILE   with /frames:, saves the last frame: a PNG when FILE ends in\n"
                 "               .png, else a TGA; exit code 1 when it cannot be written\n");
}

}  // namespace

int zaveditMain(int argc, char** argv)
{
    // Answered before anything opens a window or a message box.
    if (platform::answerHelpOrVersion(argc, argv, "zavedit", [] { printZaveditUsage(stdout); })) return 0;
    std::vector<std::string> words(argv + 1, argv + argc);
    SEditorRunOptions options;
    std::string fault;
    if (!takeEditorRunOptions(words, options, fault)) {
        std::fprintf(stderr, "zavedit: %s\n", fault.c_str());
        printZaveditUsage(stderr);
        return 2;
    }
    // With a display, message boxes are real windows; headless they are
    // recorded and echoed to the terminal.
    if (!platform::hasNoScreen()) platform::installSdlMessageBoxes();
    // Told in the window itself, before the engine would stop at its
    // missing archives with an internal error.
    if (!isDataFolder()) {
        std::error_code unknown;
        platform::showMessageBox("zavedit", notADataFolderText(std::filesystem::current_path(unknown).string()),
                                 platform::MessageBoxButtons::Ok, platform::MessageBoxIcon::Stop, false);
        std::fprintf(stderr, "%s\n", kNotADataFolderHint);
        return 1;
    }

    installZaveditServices();

    // Made first: start-up sets its UI mode, and it decides on closing.
    CUIController controller;
    CEditApp app(std::move(words), std::move(options));
    if (!app.InitInstance()) {
        app.ExitInstance();
        if (!isDataFolder()) std::fprintf(stderr, "%s\n", kNotADataFolderHint);
        return 1;
    }
    controller.Start();
    const int result = app.Run();
    controller.Stop();
    return app.ShotFailed() && result == 0 ? 1 : result;
}
