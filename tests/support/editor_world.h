#pragma once
// The scenery editor's world as the editor keeps it while a full-screen
// editor or a flight runs (the situation file it writes to edittemp.sit),
// with the edit object's cameras, gestalt and position beside it: the same
// twice only when a way out and back left the world as it was.
// And the files the edit object is read from at start, as a user may have
// them, for tests that start the editor on each.
#include "editor/app/edit_app.h"
#include "editor/app/editor_commands.h"
#include "editor/objects/edit_object.h"
#include "foundation/streams/file_stream.h"
#include "foundation/streams/tagged_stream.h"
#include "platform/path.h"
#include "scenery/cameras/camera_manager.h"
#include "scenery/objects/model_object.h"
#include "scenery/objects/world_globals.h"
#include "sim/situation.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <ostream>
#include <string>

namespace test_support {

struct SEditorWorld {
    std::string file;
    // The scenery files of the globe tiles, by their path in the data
    // folder, after the editor's File Save.
    std::map<std::string, std::string> scenery;
    int cameras = 0;
    uint32_t gestalt = 0;
    SPosition position;
};

// The world now, saved as the editor saves it before an editor runs, and
// the scenery as the editor's File Save writes it; the camera object is the
// edit object.
inline SEditorWorld editorWorld(CEditApp& app)
{
    SEditorWorld world;
    app.OnCommand(editor_commands::kFileSave);
    namespace fs = std::filesystem;
    const fs::path data = fs::absolute(platform::resolvePath("system")).parent_path();
    for (const auto& entry : fs::recursive_directory_iterator(data)) {
        std::string name = entry.path().filename().string();
        for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        if (!entry.is_regular_file() || name.rfind("SCENERY.", 0) != 0) continue;
        std::ifstream file(entry.path(), std::ios::binary);
        world.scenery[fs::relative(entry.path(), data).string()].assign(std::istreambuf_iterator<char>(file),
                                                                         std::istreambuf_iterator<char>());
    }
    gSituation->SaveSituationFile("compare");
    const std::string path = platform::resolvePath("world\\compare.sit");
    {
        std::ifstream file(path, std::ios::binary);
        world.file.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    }
    std::remove(path.c_str());
    if (gCameraObject) {
        world.gestalt = gCameraObject->GetGestalt();
        world.position = gCameraObject->GetPosition();
        const auto* object = dynamic_cast<const CModelObject*>(gCameraObject);
        if (const CCameraManager* cameras = object ? object->GetCameraManager() : nullptr)
            world.cameras = cameras->GetCount();
    }
    return world;
}

inline void expectSameWorld(const SEditorWorld& now, const SEditorWorld& before)
{
    EXPECT_EQ(now.cameras, before.cameras);
    EXPECT_EQ(now.gestalt, before.gestalt);
    EXPECT_EQ(now.position, before.position);
    EXPECT_EQ(now.file, before.file);
    EXPECT_EQ(now.scenery, before.scenery);
}

// What the edit object is read from at start: system\editor.sav as the
// sample writes it (no cameras, and a gestalt word without the cameras
// bit), or as "Set Default Editor Position" writes it (the edit object with
// its camera), and world\editobj.svh when the user describes the edit
// object (here with its editor camera).
struct SEditObjectFiles {
    const char* name;
    bool startStoredByTheEditor;
    bool description;
};

inline const SEditObjectFiles kEditObjectFileCases[] = {
    {"TheSamplesStartPosition", false, false},
    {"AStartPositionTheEditorStored", true, false},
    {"ADescriptionWithItsCamera", false, true},
};

inline void PrintTo(const SEditObjectFiles& files, std::ostream* out) { *out << files.name; }

inline std::string editObjectFilesName(const ::testing::TestParamInfo<SEditObjectFiles>& info)
{
    return info.param.name;
}

// Writes the files of a case over the sample's; the factory of the edit
// object and its cameras must be installed.
inline void writeEditObjectFiles(const SEditObjectFiles& files)
{
    if (files.description) {
        std::ofstream(platform::resolvePath("world\\editobj.svh"), std::ios::binary)
            << "<bgno>\n<cmgr>\n<bgno>\n<came>\nedit\n<bgno>\n<endo>\n<endo>\n<endo>\n";
    }
    if (files.startStoredByTheEditor) {
        // The edit object at the sample's start position, written as the
        // editor's command writes the camera object.
        CEditObject edit;
        {
            CFileStream in("system", "editor.sav", "rb", 'none', false, kTextStream);
            ASSERT_TRUE(in.IsOpen());
            std::string fault;
            ASSERT_TRUE(readStreamObject(edit, in, fault)) << fault;
            in.Close();
        }
        CFileStream out("system", "editor.sav", "wt", 'levl', true, kTextStream);
        ASSERT_TRUE(out.IsOpen());
        edit.WriteObject(out, nullptr, nullptr);
        out.Close();
    }
}

}  // namespace test_support
