// The K3M importer on arbitrary bytes: the first byte picks the file kind
// (K3M, LC or POS), the second the import options, the rest is the file.
// Every face created must index inside its mesh, and no mesh may hold more
// vertices or faces than the input has lines.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "modeller/host/memory_host.h"
#include "modeller/importer/k3m_importer.h"

namespace {

void checkImportedNode(const modeller::IHostNode* node, size_t lines)
{
    if (!node) return;
    if (modeller::IHostObject* object = node->evalWorldState(0)) {
        if (const auto mesh = object->triMesh(0)) {
            if (mesh->vertices.size() > lines || mesh->faces.size() > lines) std::abort();
            for (const modeller::SHostFace& face : mesh->faces)
                for (int v : face.v)
                    if (v < 0 || static_cast<size_t>(v) >= mesh->vertices.size()) std::abort();
            for (const modeller::SHostTextureFace& face : mesh->textureFaces)
                for (int t : face.t)
                    if (t < 0 || static_cast<size_t>(t) >= mesh->textureVertices.size()) std::abort();
        }
    }
    for (int i = 0; i < node->numChildren(); ++i) checkImportedNode(node->child(i), lines);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2) return 0;
    static const char* const kExtensions[] = {".k3m", ".lc", ".pos"};
    char path[] = "/tmp/zav-k3m-import-XXXXXX";
    const int fd = ::mkstemp(path);
    if (fd < 0) return 0;
    ::close(fd);
    const std::string file = std::string(path) + kExtensions[data[0] % 3];
    if (FILE* out = std::fopen(file.c_str(), "wb")) {
        std::fwrite(data + 2, 1, size - 2, out);
        std::fclose(out);
    }
    size_t lines = 1;
    for (size_t i = 2; i < size; ++i) lines += data[i] == '\n';

    modeller::CMemoryHost host;
    modeller::K3mImporter importer;
    importer.useSettingsFile = false;
    const uint8_t flags = data[1];
    importer.importGeometry = flags & 1;
    importer.importOmni = (flags >> 1) & 1;
    importer.importSpots = (flags >> 2) & 1;
    importer.importCameras = (flags >> 3) & 1;
    importer.rotate180 = (flags >> 4) & 1;
    importer.scale = (flags >> 5) & 1 ? 2.0f : 1.0f;
    importer.ReadK3mFile(file, host);
    checkImportedNode(host.rootNode(), lines);
    std::remove(file.c_str());
    std::remove(path);
    return 0;
}
