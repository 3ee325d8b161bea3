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
void onFrame(float seconds) { say("frame %g", seconds); }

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
    for (const char* type : {"wind", "wobj", "gage", "xxxx"})
        services->dllRegisterType(types, ZAV_DLL_TAG(type[0], type[1], type[2], type[3]), ZAV_DLL_TAG('t', 'e', 's', 't'));
}

extern "C" void DLLKill(void) { say("kill"); }
