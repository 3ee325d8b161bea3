// makesample <folder>: writes the minimal data folder zavedit starts in,
// with a small world around one point.
#include "cockpit/sample_cockpit.h"
#include "editor/terrain/sample_terrain.h"
#include "models/shared/model_install.h"
#include "shell/startup/sample_data.h"
#include "sim/sample_traffic.h"
#include "sim/sample_world.h"
#include "sky/weather/sample_weather.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: makesample <folder>\n");
        return 2;
    }
    // The sample world's model object reads its model through the managers.
    installModels();
    std::string error;
    if (!writeSampleData(argv[1], &error) || !writeSampleWorld(argv[1], &error, writeSampleWeatherFile)
        || !writeSampleTraffic(argv[1], &error, writeSampleTrafficWeatherFile) || !writeSampleCockpit(argv[1], &error) || !writeSampleWeather(argv[1], &error) || !writeSampleTerrain(argv[1], &error)) {
        std::fprintf(stderr, "makesample: %s\n", error.c_str());
        return 1;
    }
    std::printf("makesample: sample data written to %s\n", argv[1]);
    return 0;
}
