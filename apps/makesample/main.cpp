// makesample <folder>: writes the minimal data folder zavedit starts in,
// with a small world around one point, and the stamp that names what wrote it.
#include "cockpit/sample_cockpit.h"
#include "editor/terrain/sample_terrain.h"
#include "models/shared/model_install.h"
#include "platform/program_info.h"
#include "shell/startup/sample_data.h"
#include "shell/startup/sample_stamp.h"
#include "sim/sample_traffic.h"
#include "sim/sample_world.h"
#include "sky/weather/sample_weather.h"

#include <cstdio>
#include <string>

namespace {

void printMakesampleUsage(std::FILE* out)
{
    std::fprintf(out,
                 "usage: makesample <folder>\n"
                 "Writes the data folder zavedit starts in (made when missing): its settings and\n"
                 "system archives, a small world around a sample airport with its aircraft,\n"
                 "cockpit, weather, terrain and AI traffic, and %s, which names\n"
                 "this makesample's version (see --version).\n",
                 kSampleStampFile);
}

}  // namespace

int main(int argc, char** argv)
{
    const std::string note = sampleDataNote();
    if (platform::answerHelpOrVersion(argc, argv, "makesample", [] { printMakesampleUsage(stdout); }, note.c_str()))
        return 0;
    // One folder name: an option it does not know (-h, /?) is no folder to
    // write the sample into.
    if (const char* option = platform::firstOptionArgument(argc, argv)) {
        std::fprintf(stderr, "makesample: unknown option %s\n", option);
        printMakesampleUsage(stderr);
        return 2;
    }
    if (argc != 2) {
        printMakesampleUsage(stderr);
        return 2;
    }
    // The sample world's model object reads its model through the managers.
    installModels();
    const std::string folder = argv[1];
    std::string error;
    if (!removeSampleStamp(folder)) {
        std::fprintf(stderr, "makesample: cannot remove %s of %s\n", kSampleStampFile, folder.c_str());
        return 1;
    }
    // What the folder held before: the stamp lists only what this run writes.
    const SampleFolderMarks before = sampleFolderMarks(folder);
    if (!writeSampleData(folder, &error) ||
        !writeSampleWorld(folder, &error, writeSampleWeatherFile) ||
        !writeSampleTraffic(folder, &error, writeSampleTrafficWeatherFile) || !writeSampleCockpit(folder, &error) ||
        !writeSampleWeather(folder, &error) || !writeSampleTerrain(folder, &error) ||
        !writeSampleStamp(folder, platform::versionLine("makesample", note.c_str()), before, &error)) {
        std::fprintf(stderr, "makesample: %s\n", error.c_str());
        return 1;
    }
    std::printf("makesample: sample data written to %s\n", folder.c_str());
    return 0;
}
