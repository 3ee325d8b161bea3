// The articulated model editor's ".fed" files from arbitrary bytes, read in
// both forms, with the art folder in a scratch folder: a file the reader
// accepts gives a tree that bounds and writes again; a refusal (an engine
// exception) leaves nothing behind, and no texture lands beside the art
// folder.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "foundation/errors/vrk_exception.h"
#include "models/artic/artic_model.h"
#include "models/artic/edit_model.h"
#include "models/artic/flight_editor_format.h"
#include "models/shared/model_install.h"
#include "scratch_folder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool installed = (installModels(), true);
    (void)installed;
    CScratchFolder scratch("fed");
    std::filesystem::remove_all("art");
    std::filesystem::create_directories("art");
    std::filesystem::create_directories("models");
    writeFile("models/fuzz.fed", data, size);
    // Alternate answers, so that both the kept and the replaced art file are
    // reached.
    static bool answer = false;
    gFedReplaceQuestion = [](const char*) { return answer = !answer; };
    for (int32_t form : {CFlightEditorFormat::kBinaryForm, CFlightEditorFormat::kTextForm}) {
        std::unique_ptr<CEditModel> document;
        try {
            document.reset(LoadFlightEditorModel("fuzz.fed", form));
        } catch (const VRK_WinException&) {
            continue;
        }
        std::unique_ptr<CArticModel> tree(document->model);
        int32_t minimum[3], maximum[3];
        tree->GetBoundingBox(minimum, maximum);
        try {
            CFlightEditorFormat format;
            format.document = document.get();
            format.Save("again.fed", form);
        } catch (const VRK_WinException&) {
        }
    }
    for (const auto& entry : std::filesystem::directory_iterator("."))
        if (entry.path().filename() != "art" && entry.path().filename() != "models" &&
            entry.path().filename() != "data")
            std::abort();
    return 0;
}
