// The engine's service table for add-ons. The entries the add-on manager
// itself needs (instances, registrations, the cursor) are here; every other
// entry is a stand-in with the entry's own signature until the subsystem
// behind it fills it: it says once that the service is missing and answers
// a zero of its result type, so that a float or double result is never left
// undefined.
#include <cstdio>
#include <cstring>
#include <tuple>
#include <type_traits>

#include "shell/addons/dll_manager.h"
#include "shell/addons/dll_records.h"
#include "shell/addons/dll_shell_services.h"
#include "shell/windows/window_manager_hooks.h"

namespace {

// How many elements a stand-in clears behind an `out` pointer: the date and
// the time are arrays.
template <int Entry> constexpr int kOutElements = Entry == 220 ? 3 : Entry == 222 ? 4 : 1;

template <int Entry, class Result, class... Parameters> Result unavailable(Parameters... parameters)
{
    static bool told = false;
    if (!told) {
        told = true;
        std::fprintf(stderr, "Add-on service %d is not available\n", Entry);
    }
    if constexpr (std::is_void_v<Result>) {
        ((void)parameters, ...);
        return;
    } else {
        if constexpr (sizeof...(Parameters) > 0) {
            using First = std::tuple_element_t<0, std::tuple<Parameters...>>;
            // A result that is the caller's `out` space: cleared and handed back.
            if constexpr (std::is_same_v<First, Result> && std::is_pointer_v<Result> &&
                          !std::is_void_v<std::remove_pointer_t<Result>>) {
                Result out = std::get<0>(std::tuple<Parameters...>(parameters...));
                if (out) std::memset(static_cast<void*>(out), 0, sizeof(*out) * kOutElements<Entry>);
                return out;
            }
        }
        ((void)parameters, ...);
        return Result{};
    }
}

extern "C" SDLLObject* dllNewInstance(void)
{
    // Cleared: the add-on may read its word before setting it, and the
    // engine's fields are filled only when a wrapper is made.
    auto* record = new SDLLObject{};
    SDLLObjectList.add(record);
    return record;
}

extern "C" SDLLTypeRegistration* dllRegisterType(SDLLTypeRegistration** head, int32_t type, int32_t subtype)
{
    if (!head) return nullptr;
    auto* node = new SDLLTypeRegistration{type, subtype, nullptr};
    SDLLTypeRegistration** end = head;
    while (*end) end = &(*end)->next;
    *end = node;
    return node;
}

extern "C" void dllSetCursor(int32_t index)
{
    if (!gDLLManager) return;
    if (CMouseCursor* cursor = gDLLManager->GetCursor(index)) situationSetCursor(cursor, nullptr);
}

extern "C" void dllReserved(void) {}

} // namespace

bool isDLLServiceStandIn(const SDLLServices& services, int entry)
{
    switch (entry) {
#define ZAV_DLL_STAND_IN(number, name, result, parameters) \
    case number: {                                                     \
        decltype(SDLLServices::name) standIn = &unavailable<number>;   \
        return services.name == standIn;                               \
    }
        ZAV_DLL_SERVICES(ZAV_DLL_STAND_IN)
#undef ZAV_DLL_STAND_IN
    default: return false;
    }
}

SDLLServices& providedDLLServices()
{
    static SDLLServices provided{};
    return provided;
}

void fillDLLServices(SDLLServices& services)
{
    std::memset(&services, 0, sizeof services);
#define ZAV_DLL_PLACEHOLDER(number, name, result, parameters) services.name = &unavailable<number>;
    ZAV_DLL_SERVICES(ZAV_DLL_PLACEHOLDER)
#undef ZAV_DLL_PLACEHOLDER
    services.dllNewInstance = &dllNewInstance;
    services.dllRegisterType = &dllRegisterType;
    services.dllSetCursor = &dllSetCursor;
    services.dllReserved59 = &dllReserved;
    services.dllReserved60 = &dllReserved;
    services.dllReserved61 = &dllReserved;
    fillShellDLLServices(services);
    // The entries of the libraries above the shell, as their installers set them.
    const SDLLServices& provided = providedDLLServices();
#define ZAV_DLL_PROVIDED(number, name, result, parameters) \
    if (provided.name) services.name = provided.name;
    ZAV_DLL_SERVICES(ZAV_DLL_PROVIDED)
#undef ZAV_DLL_PROVIDED
}
