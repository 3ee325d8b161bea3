/* A test add-on in C that sets only createInstance, so the engine unloads it
 * straight after DLLInit. It appends "init" and "kill" to the file named by
 * ZAV_ADDON_LOG, and registers the pair ('wind', 'tran'). */
#include <stdio.h>
#include <stdlib.h>

#include "shell/addons/dll_contract.h"

static SDLLServices* gServices;

static void say(const char* what)
{
    const char* path = getenv("ZAV_ADDON_LOG");
    FILE* file = path ? fopen(path, "a") : NULL;
    if (!file) return;
    fprintf(file, "transient %s\n", what);
    fclose(file);
}

static void createInstance(int32_t type, int32_t subtype, SDLLObject** out)
{
    (void)type;
    (void)subtype;
    say("create");
    *out = gServices->dllNewInstance();
}

void DLLInit(SDLLServices* services, SDLLModuleCallbacks* callbacks, SDLLTypeRegistration** types, intptr_t* extra)
{
    (void)extra;
    gServices = services;
    say("init");
    callbacks->createInstance = &createInstance;
    services->dllRegisterType(types, ZAV_DLL_TAG('w', 'i', 'n', 'd'), ZAV_DLL_TAG('t', 'r', 'a', 'n'));
}

void DLLKill(void) { say("kill"); }
