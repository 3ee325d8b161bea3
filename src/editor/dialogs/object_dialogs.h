#pragma once
// The dialogs of the scenery object list and the object commands: the name
// of an object (dialog 127), the kind of a custom object (124), the detail
// level of an object (3020), and the settings of a moved airport beacon
// (3016) and antenna (126). The beacon and the antenna are reached through the
// settings they expose, so the dialogs write them without knowing their
// classes.
#include "editor/dialogs/editor_dialog.h"

#include <cstdint>
#include <functional>
#include <string>

// Object names are kept to 255 characters: longer text is cut.
inline constexpr size_t kObjectNameLength = 255;

class CModifySceneryObjectName : public CEditorDialog {
public:
    enum { IDC_NAME = 1084 };
    CModifySceneryObjectName();
    std::string name;
};

class CAddSceneryDlg : public CEditorDialog {
public:
    enum { IDC_OBJECT_TYPE = 1069, IDC_INIT_FILE = 1070 };
    CAddSceneryDlg();
    // 0 an airport beacon, 1 a windsock, -1 none chosen.
    int32_t objectType = -1;
    std::string initFile;

protected:
    // The init file field stays disabled: the kind alone chooses the object.
    void OnInitDialog() override;
};

class CDetailLevelDlg : public CEditorDialog {
public:
    enum { IDC_LEVEL = 1117 };
    CDetailLevelDlg();
    int32_t level = -1;
};

// What the beacon dialog reads and writes of a beacon.
struct SBeaconAccess {
    // Gives the beacon the colour of the nearest airport.
    std::function<void()> takeColourFromNearestAirport;
    std::function<int32_t()> rotateRate;
    std::function<int32_t()> colour;
    // Null once the moved object is no longer a beacon.
    std::function<bool(int32_t colour, int32_t rotateRate)> apply;
};

class CEditBeaconDlg : public CEditorDialog {
public:
    enum { IDC_COLOUR = 1119, IDC_ROTATE_RATE = 1120 };
    // Without a beacon the fields start at 0 and no choice.
    explicit CEditBeaconDlg(SBeaconAccess beacon = {});
    int32_t rotateRate = 0;
    int32_t colour = -1;

protected:
    void OnInitDialog() override;
    bool OnOK() override;

private:
    SBeaconAccess mBeacon;
};

// What the antenna dialog reads and writes of an antenna.
struct SAntennaAccess {
    std::function<double()> height;
    std::function<double()> topAngle;
    std::function<double()> feetPerSegment;
    std::function<void(double)> setHeight;
    std::function<void(double)> setTopAngle;
    std::function<void(double)> setFeetPerSegment;
};

class CEditAntennaDlg : public CEditorDialog {
public:
    enum { IDC_HEIGHT = 1075, IDC_HEIGHT_SPIN = 1076, IDC_TOP_ANGLE = 1077, IDC_FEET = 1079, IDC_FEET_SPIN = 1080 };
    // Without an antenna (none moved) the fields stay empty.
    explicit CEditAntennaDlg(SAntennaAccess antenna = {});
    std::string topAngle;
    std::string feetPerSegment;
    std::string height;

protected:
    void OnInitDialog() override;
    bool OnOK() override;
    void onSpin(int id, int step) override;

private:
    // The three fields' decimal values handed to the antenna at once.
    void Apply();
    SAntennaAccess mAntenna;
};
