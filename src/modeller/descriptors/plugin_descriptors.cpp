/*
 * Holds the fixed descriptions of three plug-in classes, one exporter and two readers, and the
 * functions that choose among them by module. Each class descriptor points to its descriptive
 * record and to a factory for its object. LibNumberClasses and LibClassDesc must agree: indices
 * below the count give a descriptor, others null.
 */
#include "modeller/descriptors/plugin_descriptors.h"

#include "modeller/exporter/k3m_exporter.h"
#include "modeller/importer/k3m_importer.h"
#include "modeller/importer/raw_act_reader.h"

namespace modeller {

namespace {

constexpr const char* kAuthor = "Kestovar";
constexpr const char* kCopyright = "Copyright (C) Kestovar";

const SPluginObjectInfo kExporterInfo{
    1, {"K3M", nullptr, nullptr}, "Kestovar Simple Scene Exporter", "VRK Simple Scene Export", kAuthor, kCopyright,
    true, 103, 0};
// The order is the index extension() answers by: 0 gives K3M, 1 LC, 2 POS.
const SPluginObjectInfo kImporterInfo{
    3, {"K3M", "LC", "POS"}, "Kestovar Importer", "VRK Scene Import", kAuthor, kCopyright, true, 103, 0};
// Three extensions counted, one named: the others answer "".
const SPluginObjectInfo kReaderInfo{
    3, {"RAW", nullptr, nullptr}, "Kestovar RAW/ACT Reader", "VRK RAW/ACT Reader", kAuthor, kCopyright, false, 100, 5};

std::unique_ptr<CPluginObject> createExporter() { return std::make_unique<K3mExporter>(); }
std::unique_ptr<CPluginObject> createImporter() { return std::make_unique<K3mImporter>(); }
std::unique_ptr<CPluginObject> createRawReader() { return std::make_unique<RawActReader>(); }

// Modules not named here are treated as importers by the Lib functions, so a new exporter must be
// added here as well as to ModuleBuild.
bool isExporterModule(EPluginModule module)
{
    return module == EPluginModule::K3mXport || module == EPluginModule::K3mXport3;
}

}  // namespace

std::string SPluginObjectInfo::extension(int index) const
{
    // The bound is the array's size, not extensionCount. The null test is needed because a
    // std::string must not be built from a null pointer.
    if (index < 0 || index >= 3 || !extensions[index]) return {};
    return extensions[index];
}

SClassDescriptor gK3mExporterDesc{1, "K3MExp", 0xA20, {0x3d945dec, 0x590d5e5f}, "VRK", 1, &kExporterInfo,
                                  &createExporter};
SClassDescriptor gK3mImporterDesc{1, "K3MImp", 0xA10, {0x15a52d40, 0x652809b8}, "VRK", 1, &kImporterInfo,
                                  &createImporter};
SClassDescriptor gRawActReaderDesc{1, "RawActReader", 0xB30, {0x785b1624, 0x243c18ca}, "VRK", 1, &kReaderInfo,
                                   &createRawReader};

SModuleBuild ModuleBuild(EPluginModule module)
{
    // Values follow the field order of SModuleBuild. The last one, isExporter, is kept apart from
    // isExporterModule and has to match it.
    switch (module) {
        case EPluginModule::K3mXport: return {2500, 5, false, false, false, false, true};
        case EPluginModule::K3mXport3: return {3000, 7, true, true, false, true, true};
        case EPluginModule::K3mMport: return {2000, 5, false, false, false, false, false};
        case EPluginModule::K3mMport3: return {3000, 7, false, false, true, true, false};
    }
    // A value outside the enumeration gets release and interface 0, which makes LibVersion 0 too.
    return {};
}

const char* LibDescription(EPluginModule module)
{
    return isExporterModule(module) ? "K3M file exporter (Kestovar)" : "K3M/LC/POS/RAW/ACT/OPA file importer (Kestovar)";
}

int LibNumberClasses(EPluginModule module) { return isExporterModule(module) ? 1 : 2; }

SClassDescriptor* LibClassDesc(EPluginModule module, int index)
{
    if (isExporterModule(module)) return index == 0 ? &gK3mExporterDesc : nullptr;
    if (index == 0) return &gK3mImporterDesc;
    if (index == 1) return &gRawActReaderDesc;
    return nullptr;
}

uint32_t LibVersion(EPluginModule module)
{
    const SModuleBuild build = ModuleBuild(module);
    // For K3mXport3, release 3000 is 0xBB8 and interface 7, giving 0x0BB80700. An interface above
    // 255 would spill into the release bits.
    return (build.release << 16) | (build.interface << 8);
}

}  // namespace modeller
