// The sample folder's aircraft and magnetic model as the program uses them:
// an airplane made ready takes its variation from DATA\MAGVAR.DAT, or goes
// on with none when the model is missing (told once); an add-on loads the
// sample aircraft, a derivative airplane, with its systems and radios.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "avionics/radio/radio.h"
#include "cockpit/sample_cockpit.h"
#include "foundation/archives/flight_keg.h"
#include "foundation/archives/keg_builder.h"
#include "foundation/archives/keg_file.h"
#include "foundation/archives/keg_manager.h"
#include "foundation/geodesy/magnetic_variation.h"
#include "platform/message_box.h"
#include "platform/path.h"
#include "render/video/engine_timer.h"
#include "scenery/objects/world_globals.h"
#include "shell/addons/dll_manager.h"
#include "shell/addons/dll_records.h"
#include "sim/dll_object_handles.h"
#include "sim/airplane/airplane.h"
#include "sim/airplane/derivative_airplane.h"
#include "sim/sample_aircraft.h"
#include "sim/situation.h"
#include "sim/vehicle/vehicle.h"
#include "support/headless_app.h"
#include "systems/program_world.h"

namespace {

class SampleAircraftProgram : public test_support::HeadlessAppTest {
protected:
    void SetUp() override
    {
        HeadlessAppTest::SetUp();
        std::string error;
        // planes.sit places the sample aircraft far from the sample field,
        // with no navaid within reach to take the variation from.
        ASSERT_TRUE(systems_test::writeAirplaneWorld(mRoot / "data",
            sampleAircraftText(SampleAircraftKit::kEquipped).c_str(), systems_test::airplaneSituation(true), &error))
            << error;
        // Its panels.
        ASSERT_TRUE(writeSampleCockpit((mRoot / "data").string(), &error)) << error;
    }
};

constexpr const char* kNoModel = "Magnetic model - Cannot open DATA\\MAGVAR.DAT";

// The error boxes shown so far that report the missing model.
int missingModelReports()
{
    int reports = 0;
    for (const platform::SMessageBoxRequest& request : platform::headlessMessageBoxes().shown())
        for (const platform::SMessageBoxField& field : request.details)
            if (field.text == kNoModel) ++reports;
    return reports;
}

// In the child: the user's airplane made ready by the situation, and again;
// its variation, and the reports of a missing model, as expected.
[[noreturn]] void checkReadyAirplane(bool withModel)
{
    // The model of an earlier test in this process is not this folder's.
    forgetGeomagneticModel();
    systems_test::QuitAtOnce app;
    CVehicle* airplane = systems_test::startWithUserVehicle(app);
    if (!airplane->TestStateFlags(kStateReady)) std::_Exit(5);
    const double expected = withModel ? computeMagneticVariation(airplane->GetPosition()) : 0.0;
    // East of the agonic line at that place the variation is clearly west.
    if (withModel && !(expected < -1.0)) std::_Exit(6);
    if (airplane->GetMagneticVariation() != expected) {
        std::fprintf(stderr, "variation %g, expected %g\n", airplane->GetMagneticVariation(), expected);
        std::_Exit(7);
    }
    airplane->SetReady();
    gSituation->RunFrame();
    if (missingModelReports() != (withModel ? 0 : 1)) {
        std::fprintf(stderr, "%d reports\n", missingModelReports());
        std::_Exit(8);
    }
    std::_Exit(0);
}

TEST_F(SampleAircraftProgram, AnAirplaneMadeReadyTakesTheModelsVariationOrNoneWithoutTheModel)
{
    const std::string model = platform::resolvePath("data\\MAGVAR.DAT", (mRoot / "data").string());
    ASSERT_TRUE(std::filesystem::exists(model));
    EXPECT_EXIT(checkReadyAirplane(true), ::testing::ExitedWithCode(0), "");
    std::filesystem::remove(model);
    EXPECT_EXIT(checkReadyAirplane(false), ::testing::ExitedWithCode(0), "");
}

// In the child: an add-on's load of the sample aircraft, which the program
// started without; nothing may be printed.
[[noreturn]] void loadSampleAircraftAsAnAddOn()
{
    systems_test::QuitAtOnce app;
    systems_test::startWithPlanes(app);
    if (!gDLLServices.dllLoadObject || !gDLLServices.dllTuneVehicleRadio) std::_Exit(5);
    SDLLObjectHandle handle{};
    const std::string name = std::string("world\\") + kSampleAircraftFile;
    if (gDLLServices.dllLoadObject(name.c_str(), &handle) != 1) std::_Exit(6);
    // The derivative airplane its body names.
    auto* airplane = dynamic_cast<TAirplane*>(dllWorldObject(&handle));
    if (!airplane || handle.subtype != 'tpln') std::_Exit(7);
    if (!airplane->GetSystems() || !airplane->GetRadioManager()) std::_Exit(8);
    // The radios the sample panel's faces look for, each its unit 1.
    for (uint32_t kind : {CRadio::kComm, CRadio::kNav, CRadio::kTransponder, CRadio::kDirectionFinder})
        if (!airplane->GetRadio(static_cast<int32_t>(kind), 1)) std::_Exit(10);
    // The add-on's tuning takes the first radio of the kind, whatever its
    // unit: the sample's com 1 is tuned.
    if (gDLLServices.dllTuneVehicleRadio(&handle, 1, 0, 118.5f) != 1) std::_Exit(11);
    auto* com = static_cast<CRadio*>(airplane->GetRadio(static_cast<int32_t>(CRadio::kComm), 1));
    if (std::fabs(com->GetFrequency(0) - 118.5) > 0.01) {
        std::fprintf(stderr, "com 1 on %g\n", com->GetFrequency(0));
        std::_Exit(12);
    }
    // A frequency out of the band is refused.
    if (gDLLServices.dllTuneVehicleRadio(&handle, 1, 0, 300.0f) != -1) std::_Exit(13);
    std::_Exit(0);
}

TEST_F(SampleAircraftProgram, AnAddOnLoadsTheSampleAircraftWithItsSystemsAndRadios)
{
    EXPECT_EXIT(loadSampleAircraftAsAnAddOn(), ::testing::ExitedWithCode(0), "^$");
}

// ---- the File Manager's one-object archive (key A) with the program's hooks

// The keys typed whenever the console waits for one; at their end the
// manager is told to quit.
struct SFileManagerScript {
    std::string keys;
    size_t next = 0;
    int quit = 0;
    std::vector<std::string> lines;
};
SFileManagerScript gFileManagerScript;
void (*gConsoleDraw)(int, int, const char*) = nullptr;

void typeNextKey()
{
    if (gFileManagerScript.next < gFileManagerScript.keys.size())
        putKey(static_cast<unsigned char>(gFileManagerScript.keys[gFileManagerScript.next++]));
    else
        gFileManagerScript.quit = 1;
}

void recordConsoleLine(int x, int y, const char* text)
{
    gFileManagerScript.lines.emplace_back(text);
    gConsoleDraw(x, y, text);
}

bool holdsMember(const CKegFile& archive, const std::string& wanted)
{
    for (uint32_t i = 0; i < archive.getCount(); ++i) {
        SKegMember member;
        archive.getMember(i, member);
        if (kegUpper(member.name) == kegUpper(wanted.c_str())) return true;
    }
    return false;
}

// In the child: key A on the sample aircraft, no filters, no response file,
// not simplified, into OBJ.KGX.
[[noreturn]] void buildSampleAircraftArchive()
{
    systems_test::QuitAtOnce app;
    systems_test::startWithPlanes(app);
    auto* keg = dynamic_cast<CFlightKeg*>(gKegManager);
    if (!keg) std::_Exit(5);
    gFileManagerScript.keys = "Aplan\rsample\rn\rn\rn\rn\robj\robject\r\x1b";
    gTimerAppHooks.pumpFrameMessages = &typeNextKey;
    gTimerAppHooks.quitFlag = &gFileManagerScript.quit;
    gConsoleDraw = gKegConsoleHooks.drawText;
    if (!gConsoleDraw) std::_Exit(8);
    gKegConsoleHooks.drawText = &recordConsoleLine;
    keg->runFileSystemManager();
    int identifying = 0;
    for (const std::string& line : gFileManagerScript.lines) identifying += line == "Identifying object specific files...";
    if (identifying != 1) std::_Exit(6);
    CKegFile archive("OBJ", true);
    // Its articulated model with the models of its parts.
    for (const char* member : {"WORLD\\SAMPLE.SVH", "MODELS\\SAMPLEAC.ARM", "MODELS\\SMPLEG.BIN", "DATA\\SAMPLE.PNL",
             "ART\\SAMPPANL.PBM"})
        if (!holdsMember(archive, member)) {
            std::fprintf(stderr, "no %s in", member);
            for (uint32_t i = 0; i < archive.getCount(); ++i) {
                SKegMember held;
                archive.getMember(i, held);
                std::fprintf(stderr, " %s", held.name);
            }
            std::fprintf(stderr, "\n");
            std::_Exit(7);
        }
    std::_Exit(0);
}

TEST_F(SampleAircraftProgram, TheFileManagerArchivesTheSampleAircraftWithItsModelAndPanel)
{
    EXPECT_EXIT(buildSampleAircraftArchive(), ::testing::ExitedWithCode(0), "");
}

} // namespace
