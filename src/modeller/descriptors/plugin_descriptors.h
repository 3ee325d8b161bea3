#pragma once
// What the first modeller's plug-in modules hand to its loader: the four
// entry points, the class descriptors and the descriptive answers of each
// plug-in object, as data. The modules' shells (built against the modeller's
// SDKs, not here) answer their calls from these tables.
#include <cstdint>
#include <memory>
#include <string>

#include "modeller/host/host.h"

namespace modeller {

// A plug-in object the loader creates through a descriptor.
class CPluginObject {
public:
    virtual ~CPluginObject() = default;
};

enum class EPluginModule { K3mXport, K3mXport3, K3mMport, K3mMport3 };

// The descriptive operations of a plug-in object.
struct SPluginObjectInfo {
    int extensionCount = 0;
    const char* extensions[3] = {nullptr, nullptr, nullptr};  // the rest answer ""
    const char* longDescription = "";
    const char* shortDescription = "";
    const char* author = "";
    const char* copyright = "";
    bool hasOtherMessages = false;  // two further messages, both ""
    unsigned version = 0;
    int capabilityFlags = 0;

    std::string extension(int index) const;
};

struct SClassDescriptor {
    int isPublic = 1;
    const char* className = "";
    uint32_t superClassId = 0;
    SClassId classId;
    const char* category = "";
    int mayCreate = 1;
    const SPluginObjectInfo* info = nullptr;
    // Makes the class's object; unset until its library part is linked in.
    std::unique_ptr<CPluginObject> (*create)() = nullptr;
};

extern SClassDescriptor gK3mExporterDesc;
extern SClassDescriptor gK3mImporterDesc;
extern SClassDescriptor gRawActReaderDesc;

// The differences between the two builds of one source.
struct SModuleBuild {
    unsigned release = 0;    // the host SDK's release number
    unsigned interface = 0;  // its interface number
    bool exportTakesOptionsWord = false;
    bool exportAnswersSupportsOptions = false;  // one more operation, answering 0
    bool importHasExtraOperation = false;       // one more operation, answering -1
    bool virtualBitmapLoad = false;
    bool isExporter = false;
};
SModuleBuild ModuleBuild(EPluginModule module);

const char* LibDescription(EPluginModule module);
int LibNumberClasses(EPluginModule module);
// Nothing for an index beyond the module's classes.
SClassDescriptor* LibClassDesc(EPluginModule module, int index);
// Release in the high 16 bits, interface in the next byte, revision 0.
uint32_t LibVersion(EPluginModule module);

}  // namespace modeller
