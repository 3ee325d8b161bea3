// A test add-on that stays loaded (it has onFrame) and makes instances of
// the pairs it registers. It appends one line per call to the file named by
// ZAV_ADDON_LOG, each starting with its own file name, so that two copies
// under different names can be told apart. A copy whose file name is
// ZAV_ADDON_REFUSE leaves every createInstance unanswered.
#include <dlfcn.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "shell/addons/dll_contract.h"

namespace {

SDLLServices* gServices = nullptr;

std::string ownName()
{
    Dl_info info{};
    if (!dladdr(reinterpret_cast<void*>(&ownName), &info) || !info.dli_fname) return "?";
    const char* slash = std::strrchr(info.dli_fname, '/');
    return slash ? slash + 1 : info.dli_fname;
}

void say(const char* format, ...)
{
    const char* path = std::getenv("ZAV_ADDON_LOG");
    if (!path) return;
    FILE* file = std::fopen(path, "a");
    if (!file) return;
    std::fprintf(file, "%s ", ownName().c_str());
    va_list arguments;
    va_start(arguments, format);
    std::vfprintf(file, format, arguments);
    va_end(arguments);
    std::fputc('\n', file);
    std::fclose(file);
}

std::string tagText(int32_t tag)
{
    std::string text;
    for (int shift = 24; shift >= 0; shift -= 8) text += static_cast<char>((static_cast<uint32_t>(tag) >> shift) & 0xFF);
    return text;
}

void onSituationLoaded() { say("loaded"); }
void onSituationReset() { say("reset"); }

// With ZAV_ADDON_SERVICES set, the first frame tries a dozen services and
// opens a window that shows a text in the 12-point monospaced font.
SDLLFont gFont{};
bool gTried = false;

void tryServices()
{
    std::strcpy(gFont.name, "FTMONO12.RAW");
    say("font %d width %d", gServices->dllFindFont(&gFont), gServices->dllGetTextWidth(&gFont, "FTMONO12.RAW"));

    SDLLFile out{};
    std::strcpy(out.name, "addon.pos");
    std::memcpy(out.mode, "wt", 2);
    SDLLPosition position{-1234.5, 4321.25, 150.0};
    const int32_t opened = gServices->dllOpenFile(&out);
    gServices->dllWritePosition(&position, &out);
    gServices->dllCloseFile(&out);
    SDLLFile in{};
    std::strcpy(in.name, "addon.pos");
    std::memcpy(in.mode, "rt", 2);
    SDLLPosition back{};
    const int32_t reopened = gServices->dllOpenFile(&in);
    gServices->dllReadPosition(&back, &in);
    gServices->dllCloseFile(&in);
    say("file %d %d %g %g %g", opened, reopened, back.latitude, back.longitude, back.altitude);

    SDLLObjectHandle user{};
    const int32_t hasUser = gServices->dllGetUserObject(&user);
    SDLLPosition at{};
    gServices->dllGetObjectPosition(&user, &at);
    say("user %d %s", hasUser, tagText(user.subtype).c_str());

    SDLLAirport airport{};
    float distance = 0.0f;
    say("airport %d", gServices->dllFindNearestAirport(&at, &airport, &distance));

    SDLLWeather weather{};
    gServices->dllGetWeather(&weather);
    say("weather %d", static_cast<int>(weather.temperature));

    int32_t time[4] = {};
    gServices->dllGetTime(time);
    say("time %d", time[0] >= 0 && time[0] < 24 ? 1 : 0);

    SDLLObject* window = gServices->dllCreateWindow(ZAV_DLL_TAG('t', 'e', 's', 't'), 40, 40, 160, 40, 0);
    say("window %d", window ? 1 : 0);
}

void onFrame(float seconds)
{
    say("frame %g", seconds);
    if (!gTried && std::getenv("ZAV_ADDON_SERVICES")) {
        gTried = true;
        tryServices();
    }
}

void createInstance(int32_t type, int32_t subtype, SDLLObject** out)
{
    say("create %s %s", tagText(type).c_str(), tagText(subtype).c_str());
    const char* refuse = std::getenv("ZAV_ADDON_REFUSE");
    if (refuse && ownName() == refuse) return;
    SDLLObject* instance = gServices->dllNewInstance();
    // The record comes cleared; the add-on's word is its own.
    if (instance->data || instance->file || instance->wrapper) say("record not cleared");
    instance->data = instance;
    *out = instance;
}

void destroyInstance(SDLLObject* instance) { say("destroy %s", tagText(instance->baseType).c_str()); }

void draw(SDLLObject*, SDLLPixelBuffer* buffer)
{
    say("draw %d %d %d %d %d", buffer->x, buffer->y, buffer->width, buffer->height, buffer->pitch);
    if (!gTried || !gFont.font) return;
    // A dark blue field with the font's name in yellow, put on the screen;
    // the add-on's pixels and its text colour are both 0x00RRGGBB.
    for (int32_t i = 0; i < buffer->pitch * buffer->height; ++i) buffer->pixels[i] = 0x00000080u;
    gServices->dllDrawTextLeft(buffer, &gFont, 8, 14, 0x00FFFF00, "FTMONO12.RAW");
    gServices->dllBlitPixelBuffer(buffer);
}

int32_t mouseDown(SDLLObject*, SDLLPixelBuffer*, int32_t x, int32_t y, int32_t buttons)
{
    say("down %d %d %d", x, y, buttons);
    return 1;
}

int32_t mouseDrag(SDLLObject*, SDLLPixelBuffer*, int32_t x, int32_t y, int32_t buttons)
{
    say("drag %d %d %d", x, y, buttons);
    return 1;
}

int32_t mouseUp(SDLLObject*, SDLLPixelBuffer*, int32_t x, int32_t y, int32_t buttons)
{
    say("up %d %d %d", x, y, buttons);
    return 1;
}

} // namespace

extern "C" void DLLInit(SDLLServices* services, SDLLModuleCallbacks* callbacks, SDLLTypeRegistration** types,
                        intptr_t*)
{
    gServices = services;
    say("init");
    callbacks->onSituationLoaded = &onSituationLoaded;
    callbacks->onSituationReset = &onSituationReset;
    callbacks->onFrame = &onFrame;
    callbacks->createInstance = &createInstance;
    callbacks->destroyInstance = &destroyInstance;
    callbacks->draw = &draw;
    callbacks->mouseDown = &mouseDown;
    callbacks->mouseDrag = &mouseDrag;
    callbacks->mouseUp = &mouseUp;
    for (const char* type : {"wind", "wobj", "gage", "subs", "xxxx"})
        services->dllRegisterType(types, ZAV_DLL_TAG(type[0], type[1], type[2], type[3]), ZAV_DLL_TAG('t', 'e', 's', 't'));
}

extern "C" void DLLKill(void) { say("kill"); }
