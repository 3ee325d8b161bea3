/*
 * Builds an airplane description and a situation that flies it, as tagged text joined from string
 * pieces. The entry point makes the data folder current, writes the airplane file, then derives
 * the parking place from the sample airport. The situation is first saved through CSituation with
 * just the viewer in it, then read back as text so that the airplane's entry can be spliced in
 * before the closing tag and the file written again. Errors below the entry point travel as
 * exceptions, which it turns into a false result and a message.
 */
#include "sim/sample_traffic.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <system_error>

#include "foundation/errors/vrk_exception.h"
#include "foundation/streams/memory_stream.h"
#include "foundation/streams/tagged_stream.h"
#include "platform/path.h"
#include "scenery/airports/airport.h"
#include "scenery/airports/runway.h"
#include "scenery/objects/model_object.h"
#include "scenery/objects/position_item.h"
#include "scenery/objects/world_object.h"
#include "sim/sample_airport.h"
#include "sim/sample_world.h"
#include "sim/situation.h"

namespace {

// Both markers end in a newline, so entries can be joined without separators. Each begin needs its
// own end: one missing end would shift the nesting of everything after it.
constexpr const char* kTrafficBegin = "<bgno> ========== BEGIN OBJECT ==========\n";
constexpr const char* kTrafficEnd = "<endo> ========== END OBJECT ==========\n";
constexpr const char* kAirplaneFileName = "aiplane.air";
// The same file as kAirplaneFileName, with its folder. The situation's 'stat' entry holds the bare
// name and the writer uses this path, so the two must change together.
constexpr const char* kAirplaneFile = "world\\aiplane.air";
// A simulated, visible airplane with cameras, as the program's own
// situations flag theirs.
constexpr uint32_t kTrafficGestalt = 0xE0001433u;
constexpr const char* kTrafficSituation = "aitraffic";
constexpr const char* kTailNumber = "N1AI";
// Where N1AI is parked from the threshold of runway 36 (ft east, ft north):
// one taxi leg from there reaches the runway.
constexpr double kParkedEast = -400.0;
// Negative is south, as negative east is west. The pair becomes SVector(-400, 0, -300), whose
// middle component is height.
constexpr double kParkedNorth = -300.0;
// The viewer looks on from above the parked airplane (ft).
constexpr double kViewerHeight = 150.0;

// The AI control's loops for the simple level: without them the control's
// holds engage nothing and the airplane never moves.
constexpr const char* kTrafficAutopilot = R"(<bgno> ========== BEGIN OBJECT ==========
<loop> -- Autopilot Loop --
zyaw
<bgno> ========== BEGIN OBJECT ==========
<rLim>
0.35
<endo> ========== END OBJECT ==========
<loop> -- Autopilot Loop --
zhdg
<bgno> ========== BEGIN OBJECT ==========
<pGan>
-1.0
<bank>
<bgno> ========== BEGIN OBJECT ==========
<rLim>
0.35
<endo> ========== END OBJECT ==========
<endo> ========== END OBJECT ==========
<loop> -- Autopilot Loop --
zpit
<bgno> ========== BEGIN OBJECT ==========
<rLim>
0.2
<endo> ========== END OBJECT ==========
<loop> -- Autopilot Loop --
zvrh
<bgno> ========== BEGIN OBJECT ==========
<iGan>
-0.004
<pich>
<bgno> ========== BEGIN OBJECT ==========
<rLim>
0.2
<endo> ========== END OBJECT ==========
<endo> ========== END OBJECT ==========
<loop> -- Autopilot Loop --
zalt
<bgno> ========== BEGIN OBJECT ==========
<rLim>
0.1
<upRL>
1500
<dnRL>
-1500
<vrtr>
<bgno> ========== BEGIN OBJECT ==========
<iGan>
-0.004
<pich>
<bgno> ========== BEGIN OBJECT ==========
<rLim>
0.2
<endo> ========== END OBJECT ==========
<endo> ========== END OBJECT ==========
<endo> ========== END OBJECT ==========
<loop> -- Autopilot Loop --
zagl
<bgno> ========== BEGIN OBJECT ==========
<alth>
<bgno> ========== BEGIN OBJECT ==========
<rLim>
0.1
<upRL>
1500
<dnRL>
-1500
<vrtr>
<bgno> ========== BEGIN OBJECT ==========
<iGan>
-0.004
<pich>
<bgno> ========== BEGIN OBJECT ==========
<rLim>
0.2
<endo> ========== END OBJECT ==========
<endo> ========== END OBJECT ==========
<endo> ========== END OBJECT ==========
<endo> ========== END OBJECT ==========
<loop> -- Autopilot Loop --
zspd
<bgno> ========== BEGIN OBJECT ==========
<rLim>
4.0
<pGan>
10.0
<endo> ========== END OBJECT ==========
<loop> -- Autopilot Loop --
zlbs
<bgno> ========== BEGIN OBJECT ==========
<pGan>
0.005
<hdgh>
<bgno> ========== BEGIN OBJECT ==========
<pGan>
-1.0
<bank>
<bgno> ========== BEGIN OBJECT ==========
<rLim>
0.35
<endo> ========== END OBJECT ==========
<endo> ========== END OBJECT ==========
<endo> ========== END OBJECT ==========
<loop> -- Autopilot Loop --
zvbs
<bgno> ========== BEGIN OBJECT ==========
<pGan>
0.2
<vrtr>
<bgno> ========== BEGIN OBJECT ==========
<iGan>
-0.004
<pich>
<bgno> ========== BEGIN OBJECT ==========
<rLim>
0.2
<endo> ========== END OBJECT ==========
<endo> ========== END OBJECT ==========
<endo> ========== END OBJECT ==========
<loop> -- Autopilot Loop --
zgds
<bgno> ========== BEGIN OBJECT ==========
<pGan>
-0.01
<gnds>
<bgno> ========== BEGIN OBJECT ==========
<rLim>
0.5
<endo> ========== END OBJECT ==========
<endo> ========== END OBJECT ==========
<loop> -- Autopilot Loop --
zgnd
<bgno> ========== BEGIN OBJECT ==========
<rLim>
0.5
<endo> ========== END OBJECT ==========
<loop> -- Autopilot Loop --
zaoa
<bgno> ========== BEGIN OBJECT ==========
<rLim>
4.0
<endo> ========== END OBJECT ==========
<endo> ========== END OBJECT ==========
)";

// One entry: the tag line, the kind line, then an object around `body`. With the default empty
// body the object is still written, as a begin directly followed by an end, which is how the com
// radio is entered.
std::string trafficEntry(const char* tag, const char* kind, const std::string& body = {})
{
    return std::string("<") + tag + ">\n" + kind + "\n" + kTrafficBegin + body + kTrafficEnd;
}

// The figures, then com radio 1: in the systems, powered from the battery,
// and listed by the radio manager; then the AI control's loops.
std::string trafficAirplaneBody()
{
    std::string body = "<lofi> ---- simple simulation ----\n"
                       "<CLAS> ---- classification ----\n1\n"
                       "<043a> ---- cruise speed (kt) ----\n120\n"
                       "<044a> ---- approach speed (kt) ----\n70\n"
                       "<stal> ---- stall speed (kt) ----\n50\n"
                       "<045a> ---- climb rate (fpm) ----\n1000\n"
                       "<CEIL> ---- ceiling (ft) ----\n12000\n";
    body += "<elec> ---- system ----\nelec\n" + std::string(kTrafficBegin) +
        trafficEntry("subs", "batt", "<unId>\nBAT1\n") + trafficEntry("subs", "comm") + kTrafficEnd;
    // Of the two ends in a row, the first closes the radio entry's empty object and the second the
    // manager's own.
    body += "<rdmn> ---- radio manager ----\n" + std::string(kTrafficBegin) +
        "<rdio> ---- radio entry ----\ncomm\n1\n" + kTrafficBegin + kTrafficEnd + kTrafficEnd;
    // kTrafficAutopilot brings its own begin and end, so just the 'apAI' object is opened and
    // closed here. Wrapping the loops again would nest them one level too deep.
    body += "<apAI> ---- AI control ----\n" + std::string(kTrafficBegin) + "<atop> ---- autopilot ----\n" +
        kTrafficAutopilot + kTrafficEnd;
    return body;
}

// Builds the sample airport afresh and measures from the base end of the first runway its list
// yields, so the parking place follows any change to that airport. The airport is held in a local
// while the runway is read, and the position goes back by value.
SPosition parkedPosition()
{
    const std::unique_ptr<CAirport> airport = makeSampleAirport();
    CRunwayIter walk(airport->GetRunways());
    const CRunway* runway = walk.next();
    if (!runway) VRK_RAISE("The sample airport has no runway", gMsgUnexpectedError);
    return runway->GetBaseEnd().position.OffsetBy(SVector(kParkedEast, 0.0, kParkedNorth));
}

std::string positionItemText(const SPosition& position)
{
    CMemoryStream stream(4096, STag(kSituationStream), true, kTextStream);
    stream.WriteTag('geop', "---- geo position lat lon elev ----");
    writePositionItem(stream, position);
    // The stream position after the last write is the length of the text, so the string is cut
    // there and does not depend on a terminating zero.
    return std::string(stream.GetBuffer(), static_cast<size_t>(stream.GetPosition()));
}

// N1AI as the situation holds it: placed, named after its description file
// (read as the object's static data), flown by the computer and its AI pilot
// from SMP to SME.
std::string trafficAirplaneObject(const SPosition& position)
{
    std::string text = "<wobj> ---- world object type ----\nplan\n" + std::string(kTrafficBegin);
    text += positionItemText(position);
    text += "<type> ---- object type ----\nplan\n";
    // The flags have the top bit set, so the cast writes them as a signed number: 0xE0001433
    // becomes -536865741.
    text += "<flag> ---- gestalt flags ----\n" + std::to_string(static_cast<int32_t>(kTrafficGestalt)) + "\n";
    text += std::string("<name> ---- object name (descriptive) ----\n") + kTailNumber + "\n";
    text += std::string("<stat> ---- static data file ----\n") + kAirplaneFileName + "\n";
    text += std::string("<acid> ---- tail number ----\n") + kTailNumber + "\n";
    text += "<aion> ---- AI Pilot On ----\n";
    text += "<pilt> ---- AI pilot ----\n" + std::string(kTrafficBegin) + "<strt> ---- leave SMP ----\nSMP\n" +
        "<end_> ---- goto SME ----\nSME\n" + kTrafficEnd;
    return text + kTrafficEnd;
}

// A file that cannot be opened gives an empty string, not an error; the caller notices because it
// finds no <endo> in it. Binary mode keeps line ends as they are, so the text written back differs
// just by the insertion.
std::string readWhole(const std::string& name)
{
    std::ifstream file(platform::resolvePath(name.c_str()), std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

// The viewer above the parked airplane, the weather named, then N1AI added
// before the situation's end.
void writeTrafficSituation(const SPosition& parked, const std::string& weatherFile)
{
    {
        // The inner block ends the situation's life before its file is read back and rewritten
        // below.
        CSituation situation;
        situation.SetDescription("Sample AI traffic");
        if (!weatherFile.empty()) situation.SetObservationFile(weatherFile.c_str());
        auto* viewer = new CModelObject;
        viewer->SetName("viewer");
        viewer->SetGestalt(kGestaltSimulatedObject | kGestaltViewable | kGestaltHasCameras | kGestaltUserVehicle |
                           kGestaltNoGroundSnap);
        SPosition position = parked;
        position.altitude += kViewerHeight;
        viewer->SetPosition(position);
        situation.AddWorldObject(viewer);
        situation.SetTime(sampleWorldTime());
        situation.SaveSituationFile(kTrafficSituation);
    }
    const std::string name = std::string("world\\") + kTrafficSituation + ".sit";
    std::string text = readWhole(name);
    // The last <endo> closes the situation itself, while earlier ones close objects inside it.
    // Searching from the end therefore makes the airplane the situation's last entry, not a part
    // of the viewer.
    const size_t end = text.rfind("<endo>");
    if (end == std::string::npos) VRK_RAISE("Cannot read back world\\aitraffic.sit", gMsgFileReadError);
    text.insert(end, trafficAirplaneObject(parked));
    if (!writeSampleFile(name.c_str(), text)) VRK_RAISE("Cannot write world\\aitraffic.sit", gMsgFileWriteError);
}

} // namespace

// Gives code outside this file the constant itself; it lives as long as the program and must not
// be freed.
const char* sampleTrafficAutopilotText() { return kTrafficAutopilot; }

std::string sampleTrafficAirplaneText()
{
    // The object's kind first, which a vehicle reader passes over and an
    // add-on's object loader looks for.
    return std::string(kTrafficBegin) + "<wobj> ---- object kind ----\nplan\n" + trafficAirplaneBody() + kTrafficEnd;
}

// The file names used here are relative, hence the change of current folder, which holds for the
// whole process while this runs. `error` may be null.
bool writeSampleTraffic(const std::string& folder, std::string* error, const std::function<std::string()>& writeWeather)
{
    namespace fs = std::filesystem;
    std::error_code failure;
    const fs::path previous = fs::current_path(failure);
    fs::current_path(folder, failure);
    if (failure) {
        if (error) *error = "no data folder " + folder;
        return false;
    }
    bool written = false;
    try {
        if (!writeSampleFile(kAirplaneFile, sampleTrafficAirplaneText()))
            VRK_RAISE("Cannot write world\\aiplane.air", gMsgFileWriteError);
        // Both arguments are worked out before the situation is begun, with the data folder
        // already current, so the weather writer can use relative names too. Without a writer the
        // empty name leaves the observation file unset. If this step fails, the airplane file
        // already written stays.
        writeTrafficSituation(parkedPosition(), writeWeather ? writeWeather() : std::string());
        written = true;
    } catch (const VRK_BasicException& exception) {
        if (error) *error = exception.getMessage();
    } catch (const std::exception& exception) {
        if (error) *error = exception.what();
    }
    // Reached after success and after a caught exception alike. The error-code form does not
    // throw, and a failure to go back does not change the result.
    fs::current_path(previous, failure);
    return written;
}
