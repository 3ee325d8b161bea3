#include "sim/sample_aircraft.h"

#include "foundation/errors/vrk_exception.h"
#include "sim/sample_world.h"

namespace {

constexpr const char* kBegin = "<bgno> ========== BEGIN OBJECT ==========\n";
constexpr const char* kEnd = "<endo> ========== END OBJECT ==========\n";

// An entry of a list: its tag, its kind on the next line, an object without
// items of its own unless `body` gives them.
std::string entry(const char* tag, const char* kind, const std::string& body = {})
{
    return std::string("<") + tag + ">\n" + kind + "\n" + kBegin + body + kEnd;
}

std::string cockpit()
{
    return std::string("<ckmg> ---- cockpit manager ----\n") + kBegin + "<ckpt> ---- cockpit entry ----\nmain\nsample.pnl\n" +
        kEnd + "<mini> ---- mini cockpit panel ----\nminipanl.pnl\n" + "<cmgr> ---- camera manager info ----\n" + kBegin +
        "<came> ---- camera entry ----\ncock\n" + kBegin + "<panl>\n" + kBegin +
        "<id__> ---- panel ID ----\nmain\n<main> ---- main (default) ----\n" + kEnd + kEnd + kEnd;
}

// The sample world's box as its outside model.
std::string model()
{
    return std::string("<mmgr> ---- model manager info ----\n") + kBegin +
        "<simu> ---- sim model ----\ncomp\n<modl> ---- model entry ----\ncomp\nsample.bin\n" + kEnd;
}

// The ports the instruments read: the altimeter's static port always, the
// pitot port when equipped.
std::string ports(SampleAircraftKit kit)
{
    std::string body;
    if (kit == SampleAircraftKit::kEquipped)
        body += std::string("<port>\n") + kBegin + "<type>\nPITOT\n<grup>\n1\n" + kEnd;
    body += std::string("<port>\n") + kBegin + "<type>\nSTATIC\n<grup>\n1\n" + kEnd;
    return std::string("<psys> ---- Pitot -Static System ----\n") + kBegin + body + kEnd;
}

std::string engines()
{
    return std::string("<engm> ---- engine manager ----\n") + kBegin + entry("engn", "engC") + kEnd;
}

// The radios, in the systems and in the radio manager: comm, nav, transponder
// and ADF receiver.
constexpr const char* kRadios[] = {"comm", "navi", "xpdr", "adfr"};

std::string systems(SampleAircraftKit kit)
{
    const bool equipped = kit == SampleAircraftKit::kEquipped;
    // The altimeter reads the static port of group 1.
    std::string body = entry("subs", "suct") + entry("subs", "atti") +
        entry("subs", "alti", "<gNum>\n1\n") + entry("subs", "turn") + entry("subs", "gyro");
    if (equipped) {
        // The bus the electrical system starts from.
        body = entry("subs", "batt", "<unId>\nBAT1\n") + body;
        body += entry("subs", "tach", "<eNum>\n1\n") + entry("subs", "hobs", "<hour>\n0\n");
        for (const char* radio : kRadios) body += entry("subs", radio);
        // The course deviation indicator's OBS for nav radio 1.
        body += entry("subs", "navg");
    }
    return "<elec> ---- system ----\nelec\n" + std::string(kBegin) + body + kEnd;
}

std::string radios()
{
    std::string body;
    for (const char* radio : kRadios) body += std::string("<rdio> ---- radio entry ----\n") + radio + "\n1\n" + kBegin + kEnd;
    return "<rdmn> ---- radio manager ----\n" + std::string(kBegin) + body + kEnd;
}

std::string wing()
{
    return std::string("<wing> ---- wing sections ----\n") + kBegin + "<foil> ---- airfoil ----\n" + kBegin +
        "<name>\nA\n<lift>\n" + kBegin + "<cof1>\n5\n" + kEnd + "<drag>\n" + kBegin + "<ply1>\n" + kBegin +
        "<coef>\n0.05\n" + kEnd + kEnd + "<cLmx>\n1.4\n<samx>\n0.3\n<samn>\n-0.2\n" + kEnd +
        "<wing> ---- wing section ----\n" + kBegin + "<name>\nwing\n<foil>\nA\n<area>\n174\n" + kEnd + kEnd;
}

} // namespace

std::string sampleAircraftText(SampleAircraftKit kit)
{
    const bool equipped = kit == SampleAircraftKit::kEquipped;
    std::string text = kBegin;
    // The object's kind inside its body: a reader of the vehicle passes over
    // it (an unknown tag and its value), an add-on's loader looks for it.
    if (equipped) text += "<wobj> ---- object kind ----\nplan\n" + model();
    text += cockpit();
    if (equipped) text += engines();
    text += ports(kit);
    text += systems(kit);
    if (equipped) text += radios();
    return text + wing() + kEnd;
}

void writeSampleAircraft()
{
    const std::string name = std::string("world\\") + kSampleAircraftFile;
    if (!writeSampleFile(name.c_str(), sampleAircraftText(SampleAircraftKit::kEquipped)))
        VRK_RAISE("Cannot write the sample aircraft", gMsgFileWriteError);
}
