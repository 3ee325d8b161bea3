#pragma once
// The modal dialogs of the terrain commands: their controls, fields,
// starting values and ranges, and the values they remember from one OK to
// the next opening for as long as the program runs.
#include "editor/dialogs/editor_dialog.h"

#include <cstdint>
#include <string>

// Dialog 3002 "Create New Scenery Area".
class CNewSceneryDialog : public CEditorDialog {
public:
    enum {
        IDC_GLOBE_X = 1027, IDC_SPIN_X = 1028, IDC_GLOBE_Z = 1029, IDC_SPIN_Z = 1030, IDC_TEXTURE_SIZE = 1031,
        IDC_INPUT_FILE = 1032, IDC_TOLERANCE = 1033, IDC_TEXTURES = 1096, IDC_ZERO_UNASSIGNED = 1097,
        IDC_BILINEAR = 1098, IDC_ELEVATION_POINTS = 1099, IDC_KEEP_TEXTURES = 1100, IDC_NIGHT = 1101,
        IDC_SINGLE_TILE = 1131, IDC_ALL_TILES = 1132,
    };
    CNewSceneryDialog();
    int32_t textureSize = 1;
    uint32_t globeX = 0;
    uint32_t globeZ = 0;
    std::string inputFile;
    int32_t elevationPoints = 1;
    int32_t textures = 1;
    int32_t zeroUnassigned = 0;
    int32_t subdivideTolerance = 0;
    int32_t bilinear = 1;
    int32_t keepTextures = 1;
    int32_t nightTextures = 0;
    int32_t singleTile = 0;
    int32_t allTiles = 1;
    static int32_t sTextureSize;

protected:
    void RestoreRemembered() override { textureSize = sTextureSize; }
    void OnInitDialog() override;
    bool OnOK() override;
    void onClicked(int id) override;

private:
    void SetAllTiles(bool all);
};

// Dialog 3003 "Create Detail Tile".
class CCreateDetailTileDlg : public CEditorDialog {
public:
    enum {
        IDC_TEXTURE_SIZE = 1031, IDC_INFO_FILE = 1032, IDC_DATA_KIND = 1033, IDC_X_TILES = 1034, IDC_Z_TILES = 1035,
        IDC_BLEND_FILE = 1036, IDC_FROM_X = 1037, IDC_FROM_Z = 1038, IDC_TO_X = 1040, IDC_TO_Z = 1042,
        IDC_BILINEAR = 1098, IDC_ELEVATION_POINTS = 1099,
    };
    CCreateDetailTileDlg();
    int32_t dataKind = 2;
    std::string infoFile;
    int32_t textureSize = 1;
    uint32_t xTiles = 4;
    uint32_t zTiles = 4;
    std::string blendFile;
    int32_t fromX = 0, fromZ = 0, toX = 0, toZ = 0;
    int32_t elevationPoints = 0;
    int32_t bilinear = 1;
    static int32_t sDataKind;
    static std::string sInfoFile;
    static std::string sBlendFile;
    static int32_t sTextureSize;
    static uint32_t sXTiles;
    static uint32_t sZTiles;

protected:
    void RestoreRemembered() override;
    bool OnOK() override;
    void onSelChange(int id) override;
};

// Dialog 3008 "Create Normal Tile".
class CCreateNormalTileDlg : public CEditorDialog {
public:
    enum { IDC_TEXTURE_SIZE = 1031, IDC_INFO_FILE = 1032, IDC_BILINEAR = 1098, IDC_ELEVATION_POINTS = 1099 };
    CCreateNormalTileDlg();
    std::string infoFile;
    int32_t textureSize = 1;
    int32_t elevationPoints = 0;
    int32_t bilinear = 1;
    static std::string sInfoFile;
    static int32_t sTextureSize;

protected:
    void RestoreRemembered() override
    {
        infoFile = sInfoFile;
        textureSize = sTextureSize;
    }
    bool OnOK() override;
};

// The four tile bounds of dialogs 3030 and 3032, each 0..63.
class CTileRangeDialog : public CEditorDialog {
public:
    enum { IDC_FROM_X = 1037, IDC_FROM_Z = 1038, IDC_TO_X = 1040, IDC_TO_Z = 1042 };
    int32_t fromX = 0, fromZ = 0, toX = 0, toZ = 0;

protected:
    CTileRangeDialog(const char* caption, int height);
};

// Dialog 3030 "Stamp Multiple Tiles".
class CStampMultipleDlg : public CTileRangeDialog {
public:
    enum { IDC_TEXTURE_PATH = 1121 };
    CStampMultipleDlg();
    std::string texturePath;
};

// Dialog 3031 "Select Stamping Texture".
class CSelectStampDlg : public CEditorDialog {
public:
    enum { IDC_TEXTURE_PATH = 1121 };
    CSelectStampDlg();
    std::string texturePath;
};

// Dialog 3032 "Create World Tiles".
class CCreateWorldTilesDlg : public CTileRangeDialog {
public:
    CCreateWorldTilesDlg();
};

// Dialog 10101 "Force Elevation".
class CForceElevationDlg : public CEditorDialog {
public:
    enum { IDC_ELEVATION = 1123 };
    CForceElevationDlg();
    float elevation = 0.0f;
};

// Dialog 3015 "Snap Objects To Ground": a globe tile, 0..255 each way.
class CSnapObjectsDialog : public CEditorDialog {
public:
    enum { IDC_GLOBE_X = 1027, IDC_GLOBE_Z = 1029 };
    CSnapObjectsDialog();
    int32_t globeX = 0;
    int32_t globeZ = 0;
};

// Dialog 130 "Create Scenery Image".
class CCreateSceneryImageDlg : public CEditorDialog {
public:
    enum {
        IDC_GLOBE_X = 1027, IDC_SPIN_X = 1028, IDC_GLOBE_Z = 1029, IDC_SPIN_Z = 1030, IDC_PIXELS = 1031,
        IDC_GRID = 1093, IDC_TEXT = 1094, IDC_TEXT_FILE = 1095, IDC_IMAGE = 1096, IDC_OUTPUT = 1116,
    };
    CCreateSceneryImageDlg();
    int32_t gridLines = 0;
    int32_t drawText = 0;
    int32_t image = 0;
    int32_t textFile = 0;
    int32_t pixelsPerTile = -1;
    uint32_t globeX = 0;
    uint32_t globeZ = 0;
    std::string outputPath;
};

// Dialog 3035 "Create Globe Tile Texture".
class CCreateGlobeTileTextureDlg : public CEditorDialog {
public:
    enum {
        IDC_GLOBE_X = 1128, IDC_SPIN_X = 1029, IDC_GLOBE_Z = 1129, IDC_SPIN_Z = 1039, IDC_TEXTURE_SIZE = 1130,
        IDC_INPUT_FILE = 1032,
    };
    CCreateGlobeTileTextureDlg();
    uint32_t globeX = 0;
    uint32_t globeZ = 0;
    int32_t textureSize = -1;  // none chosen
    std::string inputFile;

protected:
    void OnInitDialog() override;
};

// The texture sizes of the drop-down lists: "64", "128", "256".
const std::vector<std::string>& textureSizeNames();
