// Feeds arbitrary bytes to the situation-stream readers of the runway, the
// navaid and the ILS (first byte: text or binary form), writes each object
// back into a situation stream, and hands every input line to the runway's
// survey-text reader as a four-character tag and its text.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "foundation/streams/memory_stream.h"
#include "foundation/streams/tagged_stream.h"
#include "foundation/errors/vrk_exception.h"
#include "scenery/navigation/ils.h"
#include "scenery/navigation/navaid.h"
#include "scenery/airports/runway.h"
#include "support/temp_folder.h"

namespace {

const std::filesystem::path& runwayScratch()
{
    static const std::filesystem::path folder = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "zav-fuzz-rws-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) std::abort();
        return std::filesystem::path(pattern);
    }();
    return folder;
}

class RunwayStreamOwner : public CRunwayOwner {
public:
    const VRKStr& GetKey() const override { return key; }
    double GetElevation() const override { return 100.0; }
    int32_t GetPilotLightingLevel() const override { return 3; }
    VRKStr key {"APT"};
};

void readAndWrite(CStreamableObject& object, std::string bytes, int32_t mode)
{
    try {
        CMemoryStream in(bytes.data(), static_cast<int32_t>(bytes.size()), STag('levl'), true, mode);
        object.ReadObject(in, true);
    } catch (const VRK_WinException&) {
        // "Stream corrupt": the object keeps what it read.
    }
    CMemoryStream out(256, STag('levl'), true, mode);
    object.WriteObject(out);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1) return 0;
    test_support::CurrentFolder inside(runwayScratch());
    const int32_t mode = (data[0] & 1) ? kTextStream : kBinaryStream;
    const std::string bytes(reinterpret_cast<const char*>(data + 1), size - 1);

    RunwayStreamOwner owner;
    CRunway runway(&owner);
    readAndWrite(runway, bytes, mode);
    CNavaid navaid;
    readAndWrite(navaid, bytes, mode);
    CILS ils;
    readAndWrite(ils, bytes, mode);

    // Survey texts: "leng9000", "sftcASPH/GRVD-G", one a line.
    CRunway surveyed(&owner);
    size_t start = 0;
    while (start < bytes.size()) {
        size_t end = bytes.find('\n', start);
        if (end == std::string::npos) end = bytes.size();
        const std::string line = bytes.substr(start, end - start);
        if (line.size() >= 4) surveyed.SetTextField(STag::fromChars(line.c_str()), line.c_str() + 4);
        start = end + 1;
    }
    try {
        surveyed.Prepare();
    } catch (const VRK_WinException&) {
    }
    return 0;
}
