// Checklist managers from arbitrary bytes: the input is read as a manager's
// object from a vehicle stream and from a situation stream, in text and in
// binary form; every checklist is listed by its description and run to its
// end at once and for 200 steps. Reading may refuse the input with an engine
// exception; nothing may crash or hang, and the lists must stay bounded.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "foundation/errors/app_hooks.h"
#include "foundation/errors/vrk_exception.h"
#include "foundation/streams/memory_stream.h"
#include "foundation/text/string_list.h"
#include "platform/assertion.h"
#include "systems/checklists/checklists.h"

namespace {

void checklistsGoOn(const char*, const char*, int) { }

// Takes every broadcast as processed and sends nothing on.
class SilentOwner : public CEventHandler {
public:
    int Broadcast(int32_t, int32_t, EventMessage*) override { return 1; }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool setUp = [] {
        platform::setAssertionHandler(&checklistsGoOn);
        setOtherExceptionReportHook([](const char*) { });
        return true;
    }();
    static_cast<void>(setUp);
    for (uint32_t kind : {static_cast<uint32_t>('sveh'), static_cast<uint32_t>('levl')}) {
        for (int32_t mode : {kTextStream, kBinaryStream}) {
            CChecklistManager manager;
            std::string bytes(reinterpret_cast<const char*>(data), size);
            CMemoryStream stream(bytes.data(), static_cast<int32_t>(bytes.size()), STag(kind), false, mode);
            try {
                manager.ReadObject(stream, true);
            } catch (const VRK_BasicException&) {
                continue;
            }
            SilentOwner owner;
            manager.Bind(&owner);
            StringList names;
            manager.GetChecklistNames(names);
            std::vector<std::string> types;
            for (int i = 1; i <= manager.GetChecklistCount() && i <= 64; ++i) {
                StringList items;
                manager.GetChecklistItems(names.at(static_cast<uint16_t>(i))->getText(), items);
                // Each checklist is listed at most once on any path, so the
                // items are bounded by the items of all the checklists.
                if (items.count() > 60000) std::abort();
            }
            for (int i = 1; i <= names.count() && i <= 64; ++i) {
                const std::string name = names.at(static_cast<uint16_t>(i))->getText();
                CCheckSet* set = manager.FindByDescription(name);
                if (!set) continue;
                const std::string type = set->GetType().getText();
                manager.SetMode(1);
                manager.Run(type.c_str());
                manager.RunToEnd(0.0);
                if (manager.IsRunning()) std::abort();
                manager.SetMode(0);
                manager.Run(type.c_str());
                for (int step = 0; step < 200; ++step) manager.Advance(0.25);
                manager.Clear();
            }
        }
    }
    return 0;
}
