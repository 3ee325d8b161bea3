/*
 * Shows a floating window that lists the model files, previews the selected one as a turning 3-D
 * model and places it in the scenery. Keys, mouse presses and the scroll thumb all change the same
 * pair of values, the selected row and the top row, and then reload the preview. Drawing the list
 * also positions the scroll bar's hit areas and polls the keyboard, so the window has to be drawn
 * for its keys to work. The simulation's input groups are off while the window exists and are
 * given back by the destructor.
 */
#include "editor/browser/model_browser_window.h"

#include "editor/app/edit_app.h"
#include "foundation/archives/system_archives.h"
#include "foundation/errors/vrk_exception.h"
#include "foundation/math/math_util.h"
#include "foundation/text/string_list.h"
#include "foundation/text/vrk_str.h"
#include "foundation/time/frame_time.h"
#include "models/shared/model.h"
#include "render/draw2d/draw2d.h"
#include "render/pipeline/graphics_util.h"
#include "render/pipeline/matrix_stack.h"
#include "render/pipeline/pipeline.h"
#include "render/pipeline/view_transform.h"
#include "shell/controls/control_event_manager.h"
#include "shell/controls/key_manager.h"
#include "shell/controls/key_state.h"
#include "sim/situation.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <new>

namespace {

// The simulation's input groups (flight, slew and the always-on ones).
constexpr int32_t kSimulationGroups = 112;
constexpr int32_t kWindowX = 100;
constexpr int32_t kWindowY = 100;
constexpr int32_t kWindowWidth = 440;
constexpr int32_t kWindowHeight = 280;
// The preview: its place in the window, the 3-D window's size, the engine
// zoom it draws with (16.16), its turn in degrees a second, its pitch
// (11.25 degrees in units of pi/32768).
constexpr int32_t kPreviewLeft = 165;
constexpr int32_t kPreviewTop = 40;
constexpr int32_t kPreviewRight = 420;
constexpr int32_t kPreviewBottom = 240;
constexpr int32_t kPreviewWidth = 260;
constexpr int32_t kPreviewHeight = 200;
constexpr int32_t kPreviewZoom = 0x8000;
// At this rate a full turn takes three seconds.
constexpr double kTurnDegreesPerSecond = 120.0;
constexpr int32_t kPreviewPitch = 2048;
// Light: both weights 1.0, half ambient, down and forward at 45 degrees.
constexpr int32_t kUnitWeight = 0x10000;
constexpr int32_t kHalfAmbient = 0x8000;
constexpr int32_t kLightDown = -46333;
constexpr int32_t kLightForward = 46333;
// Scan codes of the page keys.
constexpr int kScanPageUp = 73;
constexpr int kScanPageDown = 81;
// The line keys when the key table lacks them.
constexpr int kScanUp = 72;
constexpr int kScanDown = 80;
// The order is that of the slots in mAreas, which the EArea values index.
constexpr uint32_t kAreaTags[CModelBrowserWindow::kAreaCount] = {'up__', 'down', 'list', 'thum',
                                                                  'add_', 'canc', 'pgup', 'pgdn'};

// The heading of every browser's preview, degrees; the fraction is kept so
// that the turn does not stall at high frame rates.
double gPreviewAngle = 0.0;

// The scan code a key of the key table is bound to, or the given default.
int keyCode(uint32_t id, int fallback)
{
    const int32_t* cell = gKeyManager.FindCellById(STag(id));
    // The low byte of the cell holds the scan code; a cell whose low byte is 0 counts as unbound
    // and gives the fallback.
    return cell && (*cell & 0xFF) ? (*cell & 0xFF) : fallback;
}

// A key pressed since it was last taken: taken now.
bool takeKey(int code)
{
    // The range test comes first because the code may come from the key table and is used as an
    // index. Clearing the state takes the press away from other readers of gKeyState too.
    if (code <= 0 || code >= kKeyStateCount || !gKeyState[code]) return false;
    gKeyState[code] = 0;
    return true;
}

void grey(int level) { CDrawSurface::setColor(level, level, level); }

// The name as the list shows it: without the "models" folder the search
// puts in front.
std::string entryName(const char* path)
{
    std::string name = path ? path : "";
    static const std::string kFolder = "MODELS\\";
    // The comparison ignores case, so "models\HANGAR.BIN" becomes "HANGAR.BIN". A name that is no
    // longer than the folder prefix is kept whole, so stripping cannot leave it empty.
    if (name.size() > kFolder.size()) {
        bool inFolder = true;
        for (size_t i = 0; i < kFolder.size() && inFolder; ++i)
            inFolder = std::toupper(static_cast<unsigned char>(name[i])) == kFolder[i];
        if (inFolder) name.erase(0, kFolder.size());
    }
    return name;
}

}  // namespace

double CModelBrowserWindow::GetPreviewAngle() { return gPreviewAngle; }

CModelBrowserWindow::CModelBrowserWindow()
    : CFloatingWindow(kWindowX, kWindowY, kWindowWidth, kWindowHeight, STag(kTag)),
      mAreas{CEditorClickArea(STag(kAreaTags[0])), CEditorClickArea(STag(kAreaTags[1])),
             CEditorClickArea(STag(kAreaTags[2])), CEditorClickArea(STag(kAreaTags[3])),
             CEditorClickArea(STag(kAreaTags[4])), CEditorClickArea(STag(kAreaTags[5])),
             CEditorClickArea(STag(kAreaTags[6])), CEditorClickArea(STag(kAreaTags[7]))}
{
    StringList found(false);
    FindFilesByExtension("models", "BIN", found, true, nullptr);
    StringIter walk(&found);
    while (!walk.isDone()) mFiles.push_back(entryName(walk.next(true)->getText()));

    // The engine's own font: its 11-pixel rows fit 16 of them above the
    // buttons.
    CDrawSurface::setFont(nullptr);
    // At least 1, because OnMouseDown divides by the row height.
    mRowHeight = std::max(getTextHeight(), 1);
    mFrameFlags &= ~(kShowClose | kShowGrip);
    SetResizable(false);

    const int32_t right = ListRight();
    const int32_t bottom = ListBottom();
    // First positions only for the thumb and the two page areas: Draw moves them through
    // PlaceThumb to match the top row.
    mAreas[kUp].SetRect(141, 39, 155, 54);
    mAreas[kDown].SetRect(right - 14, bottom - 15, right, bottom);
    mAreas[kList].SetRect(10, 39, right - 15, bottom);
    mAreas[kThumb].SetRect(right - 12, 55, right - 2, 70);
    mAreas[kAdd].SetRect(180, 247, 280, 269);
    mAreas[kCancel].SetRect(300, 247, 400, 269);
    mAreas[kPageUp].SetRect(right - 12, 55, right - 2, 55);
    mAreas[kPageDown].SetRect(right - 12, 71, right - 2, bottom - 16);
    mAddButton.SetCaption("Add");
    mCancelButton.SetCaption("Cancel");
    // The visible buttons take their rectangles from the click areas, so the place drawn and the
    // place tested on release are the same.
    for (CTextButton* button : {&mAddButton, &mCancelButton}) {
        const CEditorClickArea& area = mAreas[button == &mAddButton ? kAdd : kCancel];
        button->SetRect(area.Left(), area.Top(), area.Right(), area.Bottom());
        button->SetVisible(true);
        button->SetEnabled(true);
        AddChild(button);
    }
    LoadPreviewModel();
    if (gControlEventManager) {
        // The mask has to be read before the groups are disabled, or the destructor would have
        // nothing to give back.
        mSavedGroups = gControlEventManager->GetGroupMask();
        gControlEventManager->DisableGroups(kSimulationGroups);
    }
}

CModelBrowserWindow::~CModelBrowserWindow()
{
    ReleasePreview();
    // The saved mask is passed, not kSimulationGroups, so a group that was already off when the
    // window opened is not asked for here.
    if (gControlEventManager) gControlEventManager->EnableGroups(mSavedGroups);
}

int32_t CModelBrowserWindow::ScrollSpan() const
{
    // The number of rows that do not fit in the view: kVisibleRows + 5 files give 5. A list that
    // fits gives 1, not 0, because Draw divides by this value.
    const int32_t span = GetCount() - kVisibleRows;
    return span <= 0 ? 1 : span;
}

void CModelBrowserWindow::ReleasePreview()
{
    if (mPreview) mPreview->Release();
    // Cleared so that a second release, or a load that stops early, does not leave a pointer to a
    // released model.
    mPreview = nullptr;
}

void CModelBrowserWindow::LoadPreviewModel()
{
    // The old model goes first, so a row out of range or a failed load shows an empty preview and
    // not the previous entry's model.
    ReleasePreview();
    if (mSelectedRow < 0 || mSelectedRow >= GetCount()) return;
    // A model that cannot be read leaves the preview empty; the entry can
    // still be placed.
    try {
        mPreview = CreateModelFromFile(GetFile(mSelectedRow).c_str());
    } catch (VRK_BasicException&) {
        mPreview = nullptr;
    } catch (const std::bad_alloc&) {
        mPreview = nullptr;
    }
}

// ---------------------------------------------------------------- selection

void CModelBrowserWindow::KeepSelectedBelowTop()
{
    // Scrolls just far enough to make the selected row the last visible one: with top row 0 and
    // selected row kVisibleRows, the top row becomes 1.
    if (mSelectedRow - mTopRow > kVisibleRows - 1) mTopRow = mSelectedRow - (kVisibleRows - 1);
}

void CModelBrowserWindow::KeepSelectedInView()
{
    if (mSelectedRow < mTopRow) mTopRow = mSelectedRow;
}

void CModelBrowserWindow::SelectNext()
{
    // On the last row, or in an empty list, the selection stays where it is.
    if (mSelectedRow < GetCount() - 1) ++mSelectedRow;
    KeepSelectedBelowTop();
    LoadPreviewModel();
}

void CModelBrowserWindow::SelectPrevious()
{
    if (mSelectedRow > 0) --mSelectedRow;
    KeepSelectedInView();
    LoadPreviewModel();
}

void CModelBrowserWindow::PageDown()
{
    // Moves by a whole page or not at all. With 16 visible rows and 40 files, row 22 goes to 38,
    // while row 23 stays.
    if (mSelectedRow < GetCount() - (kVisibleRows + 1)) mSelectedRow += kVisibleRows;
    KeepSelectedBelowTop();
    LoadPreviewModel();
}

void CModelBrowserWindow::PageUp()
{
    // Needs a full page of rows above the selection; nearer to the start the selection stays.
    if (mSelectedRow > kVisibleRows - 1) mSelectedRow -= kVisibleRows;
    KeepSelectedInView();
    LoadPreviewModel();
}

void CModelBrowserWindow::SelectByInitial(char letter)
{
    // Finds the first entry with this initial, so pressing the same letter again returns to the
    // same row. The comparison is case-sensitive and the callers pass capitals. Without a match
    // the selection and the preview are left alone.
    for (int32_t i = 0; i < GetCount(); ++i) {
        if (GetFile(i).empty() || GetFile(i)[0] != letter) continue;
        // The match goes to the top of the view even near the end of the list, where fewer than
        // kVisibleRows entries follow; Draw stops at the last entry.
        mTopRow = i;
        mSelectedRow = i;
        LoadPreviewModel();
        return;
    }
}

void CModelBrowserWindow::CheckLetterKeys()
{
    // Scan codes of A..Z in the keyboard's rows.
    static constexpr int kLetterScan[26] = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                                            49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};
    for (int i = 0; i < 26; ++i) {
        if (takeKey(kLetterScan[i])) SelectByInitial(static_cast<char>('A' + i));
    }
}

void CModelBrowserWindow::CheckLineKeys()
{
    // The window turns the simulation's input groups off, which also keeps
    // the key dispatcher from calling any binding: the window reads its four
    // keys itself, each press once.
    if (takeKey(keyCode('mnud', kScanDown))) SelectNext();
    if (takeKey(keyCode('mnuu', kScanUp))) SelectPrevious();
    if (takeKey(kScanPageDown)) PageDown();
    if (takeKey(kScanPageUp)) PageUp();
}

// ---------------------------------------------------------------- mouse

int CModelBrowserWindow::OnMouseDown(int32_t x, int32_t y, int32_t buttons, CEventHandler*& handler)
{
    const int result = CFloatingWindow::OnMouseDown(x, y, buttons, handler);
    // Presses outside the client zone belong to the base window.
    if (result != kZoneClient) return result;
    // The areas are kept in window coordinates while x and y are screen coordinates; the offset is
    // renewed because the window may have been moved since the last press.
    for (CEditorClickArea& area : mAreas) area.SetOffset(mX, mY);
    // The thumb shares its upper edge with the page-up area, and edges count as hits. Testing the
    // thumb before the page areas lets it win there.
    for (EArea pressed : {kUp, kDown, kThumb, kAdd, kCancel}) {
        if (!mAreas[pressed].IsHit(x, y)) continue;
        mPressed = &mAreas[pressed];
        break;
    }
    if (!mPressed) {
        for (EArea pressed : {kPageUp, kPageDown}) {
            if (!mAreas[pressed].IsHit(x, y)) continue;
            mPressed = &mAreas[pressed];
            break;
        }
    }
    if (mAreas[kList].IsHit(x, y)) {
        // With 11-pixel rows, a press 25 pixels below the list's top picks the second row after
        // the top row (25 / 11 = 2). A press below the last entry keeps the selection.
        const int32_t row = mTopRow + (y - mY - ListTop()) / mRowHeight;
        if (row < GetCount()) mSelectedRow = row;
        LoadPreviewModel();
    }
    return 1;
}

int CModelBrowserWindow::OnMouseDrag(int32_t x, int32_t y, int32_t buttons)
{
    if (!mPressed) return CFloatingWindow::OnMouseDrag(x, y, buttons);
    // A press acts at once; then the time left over is kept, so that a held
    // button acts once every 4096 units whatever the frame time.
    if (mRepeatCountdown > 0) {
        mRepeatCountdown -= gFrameTime;
        if (mRepeatCountdown > 0) return 1;
    }
    // With 1000 left and a frame time of 1500, the countdown falls to -500 and becomes 3596, so
    // the overshoot shortens the next wait. After a frame of 6000 the sum would be -904; the floor
    // of 1 drops the missed steps, so they are not made up later.
    mRepeatCountdown = std::max(mRepeatCountdown + kRepeatTime, 1);
    // mPressed points into mAreas, so the difference is the area's index.
    switch (static_cast<EArea>(mPressed - mAreas.data())) {
    case kDown: SelectNext(); break;
    case kUp: SelectPrevious(); break;
    case kPageDown: PageDown(); break;
    case kPageUp: PageUp(); break;
    case kThumb: {
        // The 32 pixels are the two arrow buttons. The pointer's place between them, p, is scaled
        // once to the thumb's offset and once to the top row: in a list 200 high with a span of
        // 40, travel is 168, and p = 84 gives offset 77 and row 20.
        const int32_t travel = ListHeight() - 32;
        const int32_t p = std::clamp(y - mY - ListTop() - 16, 0, std::max(travel, 0));
        if (travel > 0) {
            PlaceThumb((ListHeight() - 45) * p / travel);
            mTopRow = ScrollSpan() * p / travel;
            mSelectedRow = mTopRow;
        }
        LoadPreviewModel();
        break;
    }
    default:
        // The buttons take their presses from the window's component events.
        CFloatingWindow::OnMouseDrag(x, y, buttons);
        break;
    }
    return 1;
}

int CModelBrowserWindow::OnMouseUp(int32_t x, int32_t y, int32_t buttons)
{
    // The press is copied and cleared before the base class runs, so the window is ready for a new
    // press on each return path. The zero countdown makes the next press act at once.
    CEditorClickArea* pressed = mPressed;
    mPressed = nullptr;
    mRepeatCountdown = 0;
    const int zone = CFloatingWindow::OnMouseUp(x, y, buttons);
    if (!pressed) return zone;
    for (CEditorClickArea& area : mAreas) area.SetOffset(mX, mY);
    // A button acts when the mouse is also released over it; sliding off before the release
    // cancels the press.
    if (pressed == &mAreas[kCancel]) return pressed->IsHit(x, y) ? kCloseRequest : 1;
    if (pressed != &mAreas[kAdd]) return 1;
    if (!pressed->IsHit(x, y)) return 1;
    // An empty list has no selected file: nothing is placed.
    if (mSelectedRow >= 0 && mSelectedRow < GetCount() && theAppPtr) {
        std::string name;
        // When no name is given nothing is placed, but the window still asks to be closed.
        if (theAppPtr->AskObjectName(name)) {
            theAppPtr->PlaceStaticModel(GetFile(mSelectedRow), name);
            theAppPtr->RefreshSceneryDialog();
            theAppPtr->ActivateMainWindow();
        }
    }
    return kCloseRequest;
}

// ---------------------------------------------------------------- drawing

void CModelBrowserWindow::PlaceThumb(int32_t offset)
{
    // Divides the bar between the arrows into page-up, thumb and page-down areas. An offset of 20
    // puts the thumb from top + 36 to top + 51, page up above it from top + 16, and page down
    // below it from top + 52. Draw and the thumb drag both call this, so the hit areas follow the
    // thumb.
    const int32_t right = ListRight();
    const int32_t top = ListTop();
    mAreas[kThumb].SetRect(right - 13, top + offset + 16, right - 1, top + offset + 31);
    mAreas[kPageUp].SetRect(right - 13, top + 16, right - 1, top + offset + 16);
    mAreas[kPageDown].SetRect(right - 13, top + offset + 32, right - 1, ListBottom() - 15);
}

void CModelBrowserWindow::Draw()
{
    // Repeated at each drawing, so groups that were switched on after the window opened go off
    // again.
    if (gControlEventManager) gControlEventManager->DisableGroups(kSimulationGroups);
    CDrawSurface::setFont(nullptr);
    const int32_t w = width();
    const int32_t h = height();
    const int32_t left = 10;
    const int32_t top = ListTop();
    const int32_t right = ListRight();
    const int32_t bottom = ListBottom();

    // Four rectangles are filled around the preview instead of one over the whole window, which
    // leaves the picture area to DrawPreview.
    grey(128);
    fillRect(0, 0, kPreviewLeft, h);
    fillRect(kPreviewLeft, kPreviewBottom, w, h);
    fillRect(kPreviewLeft, 0, w, kPreviewTop);
    fillRect(kPreviewRight, 0, w, h);
    grey(160);
    fillRect(left, top, right, bottom);
    grey(192);
    if (mPressed == &mAreas[kUp]) fillRect(right - 14, top, right, top + 15);
    if (mPressed == &mAreas[kDown]) fillRect(right - 14, bottom - 15, right, bottom);

    grey(64);
    drawRect(left, top, right, bottom);
    drawRect(left, top, right - 14, bottom);
    drawRect(right - 14, top, right, top + 15);
    drawRect(right - 14, bottom - 15, right, bottom);
    // The arrows: a 4 x 4 stem and a head of five lines narrowing to a point.
    grey(0);
    const int32_t arrowX = right - 7;
    fillRect(arrowX - 1, top + 8, arrowX + 2, top + 11);
    for (int i = 0; i < 5; ++i) drawHLine(arrowX - 4 + i, top + 7 - i, arrowX + 4 - i);
    fillRect(arrowX - 1, bottom - 11, arrowX + 2, bottom - 8);
    for (int i = 0; i < 5; ++i) drawHLine(arrowX - 4 + i, bottom - 7 + i, arrowX + 4 - i);

    const int32_t track = ListHeight() - 45;
    // The product is taken in 64 bits so that a long list cannot overflow it. With a track of 155,
    // a span of 40 and top row 20, the offset is 155 * 21 / 40 = 81.
    const int32_t offset = static_cast<int32_t>(int64_t{track} * (mTopRow + 1) / ScrollSpan());
    PlaceThumb(offset);
    const CEditorClickArea& thumb = mAreas[kThumb];
    grey(96);
    fillRect(thumb.Left(), thumb.Top(), thumb.Right(), thumb.Bottom());
    grey(192);
    drawVLine(thumb.Left(), thumb.Top(), thumb.Bottom());
    drawHLine(thumb.Left(), thumb.Top(), thumb.Right());
    grey(64);
    drawVLine(thumb.Right(), thumb.Top(), thumb.Bottom());
    drawHLine(thumb.Left(), thumb.Bottom(), thumb.Right());

    grey(0);
    drawTextLeft("MODELS", 20, top - mRowHeight - 2);
    drawTextLeft("PREVIEW", 170, top - mRowHeight - 2);
    for (int32_t i = 0; i < kVisibleRows && mTopRow + i < GetCount(); ++i) {
        // The highlight is filled before the name is drawn, or it would cover the text.
        if (mTopRow + i == mSelectedRow) {
            grey(200);
            fillRect(11, 40 + i * mRowHeight, 140, 40 + (i + 1) * mRowHeight - 1);
        }
        grey(0);
        drawTextLeft(GetFile(mTopRow + i).c_str(), 15, 40 + i * mRowHeight);
    }
    // Keys are read after the list is drawn, so a new selection shows in the list at the next
    // drawing.
    CheckLetterKeys();
    CheckLineKeys();
}

void CModelBrowserWindow::DrawPreview()
{
    CDrawSurface::setColor(0, 0, 0);
    fillRect(kPreviewLeft, kPreviewTop, kPreviewRight, kPreviewBottom);
    // The turn advances even while nothing is shown.
    gPreviewAngle = WrapDegrees360(gPreviewAngle + kTurnDegreesPerSecond * gFrameTime / 65535.0);
    if (!mPreview) return;

    // The light settings are global, so they are saved here and put back at the end; otherwise
    // whatever is drawn next would be lit like the preview.
    const int32_t savedAmbient = getAmbientLight();
    const int32_t savedDiffuse = gDiffuseWeight;
    const int32_t savedSpecular = gSpecularWeight;
    push3DWindow(mX + kPreviewLeft, mY + kPreviewTop, kPreviewWidth, kPreviewHeight);
    // Depths left by earlier drawing could otherwise hide parts of the model.
    clearZBuffer();
    gViewPosition = SIntVector{0, 0, 0};
    gZoom = kPreviewZoom;
    setViewAngles(0, 0, 0);
    // Far enough that the model's radius spans half the window's height and
    // half its width, whichever needs the larger distance.
    const int32_t radius = mPreview->GetRadius();
    const int32_t distance = std::max(std::abs(screenScaleAtDistance(kPreviewHeight / 2, radius)),
                                      std::abs(screenScaleAtDistance(kPreviewWidth / 2, radius)));
    setLightingWeights(kUnitWeight, kUnitWeight);
    setAmbientLight(kHalfAmbient);
    setLightVector(0, kLightDown, kLightForward);
    // Degrees become the engine's angle units, a full turn being 65535 here: 90 degrees give
    // 16383.
    const auto heading = static_cast<int32_t>(gPreviewAngle / 360.0 * 65535.0);
    // The eye is at the origin looking straight ahead, so the model is moved out by the distance
    // and tilted instead of the view. The matrix is popped before the 3-D window, in the reverse
    // order of the pushes.
    pushMatrix(kPreviewPitch, 0, heading, 0, 0, distance);
    mPreview->Draw();
    popMatrix();
    pop3DWindow();
    setLightingWeights(savedDiffuse, savedSpecular);
    setAmbientLight(savedAmbient);
}

void openModelBrowser()
{
    // The tag search keeps it to one browser at a time: a second call while one is open does
    // nothing, and so does a call without a situation.
    if (!gSituation || gSituation->FindWindowByTag(STag(CModelBrowserWindow::kTag))) return;
    gSituation->AddWindow(new CModelBrowserWindow, true, true);
}
