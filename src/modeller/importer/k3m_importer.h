#pragma once
// The first modeller's importer of K3M models, LC light-and-camera files and
// POS single-mesh files: it reads the file section by section and creates
// mesh, light and camera nodes with materials, the part tree, transforms and
// user properties through the host's creation calls.
#include <functional>
#include <string>
#include <vector>

#include "modeller/descriptors/plugin_descriptors.h"
#include "modeller/host/host.h"

namespace modeller {

enum class EImportKind { None = 0, K3m = 1, Lc = 2, Pos = 3 };

// The kind by the text after the last dot, letter case ignored.
EImportKind ImportKindOf(const std::string& fileName);

class CImportOptionsModel;

class K3mImporter : public CPluginObject {
public:
    K3mImporter() = default;

    // Always 1: every message has gone to the host's message box. How the
    // import ended is in `outcome`.
    int ReadK3mFile(const std::string& fileName, IHostInterface& host);

    // Cancelled: the options dialog was cancelled, nothing read. Complete:
    // the whole file was read. Stopped: the import ended early (an unknown
    // kind, a file that cannot be read, a wrong version, a corrupt file, a
    // failed step), after its message if it has one; what was made so far
    // stays in the scene.
    enum class EOutcome { Cancelled, Complete, Stopped };
    EOutcome outcome = EOutcome::Cancelled;

    int importGeometry = 0;
    int importOmni = 1;
    int importSpots = 1;
    int importCameras = 1;
    float scale = 1.0f;
    int rotate180 = 0;
    int geometryAllowed = 0, lightsAllowed = 0, camerasAllowed = 0;
    int frameCount = 1;
    EImportKind kind = EImportKind::None;

    // The options dialog's user: edits the model and answers OK (true) or
    // Cancel; unset, the options stand as loaded.
    std::function<bool(CImportOptionsModel&)> optionsUi;
    // Whether the settings file is read before the dialog, and written after
    // (loadSettings and saveSettings choose each part on their own).
    bool useSettingsFile = true;
    bool loadSettings = true;
    bool saveSettings = true;
    // Why the settings could not be saved; empty when they were or were not
    // to be. The import goes on either way.
    std::string settingsFailure;

    // K3M frame to host frame (z up, inches), by the scale and the half turn.
    Point3 FromK3mPoint(double x, double y, double z) const;
    Point3 FromK3mDirection(float x, float y, float z) const;
    Matrix3 BuildOrientation(const Point3& position, float p, float b, float h) const;
};

// The affine inverse of a 4x3 row matrix (the identity for a singular one).
Matrix3 InverseTransform(const Matrix3& m);

}  // namespace modeller
