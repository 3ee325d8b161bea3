// Engine managers and propellers from arbitrary bytes: the input before the
// first zero byte is the stream, read as a vehicle stream and then as a
// situation stream in text and binary form; what follows is the content of
// "world/include.txt" in the scratch folder, which the engine, propeller and
// control-set file names may name. Every reader either takes the input or
// refuses it with an engine exception; none may overrun, crash or loop.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "foundation/errors/vrk_exception.h"
#include "foundation/streams/memory_stream.h"
#include "platform/assertion.h"
#include "scenery/objects/world_object.h"
#include "scratch_folder.h"
#include "sim/engines/engine.h"
#include "sim/engines/engine_manager.h"
#include "sim/engines/propeller.h"

namespace {

// Failed checks are reported and survived, as the user may choose.
void goOnEngineStream(const char*, const char*, int) { }

void readEngineStream(const std::string& bytes, STag kind, int32_t mode, CStreamableObject& object)
{
    std::string copy = bytes;
    CMemoryStream stream(copy.data(), static_cast<int32_t>(copy.size()), kind, false, mode);
    try {
        object.ReadObject(stream, true);
    } catch (const VRK_BasicException&) {
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool setUp = [] {
        platform::setAssertionHandler(&goOnEngineStream);
        registerEngineTypes();
        return true;
    }();
    static_cast<void>(setUp);
    CScratchFolder scratch("engine-stream");
    const std::string input(reinterpret_cast<const char*>(data), size);
    const size_t split = input.find('\0');
    const std::string stream = input.substr(0, split);
    std::filesystem::create_directory("world");
    writeFile("world/include.txt",
        reinterpret_cast<const uint8_t*>(split == std::string::npos ? "" : input.data() + split + 1),
        split == std::string::npos ? 0 : input.size() - split - 1);
    for (int32_t mode : {kTextStream, kBinaryStream}) {
        CEngineManager manager(nullptr);
        readEngineStream(stream, 'sveh', mode, manager);
        readEngineStream(stream, kSituationStream, mode, manager);
        manager.InitializeEngines();
        try {
            // The control-set file named in the stream is read here: a bad
            // one is reported as an error like any other data file.
            manager.UpdateControls();
        } catch (const VRK_BasicException&) {
        }
        CPropeller propeller;
        readEngineStream(stream, 'sveh', mode, propeller);
        try {
            propeller.Prepare();
            propeller.SetRPM(2400);
            propeller.SetDensity(0.002377);
            propeller.SetTimeStep(0.04);
            propeller.Update();
            propeller.Animate();
            static_cast<void>(propeller.BuildDisc());
        } catch (const VRK_BasicException&) {
        }
    }
    return 0;
}
