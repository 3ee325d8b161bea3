#include "sim/sample_aircraft.h"

#include <iterator>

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

// An object of its own under a tag line.
std::string object(const char* tag, const std::string& body) { return std::string("<") + tag + ">\n" + kBegin + body + kEnd; }

// A table of x y pairs as the engine's tables read them.
std::string table(const char* tag, const char* pairs)
{
    return object(tag, std::string("<fmt1>\n") + pairs + "<endf>\n");
}

std::string cockpit()
{
    return std::string("<ckmg> ---- cockpit manager ----\n") + kBegin + "<ckpt> ---- cockpit entry ----\nmain\nsample.pnl\n" +
        kEnd + "<mini> ---- mini cockpit panel ----\nminipanl.pnl\n" + "<cmgr> ---- camera manager info ----\n" + kBegin +
        "<came> ---- camera entry ----\ncock\n" + kBegin + "<panl>\n" + kBegin +
        "<id__> ---- panel ID ----\nmain\n<main> ---- main (default) ----\n" + kEnd + kEnd + kEnd;
}

// Its articulated model (sampleAircraftModelText) as its outside model.
std::string model()
{
    return std::string("<mmgr> ---- model manager info ----\n") + kBegin +
        "<simu> ---- sim model ----\ncomp\n<modl> ---- model entry ----\ncomp\n" + kSampleAircraftModelFile + "\n" +
        kEnd;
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

// A fixed-pitch two-blade propeller of 6.2 ft, its blades at 20 degrees.
std::string propeller()
{
    return object("prop",
        "<facT>\n0.25\n<facQ>\n0.25\n<blad>\n2\n<cord>\n0.5\n<diam>\n6.2\n<mnbd>\n20\n<mxbd>\n20\n" +
            table("lift", "-0.5 -2.5\n0.5 2.5\n") + table("drag", "0 0.02\n") + table("rift", "0 0\n") +
            table("pirt", "0 1\n"));
}

// A 160 hp four-cylinder engine rated at 2400 rpm, at cruise power. With
// the throttle closed its idle fuel flow (pounds an hour) keeps it running.
std::string engines()
{
    const std::string engine = "<irpm>\n600\n<rrpm>\n2400\n<rbhp>\n160\n<srpm>\n1000\n<ffsc>\n60\n<idle>\n0.25\n" +
        table("hpaf", "0 0\n0.25 200\n") + "<thro>\n0.6\n" + propeller();
    return std::string("<engm> ---- engine manager ----\n") + kBegin + entry("engn", "engP", engine) + kEnd;
}

// The radios, in the systems and in the radio manager: comm, nav, transponder
// and ADF receiver.
constexpr const char* kRadios[] = {"comm", "navi", "xpdr", "adfr"};

// A unit of the systems powered from the battery.
std::string onBattery(const char* unit, const std::string& rest = {})
{
    return std::string("<unId>\n") + unit + "\n<hwId>\nOTHER\n<wire>\n" + kBegin +
        "<wrId>\nBAT1\n<wrHw>\nBATTERY\n" + kEnd + rest;
}

// The stick, the pedals and their trims, with their travel in degrees.
std::string controls()
{
    return entry("subs", "ailr", "<scal>\n15\n") + entry("subs", "elvr", "<scal>\n20\n") +
        entry("subs", "rudr", "<scal>\n20\n") + entry("subs", "atrm", "<scal>\n15\n") +
        entry("subs", "etrm", "<scal>\n10\n") + entry("subs", "rtrm", "<scal>\n20\n");
}

// The KFC 200 with its loops file, following the course indicator's OBS and
// the heading bug of the directional gyro's card.
std::string autopilot()
{
    return entry("subs", "K200",
        onBattery(kSampleAutopilotUnit,
            std::string("<atop> -- Autopilot Specification --\n") + kBegin + "<fcsf>\n" + kSampleAutopilotFile +
                "\n" + kEnd + "<mDG_> -- Directional Gyro System --\n" + kBegin + "<grou>\nyaw_\n" + kEnd +
                "<nav1> -- Navigation Gage System --\n" + kBegin +
                "<grou>\nnavg\n<user>\nHARDWARE,GAUGE\n" + kEnd));
}

std::string systems(SampleAircraftKit kit)
{
    const bool equipped = kit == SampleAircraftKit::kEquipped;
    // The altimeter reads the static port of group 1. Equipped, the engine
    // drives the gyros' vacuum pump.
    const std::string pump = equipped ? "<pump> -- Pump Info --\n" + std::string(kBegin) + "<eNum>\n1\n" + kEnd : "";
    std::string body = entry("subs", "suct", pump) + entry("subs", "atti") + entry("subs", "alti", "<gNum>\n1\n") +
        entry("subs", "turn") + entry("subs", "gyro");
    if (equipped) {
        // The bus the electrical system starts from.
        body = entry("subs", "batt", "<unId>\nBAT1\n") + body;
        body += entry("subs", "tach", "<eNum>\n1\n") + entry("subs", "hobs", "<hour>\n0\n");
        // The airspeed and vertical speed indicators on the ports of group 1:
        // the flight bar's speed and climb are what they show.
        body += entry("subs", "sped", "<gNum>\n1\n") + entry("subs", "vsi_", "<gNum>\n1\n");
        // The throttle lever the key table's throttle keys move (from the
        // engine's own cruise setting).
        body += entry("subs", "thro", "<eNum>\n1\n");
        // Engine 1's ignition key on the battery, at BOTH as the engine is
        // delivered running: the engine start and stop checklists turn it.
        body += entry("subs", "rign",
            "<eNum>\n1\n<wire>\n" + std::string(kBegin) + "<wrId>\nBAT1\n<wrHw>\nBATTERY\n" + kEnd + "<igns>\n3\n");
        for (const char* radio : kRadios) body += entry("subs", radio);
        // The course deviation indicator's OBS for nav radio 1, and the
        // marker beacon receiver whose lamps the autopilot face shows.
        body += entry("subs", "navg") + entry("subs", "mark");
        body += controls() + autopilot();
        // The wheel brakes and the parking brake, on the gear's wheels.
        body += entry("subs", "brak");
        body += "<chck> -- Checklist List --\n" + std::string(kBegin) + "<file>\n" + kSampleChecklistFile + "\n" + kEnd;
    }
    return "<elec> ---- system ----\nelec\n" + std::string(kBegin) + body + kEnd;
}

std::string radios()
{
    std::string body;
    for (const char* radio : kRadios) body += std::string("<rdio> ---- radio entry ----\n") + radio + "\n1\n" + kBegin + kEnd;
    return "<rdmn> ---- radio manager ----\n" + std::string(kBegin) + body + kEnd;
}

// ---------------------------------------------------------------- the gear

// The parts of the model: a box each, its half sizes and its centre (ft,
// body axes about the centre of gravity), its model file, and the damage
// region it carries (the whole box) when it has one. The three legs' regions
// are the wheels' surfaces: their downward faces lie kSampleAircraftRestHeight
// below the centre of gravity, so the airplane rests with its legs on the
// ground.
struct SSamplePart {
    const char* name;
    const char* file;
    double half[3];
    double at[3];
    bool region;
};

constexpr double kLegHalfHeight = 1.5;
constexpr double kLegY = kLegHalfHeight - kSampleAircraftRestHeight;

constexpr SSamplePart kSampleParts[] = {
    {"hull", "smpfuse.bin", {2.0, 2.5, 13.0}, {0.0, 0.0, 0.0}, true},
    {"wing", "smpwing.bin", {18.0, 0.25, 2.5}, {0.0, 2.75, 1.0}, false},
    {"stab", "smpstab.bin", {6.0, 0.2, 1.5}, {0.0, 0.5, -12.0}, false},
    {"fin", "smpfin.bin", {0.2, 2.5, 1.5}, {0.0, 4.0, -12.0}, false},
    {"nose", "smpleg.bin", {0.4, kLegHalfHeight, 0.8}, {0.0, kLegY, 8.0}, true},
    {"left", "smpleg.bin", {0.4, kLegHalfHeight, 0.8}, {-3.5, kLegY, -1.5}, true},
    {"right", "smpleg.bin", {0.4, kLegHalfHeight, 0.8}, {3.5, kLegY, -1.5}, true},
};

// Feet as the model's 1/256 ft, one value a line.
std::string modelTriple(const double feet[3], double scale = 1.0)
{
    std::string text;
    for (int i = 0; i < 3; ++i) text += std::to_string(static_cast<int32_t>(feet[i] * scale * 256.0)) + "\n";
    return text;
}

// A node of the tree: its name, model, index and parent, its place in the
// parent, its damage region and its children.
std::string modelNode(const SSamplePart& part, int index, const std::string& children = {})
{
    std::string text = std::string(kBegin) + "<name>\n" + part.name + "\n<mdnm>\n" + part.file + "\n<indx>\n" +
        std::to_string(index) + "\n<prnt>\n" + std::to_string(index == 0 ? -1 : 0) + "\n";
    if (index != 0) text += "<cntr>\n" + modelTriple(part.at);
    if (part.region) {
        const double minimum[3] = {-part.half[0], -part.half[1], -part.half[2]};
        text += std::string("<damr> ---- Damage Region ----\n") + kBegin + "<name>\n" + part.name + "\n<min_>\n" +
            modelTriple(minimum) + "<max_>\n" + modelTriple(part.half) + kEnd;
    }
    return text + children + kEnd;
}

// One wheel on the leg's region: the nose wheel steers, the main wheels
// brake, each on its own side (left -1, right 1). Each compresses its
// strut by half a foot under its share of the weight.
std::string wheel(const char* region, const char* tags)
{
    return std::string("<susp> ---- suspension entry ----\n0\n") + kBegin + "<damn>\n" + region +
        "\n<maxC>\n0.5\n<damR>\n1\n" + tags + kEnd;
}

std::string gear()
{
    return std::string("<sspm> ---- suspension manager ----\n") + kBegin + "<type>\nTRICYCLE\n" +
        wheel("nose", "<ster>\n1\n<mStr>\n30\n") + wheel("left", "<brak>\n-1\n") + wheel("right", "<brak>\n1\n") +
        kEnd;
}

std::string wing()
{
    return std::string("<wing> ---- wing sections ----\n") + kBegin + "<foil> ---- airfoil ----\n" + kBegin +
        "<name>\nA\n<lift>\n" + kBegin + "<cof1>\n5\n" + kEnd + "<drag>\n" + kBegin + "<ply1>\n" + kBegin +
        "<coef>\n0.05\n" + kEnd + kEnd + "<cLmx>\n1.4\n<samx>\n0.3\n<samn>\n-0.2\n" + kEnd +
        "<wing> ---- wing section ----\n" + kBegin + "<name>\nwing\n<foil>\nA\n<area>\n174\n" + kEnd + kEnd;
}

// One derivative: a slope, or a polynomial's coefficients.
std::string derivative(const char* tag, const char* values, bool polynomial)
{
    return object(tag, polynomial ? object("ply1", std::string("<coef>\n") + values + "\n") : std::string("<cof1>\n") + values + "\n");
}

// A checklist item that switches a unit: 'setd' of the value (1: on) under
// its group and hardware, the data tag naming what is set when it is given.
std::string switchItem(const char* name, const char* unit, const char* hardware, const char* item = nullptr,
    int value = 1)
{
    std::string message = std::string("<grou>\n") + unit + "\n<type>\nINT," + std::to_string(value) +
        "\n<user>\nHARDWARE," + hardware + "\n";
    if (item) message += std::string("<user>\nDATATAG,") + item + "\n";
    return object("item", std::string("<name>\n") + name + "\n" + object("emsg", message));
}

} // namespace

std::string sampleAircraftAirframe()
{
    // Wing area 174 sq ft, span 36 ft, chord 4.9 ft; never-exceed, cruise
    // and approach speeds (kt); the stall speed.
    std::string items = "<000a>\n174\n<001a>\n36\n<002a>\n4.9\n<048a>\n160\n<043a>\n120\n<044a>\n65\n<stal>\n50\n";
    const struct {
        const char* tag;
        const char* values;
        bool polynomial;
    } derivatives[] = {
        {"006a", "0.307 4.41", true}, {"007a", "1.7", false}, {"008a", "3.9", false},
        {"009a", "0.43", false}, {"012a", "0.031 0.13 0.5", true}, {"016a", "-0.393", false},
        {"019a", "0.214", false}, {"022a", "-0.0923", false}, {"024a", "-0.484", false},
        {"025a", "0.0798", false}, {"026a", "0.229", false}, {"030a", "0.04 -0.613", true},
        {"031a", "-1.7", false}, {"032a", "-7.27", false}, {"033a", "-1.122", false},
        {"035a", "0.0587", false}, {"037a", "-0.0278", false}, {"038a", "-0.0937", false},
        {"040a", "-0.0645", false},
    };
    for (const auto& d : derivatives) items += derivative(d.tag, d.values, d.polynomial);
    return items;
}

std::string sampleAircraftText(SampleAircraftKit kit)
{
    const bool equipped = kit == SampleAircraftKit::kEquipped;
    std::string text = kBegin;
    // Its own tail number: the user's airplane is called by it, the same at
    // every load, rather than by a new random one.
    if (equipped) text += std::string("<acid> ---- tail number ----\n") + kSampleAircraftTailNumber + "\n";
    // The object's kind inside its body: a reader of the vehicle passes over
    // it (an unknown tag and its value), an add-on's loader looks for it.
    if (equipped) {
        // 2300 lb and its moments of inertia (slug ft²).
        text += "<wobj> ---- object kind ----\ntpln\n" + model() + sampleAircraftAirframe() +
            "<emas> ---- empty mass (slug) ----\n71.486\n<mine> ---- moments of inertia ----\n1346,1967,948\n";
    }
    text += cockpit();
    if (equipped) text += engines() + gear();
    text += ports(kit);
    text += systems(kit);
    if (equipped) text += radios();
    return text + wing() + kEnd;
}

std::string sampleAutopilotLoopsText()
{
    // The inner loops the holds share: the bank hold, and the pitch hold
    // with its trim.
    const std::string bank = std::string(kBegin) + "<pGan>\n-1\n<dGan>\n-0.3\n" + kEnd;
    const std::string pitch = std::string(kBegin) + "<pGan>\n2\n<dGan>\n-0.5\n" + object("ptrm", "<iGan>\n1\n") + kEnd;
    const std::string heading = std::string(kBegin) + "<pGan>\n-1.5\n<bank>\n" + bank + "<bLim>\n30\n" + kEnd;
    const std::string rate = std::string(kBegin) + "<pchL>\n10\n<pich>\n" + pitch + kEnd;
    const auto loop = [](const char* type, const std::string& body) {
        return std::string("<loop> -- Autopilot Loop --\n") + type + "\n" + body;
    };
    return std::string(kBegin) + loop("ayaw", bank) + loop("ahdg", heading) + loop("apit", pitch) +
        loop("avrh", rate) +
        loop("aalt", std::string(kBegin) + "<pGan>\n0.1\n<vrtr>\n" + rate + kEnd) +
        // The beam's closure is the fall of the cross-track distance: a
        // negative rate gain damps the approach to the line.
        loop("albs", std::string(kBegin) + "<pGan>\n0.002\n<dGan>\n-0.05\n<hdgh>\n" + heading + kEnd) +
        loop("avbs", std::string(kBegin) + "<pGan>\n0.1\n<dGan>\n0.1\n<vrtr>\n" + rate + "<flar>\n30\n" + kEnd) + kEnd;
}

std::string sampleChecklistText()
{
    // The engine start: the battery, the key to START (it springs back to
    // BOTH once the engine runs), engine 1 watched until it runs (a start
    // that fails stops it again), then the autopilot's self test. The stop
    // turns the key OFF.
    return std::string(kBegin) +
        object("list", "<name>\nEngine start\n<type>\nEngineStart\n<dlay>\n1\n" +
                           switchItem("Battery on", "BAT1", "BATTERY") +
                           switchItem("Ignition start", "ignS", "SWITCH", nullptr, 4) +
                           switchItem("Engine 1 start", "mEng", "OTHER") +
                           switchItem("Autopilot test", kSampleAutopilotUnit, "OTHER", "test")) +
        object("list", "<name>\nEngine stop\n<type>\nEngineStop\n<dlay>\n1\n" +
                           switchItem("Ignition off", "ignS", "SWITCH", nullptr, 0)) +
        kEnd;
}

std::string sampleAircraftModelText()
{
    std::string children;
    const int count = static_cast<int>(std::size(kSampleParts));
    for (int i = 1; i < count; ++i) children += "<chld>\n" + modelNode(kSampleParts[i], i);
    return modelNode(kSampleParts[0], 0, children);
}

void writeSampleAircraftModel()
{
    for (const SSamplePart& part : kSampleParts)
        writeSampleBoxModel(part.file, part.half[0], part.half[1], part.half[2], 2);
    const std::string name = std::string("models\\") + kSampleAircraftModelFile;
    if (!writeSampleFile(name.c_str(), sampleAircraftModelText()))
        VRK_RAISE("Cannot write the sample aircraft's model", gMsgFileWriteError);
}

void writeSampleAircraft()
{
    writeSampleAircraftModel();
    const std::string world = "world\\";
    if (!writeSampleFile((world + kSampleAircraftFile).c_str(), sampleAircraftText(SampleAircraftKit::kEquipped)) ||
        !writeSampleFile((world + kSampleAutopilotFile).c_str(), sampleAutopilotLoopsText()) ||
        !writeSampleFile((world + kSampleChecklistFile).c_str(), sampleChecklistText()))
        VRK_RAISE("Cannot write the sample aircraft", gMsgFileWriteError);
}
