#pragma once
// CEditApp: zavedit's application object. It turns the engine's application
// into the scenery editor: it brings up the edit object and three tool
// windows beside the 3-D view, keeps the globe centred on the edit object
// on every idle pass, carries the object being placed along with it, starts
// the command-driven editors of the Editors menu, and routes the commands of
// its menu to their handlers.
#include "editor/app/editor_commands.h"
#include "editor/app/run_options.h"
#include "editor/app/scene_stand_in.h"
#include "foundation/geodesy/position.h"
#include "foundation/text/vrk_str.h"
#include "foundation/time/vrk_time.h"
#include "platform/message_box.h"
#include "shell/app/document.h"
#include "shell/app/vrk_app.h"

#include <array>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class CGroundTile;

class CEditApp;
class CEditObject;
class CEditorScreen;
class CFlightMode;

// The three tool windows beside the 3-D view, as the application reaches
// them: each refreshes what it shows of the place under the camera object.
class CEditorToolWindow {
public:
    virtual ~CEditorToolWindow() = default;
    virtual void Refresh() = 0;
};
// The scenery object window also refills its object list.
class CEditorSceneryWindow : public CEditorToolWindow {
public:
    virtual void FillList() = 0;
};

// The tool windows; null while a window does not exist.
extern CEditorToolWindow* gEditorInfoDialog;   // dialog 3000 "Ground Information"
extern CEditorToolWindow* gTileInfoDialog;     // dialog 3001 "Tile Information"
extern CEditorSceneryWindow* gEditSceneryDlg;  // dialog 123 "Scenery Object Options"

// Set by the corner spins and the tile commands, cleared whenever the globe
// has written its half tiles: while it is set, the globe saves its tiles
// when it next pages.
extern int gGlobeChanged;
// The ground crosshair under the camera object; starts on.
extern int gGroundCrosshair;
// The name of the stamping texture, empty until one is chosen.
extern std::string gStampingTexture;

// The launchers of the editor modes 1..12, filled by the editors that are
// built; an empty entry runs nothing. Mode 0's launcher is the
// application's own.
extern std::array<std::function<void(CEditApp&)>, 13> gEditorModeLaunchers;
// Handlers of the menu commands that other parts of the editor bring
// (terrain, object and go-to commands), by command id.
extern std::map<int, std::function<void(CEditApp&)>> gEditorCommandHandlers;
// Makes each of the application's own command functions the handler of its
// command id.
using EditAppCommand = void (CEditApp::*)();
void installEditorCommands(std::initializer_list<std::pair<int, EditAppCommand>> commands);

class CEditApp : public CVRKApp {
public:
    // Takes the engine's words of the command line and zavedit's own
    // options (run_options.h), which takeEditorRunOptions took out of them;
    // with "/fly" or "/fly:H" a flight from the edit position starts at the
    // first idle pass, and a headless one prints where it ended (and what it
    // heard) on standard output.
    explicit CEditApp(std::vector<std::string> words = {}, SEditorRunOptions options = {});
    ~CEditApp() override;

    bool InitInstance() override;
    bool PumpMessage() override;
    // The menu bar and the tool windows take their messages first.
    bool PreTranslateMessage(platform::SWindowMessage& message) override;
    bool OnIdle(long count) override;
    // The scenery view at rest (nothing placed, moved or held, the world
    // stopped) is drawn only for the blinking tile outlines and the sky.
    uint32_t RestFrameIntervalMs() override;
    int ExitInstance() override;
    bool WantsKeyboard() override;
    // True once a headless run's shot could not be written (told on
    // standard error): the run then ends with exit code 1.
    bool ShotFailed() const { return mShotFailed; }
    void SetActive(bool active) override;
    void PauseSound() override;
    void ResumeObjectSounds() override;
    void CreateGlobalManagers() override;
    void ShowMainWindow() override;
    void InitDisplay() override;
    void OnExit() override;
    std::unique_ptr<CVRKFormRegister> CreateFormRegister() override;
    // An error that escaped a command, a dialog, an idle pass or an editor
    // is shown once, and editing goes on in the 3-D view: the editor has no
    // earlier form to go back to (the title form under the view is only the
    // window's background).
    void HandleException(VRK_WinException& exception) override;

    bool OnCommand(uint32_t id) override;
    std::optional<SCommandState> GetCommandState(uint32_t id) override;

    // A message box without owner, captioned "Error"; the user's answer.
    virtual platform::MessageBoxAnswer ErrorBox(const std::string& text,
                                                platform::MessageBoxButtons type = platform::MessageBoxButtons::Ok);
    virtual platform::MessageBoxAnswer ErrorBoxFromResource(int stringId,
                                                            platform::MessageBoxButtons type = platform::MessageBoxButtons::Ok);

    // The main window becomes the active window again (after a modal dialog).
    void ActivateMainWindow();
    // Whether the main window is the active window: no tool window's
    // control has the keyboard focus.
    bool IsMainWindowActive() const { return mMainWindowActive; }
    void SetMainWindowActive(bool active) { mMainWindowActive = active; }
    // Ground information, tile information, scenery objects, each that exists.
    void RefreshInfoWindows();
    // The scenery object window refills its object list when it exists.
    void RefreshSceneryDialog();

    // Commands of the application itself.
    void OnFileSave();
    void OnFileExit();
    void OnDetailGroundTiles();
    void OnTileOutlines();
    void OnGroundCrosshair();
    void OnTextureDetail(int32_t threshold);
    // Terrain commands (editor/terrain): the normal ground tile under the
    // camera object, and the DEM converter's dialog.
    void OnCreateNormalTile();
    void CreateNormalTile(const SPosition& position, int size);
    void OnConvertUSGSDem();
    // Tile commands on the globe tile under the camera object (editor/terrain):
    // stamping one texture onto ground tiles, turning ground tiles back into
    // world tiles, and levelling one ground tile.
    void OnSelectStampingTexture();
    void OnStampTexture();
    void OnStampMultiple();
    void StampTexture(int globeX, int globeZ, int fromX, int fromZ, int toX, int toZ, const std::string& texture);
    void OnCreateWorldTiles();
    void CreateWorldTiles(int globeX, int globeZ, int fromX, int fromZ, int toX, int toZ);
    void OnForceGroundTileElevation();
    // The Globe menu's airport levelling: the airports whose rectangles
    // reach into the globe tiles (first x, z to last x, z) are levelled.
    void OnFlattenAirports();
    void FlattenAirportsAt(const SPosition& position);
    void FlattenAirports(int firstX, int firstZ, int lastX, int lastZ);
    // The Globe menu's seam repairs of the globe tile under the camera
    // object: texture borders, and elevations along its sides.
    void OnCleanupGlobeEdges();
    void CleanupGlobeEdges(int x, int z);
    void OnFixGlobeContinuity();
    void FixGlobeContinuity(int x, int z);
    // Area terrain (editor/terrain): every ground tile of the globe tiles of
    // an area textured and lifted from one description; detail tiles over a
    // rectangle of ground tiles; one texture for a whole globe tile.
    void OnCreateSceneryArea();
    void CreateSceneryGlobeTile(int globeX, int globeZ, int textureWidth, int textureHeight,
                                const SPosition& areaSouthWest, const SPosition& areaNorthEast,
                                const SPosition& imageSouthWest, const SPosition& imageNorthEast,
                                const SPosition& demSouthWest, const SPosition& demNorthEast, int demColumns,
                                int demRows, const std::string& imagePath, const std::string& demPath, int textures,
                                int elevations, int tolerance, int zeroUnassigned, int bilinear, int keepExisting,
                                int night);
    void OnCreateDetailTile();
    void CreateDetailTile(const SPosition& position, int size);
    void OnCreateGlobeTileTexture();
    void CreateGlobeTileTexture(int globeX, int globeZ, int width, int height, const SPosition& areaSouthWest,
                                const SPosition& areaNorthEast, const SPosition& imageSouthWest,
                                const SPosition& imageNorthEast, const std::string& imagePath);
    // The Globe menu's planning image of the globe tile under the camera
    // object, with the choices of dialog 130.
    void OnCreateSceneryImage();
    void CreateSceneryImageFor(int globeX, int globeZ, int pixelsPerTile, int image, int textFile, int gridLines,
                               int tileNumbers);
    void CreateSceneryImage(int globeX, int globeZ, int s, int image, int textFile, int gridLines, int tileNumbers,
                            const std::string& outputPath);
    // Flying from the edit position (flight_mode.h): the Fly menu's items
    // request the flight mode, or scenery editing again (the Set Edit
    // Position Here choice with the edit object moved to the airplane).
    void OnFlyFromHere();
    void OnLeaveFlight();
    void OnSetEditPositionHere();
    bool IsFlying() const;
    CFlightMode& GetFlight() { return *mFlight; }
    // The active and requested editor modes (0: scenery editing).
    int GetActiveMode() const { return mActiveMode; }
    void SetActiveMode(int mode) { mActiveMode = mode; }
    int GetRequestedMode() const { return mRequestedMode; }
    void RequestMode(int mode) { mRequestedMode = mode; }
    // The Editors commands only request their mode; the next idle pass
    // starts it. Scenery editing is mode 0.
    void OnEditorCommand(int mode) { mRequestedMode = mode; }
    void OnSceneryMode() { mRequestedMode = 0; }
    // An editor's item is usable while the scenery is edited or while it is
    // the editor running, and ticked while it runs.
    SCommandState OnUpdateEditorCommand(int mode) const;
    // Editor modes (editor_modes.cpp). The launcher of modes 1..12: from
    // scenery editing only, it keeps the world in world\edittemp.sit, runs
    // the mode's entry of gEditorModeLaunchers and rebuilds the world; the
    // pass after it is scenery editing again, also when the editor threw.
    void RunEditorMode(int mode);
    void SuspendForEditor();
    void ResumeFromEditor();
    int GetTileOutlines() const { return mTileOutlines; }
    const SPosition& GetLastCameraPosition() const { return mLastCameraPosition; }
    const SPosition& GetLastViewPosition() const { return mLastViewPosition; }
    // The edit object made at start-up (owned by the situation).
    CEditObject* GetEditObject() const { return mEditObject; }
    // The window's menu bar, view and tool windows.
    CEditorScreen& GetScreen() { return *mScreen; }

    // Scenery objects (object_commands.cpp): the name prompt (dialog 127)
    // until a new name or Cancel; true with the name in `name`, false with
    // it empty.
    bool AskObjectName(std::string& name);
    // A static model object of the file under the name as the new object to
    // move, at the camera object; an error box when none can be made.
    void PlaceStaticModel(const std::string& path, const std::string& objectName);
    // The file dialog for a .bin model, then the name prompt.
    void PlaceStaticModelFromFile();
    // The Models menu.
    void OnPlaceStaticModelBrowser();
    void OnPlaceStaticModelFile();
    void OnPlaceCustomModel();
    void OnCenterViewOnObject();
    void OnDropSelectedObject();
    void OnCopySelectedObject();
    void OnRenameSelectedObject();
    void OnDeleteSelectedObject();
    void OnSnapObjectsToGround();
    // While the drag flag is set: Shift and the left button carry the object
    // to move to the ground under the cursor.
    void DragObjectUnderMouse();
    // The Goto menu (goto_commands.cpp).
    void OnGotoLatLon();
    void OnGotoAirport();
    void OnSetDefaultEditorPosition();

    // Where the start-up's folders go; the working folder unless set.
    static void SetDataFolder(const std::string& folder) { sDataFolder = folder; }

private:
    // The mode 0 launcher: scenery editing again.
    void EnterSceneryMode() { mActiveMode = 0; }
    void EndHeadlessRun();
    void StartFlight();
    void CreateFolders();

    SPosition mLastCameraPosition;
    SPosition mLastViewPosition;
    // The view the last pass drew, and whether it moved in that pass.
    SEditorView mLastDrawnView;
    bool mViewMoved = true;
    // The tile the information windows last showed.
    const CGroundTile* mLastInfoTile = nullptr;
    int mTileOutlines = 1;
    int mActiveMode = 0;
    int mRequestedMode = 0;
    // Set once the world is in edittemp.sit: only then is there a world to
    // rebuild from it.
    bool mWorldKept = false;
    int32_t mKeptSimulateFlag = 0;
    // The situation's own file while the world waits in edittemp.sit.
    VRKStr mKeptSituationName;
    CVRKTime mKeptTimeOfDay;
    // The input groups that were on before an editor took the keyboard;
    // empty while none were taken away.
    std::optional<int32_t> mKeptInputGroups;
    bool mMainWindowActive = true;
    CEditObject* mEditObject = nullptr;
    std::unique_ptr<CEditorScreen> mScreen;
    long mFrameLimit = 0;
    long mFrames = 0;
    std::string mShotFile;
    std::unique_ptr<CFlightMode> mFlight;
    bool mShotFailed = false;
    // The start of the flight requested (none: on the ground), and whether
    // leaving it moves the edit object to the airplane.
    std::optional<int32_t> mFlightHeight;
    bool mMoveEditObjectOnLeave = false;
    // The program's exit code beyond the engine's: a flight of the command
    // line that could not start fails the run.
    int mExitCode = 0;
    static std::string sDataFolder;
};

// The one application object while it lives.
extern CEditApp* theAppPtr;
// The editor's assertion: raises the internal error naming the expression,
// with the source editor/editapp, unless the global is there.
void assertEditorGlobal(bool present, const char* expression, int line);
// The camera position of the last idle pass that saw a change.
void getEditorCameraPosition(SPosition& out);
// The camera object stands at the place, with the origin and the globe's
// viewer there.
void moveCameraObjectTo(const SPosition& place);
// The world's palette, fog, light and blend tables read again and its
// lighting worked out over them, as a world loaded anew needs them.
void loadWorldColours();
// CEditApp::RefreshSceneryDialog for the globe.
void refreshSceneryDialog();
// The terrain commands' error box: "Error", the stop icon, over the view.
platform::MessageBoxAnswer showErrorBox(const std::string& text);
// The name prompt (dialog 127) again and again until OK with a name no model
// object has (case counts), or Cancel: true with the name, false with it
// empty. Refusals are told through `tell`.
bool askUniqueObjectName(std::string& name, void (*tell)(const std::string& text));
// The Models and Goto menus' handlers, and the situation's click hooks that
// select and move the object to move.
void installObjectCommands();
// The folders the editor keeps its data in, created at start-up.
const std::vector<std::string>& editorDataFolders();
