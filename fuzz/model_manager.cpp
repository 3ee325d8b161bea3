// Model managers read from arbitrary text beside a scratch .bin and .bsp:
// what is read must write back and read again without crashing; a refusal
// (an engine exception) is fine and leaves no model behind.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "foundation/errors/vrk_exception.h"
#include "foundation/streams/memory_stream.h"
#include "models/manager/model_manager.h"
#include "models/shared/model.h"
#include "models/shared/model_install.h"
#include "scratch_folder.h"

namespace {

void put(std::vector<uint8_t>& out, std::initializer_list<int32_t> words)
{
    for (int32_t w : words)
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(static_cast<uint32_t>(w) >> (8 * i)));
}

// A one-triangle MRGL model and a one-node BSP model of the same triangle.
void writeScratchModels()
{
    std::vector<uint8_t> bin;
    put(bin, {20, 65536, 2, 0, 3, 0, 0, 0, 256, 0, 0, 0, 256, 0, 10, 3, 5, 3, 0, 0, 65535, 0, 0, 1, 2, 0});
    writeFile("models/a.bin", bin.data(), bin.size());
    std::string bsp;
    auto tag = [&](const char* t) { bsp += std::string("<") + t + ">" + std::string(1, '\0'); };
    auto word = [&](int32_t w) { bsp.append(reinterpret_cast<const char*>(&w), 4); };
    tag("bgno");
    tag("vbin");
    for (int32_t w : {36, 0, 0, 0, 256, 0, 0, 0, 256, 0}) word(w);
    tag("ibin");
    word(0);
    tag("root");
    tag("bgno");
    tag("abcd");
    for (int i = 0; i < 4; ++i) word(0);
    tag("mrgl");
    for (int32_t w : {14, 3, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 2, 0, 0, 0}) word(w);
    tag("endo");
    tag("endo");
    writeFile("models/b.bsp", reinterpret_cast<const uint8_t*>(bsp.data()), bsp.size());
}

std::string writtenModels(CModelManager& manager)
{
    // Room for far more than the longest input writes back; the buffer is
    // zeroed for every input, so it is not made larger than that.
    CMemoryStream stream(1 << 18, STag('fuzz'), true, kTextStream);
    manager.WriteObject(stream);
    return std::string(stream.GetBuffer(), static_cast<size_t>(stream.GetPosition()));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool installed = (installModels(), true);
    (void)installed;
    CScratchFolder scratch("mmgr");
    // The scratch models are only read: written once for the whole run.
    static const bool modelsWritten = (std::filesystem::create_directories("models"), writeScratchModels(), true);
    (void)modelsWritten;
    std::string text = "<bgno>\n" + std::string(reinterpret_cast<const char*>(data), size) + "\n<endo>\n";
    text.push_back('\0');
    try {
        CModelManager manager;
        CMemoryStream in(text.data(), static_cast<int32_t>(text.size()), STag('fuzz'), true, kTextStream);
        manager.ReadObject(in, true);
        std::string again = writtenModels(manager);
        again.push_back('\0');
        CModelManager second;
        CMemoryStream back(again.data(), static_cast<int32_t>(again.size()), STag('fuzz'), true, kTextStream);
        second.ReadObject(back, true);
        if (second.GetEntryCount() != manager.GetEntryCount()) std::abort();
    } catch (const VRK_WinException&) {
    }
    if (gModelList) std::abort();
    return 0;
}
