/*
 * Runs one aircraft panel: reads its file into gauges, lights and a picture, scrolls and draws
 * them, and passes the mouse on to the gauges. Activate loads on demand, choosing a file by screen
 * height, reading it tag by tag and then loading the picture it names. Panel and screen points
 * differ by mScrollX and mScrollY, and the gauges hold a copy of that offset, so a change of
 * scroll has to be followed by UpdateDrawOffsets. The gauges belong to the panel, and captures and
 * hover pointers to them must end before they are freed.
 */
#include "cockpit/panels/cockpit.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>

#include "cockpit/gauges/gauge.h"
#include "cockpit/panel_report.h"
#include "cockpit/panels/cockpit_light.h"
#include "foundation/archives/keg_file_stream.h"
#include "foundation/archives/keg_manager.h"
#include "foundation/errors/vrk_exception.h"
#include "foundation/objects/instance.h"
#include "foundation/objects/type_registry.h"
#include "foundation/streams/tagged_stream.h"
#include "foundation/text/string_list.h"
#include "foundation/time/frame_time.h"
#include "render/draw2d/draw2d.h"
#include "render/files/art_files.h"
#include "render/images/color_tables.h"
#include "render/images/raw_art.h"
#include "render/video/frame_bridge.h"
#include "scenery/cameras/camera.h"
#include "scenery/cameras/camera_manager.h"
#include "scenery/objects/model_object.h"
#include "scenery/objects/world_globals.h"
#include "shell/controls/control_event_manager.h"
#include "shell/controls/control_manager.h"
#include "shell/controls/default_key_table.h"
#include "shell/devices/mouse_device.h"
#include "shell/startup/settings.h"
#include "shell/ui/container.h"
#include "sim/situation.h"
#include "sim/windows/main_window.h"

namespace {

constexpr const char* kPanelFolder = "data";
// Home positions and panel offsets are screen-sized numbers; a bigger one
// from a panel file is cut so that sums of them stay inside 32 bits.
constexpr int32_t kMaxPanelValue = 1 << 20;
// The highlight blinks every quarter second.
constexpr int32_t kHighlightBlink = 16384;
constexpr int32_t kHighlightMargin = 5;
constexpr double kHighlightSeconds = 5.0;

// A number that cannot be read into value stays 0, and 2000000 is cut to 1048576. Each call takes
// the next number of the stream, so callers must keep the file's order.
int32_t readPanelValue(CStream& stream)
{
    int32_t value = 0;
    stream.ReadInt(value);
    return std::clamp(value, -kMaxPanelValue, kMaxPanelValue);
}

// The name without its extension (the part from the last '.' after the
// last folder separator).
std::string baseName(const std::string& name)
{
    // "A4.PNL" gives "A4", while a dot in a folder name does not count: "art.v2\wing" comes back
    // whole.
    const size_t slash = name.find_last_of("\\/");
    const size_t dot = name.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return name;
    return name.substr(0, dot);
}

// 768 gives ".768" and 1024 gives ".1024"; a number of fewer than three digits is padded with
// spaces.
std::string heightExtension(int32_t height)
{
    char text[32];
    std::snprintf(text, sizeof text, ".%3d", static_cast<int>(height));
    return text;
}

// An installed gInstance is asked first and the type registry only without one. The caller owns
// the object and must expect null for a subtype without a creator.
CStreamableObject* createGaugeObject(STag subtype)
{
    if (gInstance) return gInstance->CreateInstance(STag('gage'), subtype);
    const CreationCallback create = getTypeCreator(STag('gage'), subtype);
    return create ? create() : nullptr;
}

// A missing or unreadable arrow stays empty. The drawing and the hit tests check isEmpty, so the
// panel goes on without it.
void loadArrow(CPackedBitmap& arrow, const char* name)
{
    if (!kegFileExists(kArtFolder, name)) return;
    try {
        arrow.loadPBM(name, true);
    } catch (const VRK_BasicException&) {
        arrow.free();
    }
}

} // namespace

// ---------------------------------------------------------------- life

CCockpit::CCockpit()
    : mKeyManager(std::make_unique<CControlManager>())
{
    mLightSwitch.SetSender(this);
    loadArrow(mLeftArrow, kLeftArrowFile);
    loadArrow(mRightArrow, kRightArrowFile);
    mKeyManager->SetOwner(this);
    mKeyManager->AddDevice('keyb');
    mKeyManager->SetDeviceFilter(1);
    // Keys stay off until Activate, which also adds the light key's binding.
    mKeyManager->SetActive(false);
    mScrollY = screenHeight() / 2;
}

CCockpit::~CCockpit()
{
    // Contents go first, while the panel is still whole, because ending a capture sends a mouse
    // release through the situation. The focus is handed back afterwards so that the control
    // manager does not keep a pointer to a deleted panel.
    FreeContents();
    if (gControlEventManager && gControlEventManager->GetFocusOwner() == this)
        gControlEventManager->SetFocusOwner(nullptr);
    mKeyManager->SetActive(false);
    mKeyManager->RemoveAllBindings();
    mKeyManager.reset();
    if (mOwner) RemoveReceiver(mOwner);
}

void CCockpit::Init(const char* fileName, STag id)
{
    mFileName = fileName ? fileName : "";
    mId = id;
}

void CCockpit::SetOwner(CEventHandler* owner)
{
    // Reaches the gauges and lights already loaded; those read later get mOwner in ReadTag.
    for (auto& gauge : mGauges) gauge->SetOwner(owner, this);
    for (auto& light : mLights) light->SetOwner(owner);
    // The owner receives the panel's messages (the light switch's); the
    // link goes both ways in the lists, so either may go first.
    if (mOwner) RemoveReceiver(mOwner);
    mOwner = owner;
    if (mOwner) AddReceiver(mOwner);
}

void CCockpit::EndOwnCapture()
{
    if (!gSituation) return;
    CEventHandler* capture = gSituation->GetCaptureObject();
    if (!capture) return;
    bool own = capture == static_cast<CEventHandler*>(this);
    // The capture may belong to the panel itself, from a drag of the divider, or to one of its
    // gauges.
    for (const auto& gauge : mGauges) own = own || capture == static_cast<CEventHandler*>(gauge.get());
    if (own) gSituation->OnMouseUp(0, 0, 0);
}

void CCockpit::FreeContents()
{
    // The situation would otherwise send the held polls and the release to
    // a deleted gauge.
    EndOwnCapture();
    // mHovered is a bare pointer into mGauges and must not outlive them.
    ForgetHover();
    mGauges.clear();
    mPicture.reset();
    mEdges.edges.clear();
    mLights.clear();
    // Makes the next Activate read the file again.
    mLoaded = 0;
}

// May be called on an active panel: the load is skipped and the key is bound only if no binding
// for it is found.
void CCockpit::Activate()
{
    if (!mActive) {
        if (!mLoaded) Load();
        mActive = 1;
    }
    // The key is bound only while the panel is active: a binding names a
    // key of the key sets loaded at the time, and panels of vehicles out of
    // view would keep theirs across a change of key sets.
    if (int32_t* cell = bindingCell(STag(kLightKeyCommand)); cell && !mKeyManager->FindBinding(cell))
        mKeyManager->AddBinding(cell, bindingHandler<&CCockpit::OnLightKey>, 0, 0);
    mKeyManager->SetActive(true);
    for (auto& gauge : mGauges) gauge->EnableControls(true);
    // No movement, but ScrollBy also pulls the present scroll inside its limits, renews the
    // gauges' offsets and asks for a redraw.
    ScrollBy(0, 0);
}

void CCockpit::Deactivate()
{
    // A release with no buttons ends a capture one of the gauges holds;
    // one another window or panel holds is left alone.
    EndOwnCapture();
    for (auto& gauge : mGauges) gauge->EnableControls(false);
    // A panel marked 'keep' stays loaded, so its next Activate does not read the file again.
    if (mActive && !mKeep) FreeContents();
    mActive = 0;
    mHighlightActive = 0;
    mKeyManager->SetActive(false);
    mKeyManager->RemoveAllBindings();
}

// Does nothing more when the panel was loaded for this screen height and force is false. A file
// that is not made for one height is just sent to its home position, unless forced. The hold set
// first keeps a pointer resting at the screen's edge from scrolling the panel until it has been
// moved inside.
int CCockpit::Reload(bool force)
{
    mEdgeScrollHold = 1;
    if (mLoadedHeight == screenHeight() && !force) return 1;
    if (!(mFileFlags & kNotHeightFile) || force) {
        const bool wasActive = mActive != 0;
        // Freed here because Deactivate leaves a 'keep' panel loaded, and Activate would then skip
        // the load for the new height.
        FreeContents();
        Deactivate();
        if (wasActive) Activate();
    }
    GoHome();
    return 1;
}

void CCockpit::Show() { mShown = 1; }

void CCockpit::Hide()
{
    mShown = 0;
    // Gives the outside view the full screen height back, across the main window's columns or,
    // without that window, the whole width.
    const CMainWindow* main = gSituation ? gSituation->GetMainWindow() : nullptr;
    const int32_t left = main ? main->GetX() : 0;
    const int32_t width = main ? main->width() : screenWidth();
    setViewport(left, 0, left + width, screenHeight());
}

// ---------------------------------------------------------------- the panel file

int CCockpit::ReadTag(STag tag, CStream& stream)
{
    switch (tag.getCode()) {
    case 'panl': {
        stream.ReadString(mArtName);
        const std::string name = mArtName.getText();
        // "NULL" or "null" stands for a panel without a picture. An unsafe name is reported and
        // ends the same way, so LoadPicture never sees it.
        if (name == "NULL" || name == "null") {
            mArtName.clear();
        } else if (!name.empty() && !isSafeDataFileName(name.c_str())) {
            reportPanelProblem("Unsafe panel picture name \"" + name + "\" in " + mFileName.getText());
            mArtName.clear();
        }
        return kTagHandled;
    }
    case 'isiz':
        mImageWidth = readPanelValue(stream);
        mImageHeight = readPanelValue(stream);
        return kTagHandled;
    case '3Dxy':
        mViewX = readPanelValue(stream);
        mViewY = readPanelValue(stream);
        return kTagHandled;
    case '3Dsz':
        mViewWidth = readPanelValue(stream);
        mViewHeight = readPanelValue(stream);
        return kTagHandled;
    case 'home': {
        SHomeEntry entry;
        entry.screenHeight = readPanelValue(stream);
        entry.scrollX = readPanelValue(stream);
        entry.scrollY = readPanelValue(stream);
        // Entries beyond the table are still read, which keeps the stream in step, and then
        // dropped.
        if (mHomeCount < kMaxHomeEntries) mHomes[mHomeCount++] = entry;
        return kTagHandled;
    }
    // 'scrl', 'keep' and 'clao' carry no value; their presence is the setting.
    case 'scrl': mDivider = 1; return kTagHandled;
    case 'keep': mKeep = 1; return kTagHandled;
    case 'dlid': stream.ReadTagValue(mDefaultLight); return kTagHandled;
    case 'clao': mLightFlags |= kLightsOn | kLightsAlwaysOn; return kTagHandled;
    case 'lite': {
        auto light = std::make_unique<CCockpitLight>(mOwner);
        light->ReadObject(stream, true);
        mLights.push_back(std::move(light));
        return kTagHandled;
    }
    case 'mlsw': {
        EventMessageReader reader(&mLightSwitch);
        reader.ReadObject(stream, true);
        return kTagHandled;
    }
    case 'gage': {
        // The subtype stands before the gauge's own data, as it decides which class reads that
        // data.
        STag subtype;
        stream.ReadTagValue(subtype);
        std::unique_ptr<CStreamableObject> object(createGaugeObject(subtype));
        // The cast turns down both a null and an object that is no gauge; the latter is still
        // owned by object and deleted with it.
        auto* made = dynamic_cast<CGauge*>(object.get());
        if (!made) {
            // One gauge this program does not know must not lose the
            // gauges after it: told once, its object passed over.
            ReportOnce(mReadingFile + ": Invalid gauge identifier. '" + subtype.getText() + "'");
            stream.SkipObject();
            return kTagHandled;
        }
        object.release();
        // A gauge that throws while reading (an obsolete tag) goes with it.
        std::unique_ptr<CGauge> gauge(made);
        gauge->SetOwner(mOwner, this);
        gauge->ReadObject(stream, true);
        gauge->SetDrawOffset(-mScrollX, mScrollY);
        // The file's order is kept and has a meaning: gauges are drawn in it within a layer, and a
        // click goes to the first one in it that accepts clicks at that point.
        mGauges.push_back(std::move(gauge));
        return kTagHandled;
    }
    default: return CStreamableObject::ReadTag(tag, stream);
    }
}

void CCockpit::WriteTags(CStream&) { }

int CCockpit::EndRead()
{
    ForgetHover();
    // The panel starts with the whole screen: the divider lies on row 0 when the panel is below it
    // and on the last row when it is above. A view that begins above the panel's top, with a
    // negative mViewY, puts the panel below.
    if (mDivider) {
        mDividerSide = mViewY < 0 ? kBelowDivider : kAboveDivider;
        mDividerY = mDividerSide == kBelowDivider ? 0 : screenHeight() - 1;
    }
    GoHome();
    return CStreamableObject::EndRead();
}

// For "A4.PNL" on a screen of 768 rows this tries "A4.768", then "A4.IFR" if useIFRPanels is set,
// then "A4.VFR" and "A4.PNL". Cutting the old extension first matters because Load stores the
// chosen name back in mFileName. The result is empty when none exists.
std::string CCockpit::ChoosePanelFile(int32_t screenHeight, bool& heightFile) const
{
    const std::string base = baseName(mFileName.getText());
    heightFile = false;
    if (base.empty()) return {};
    const std::string sized = base + heightExtension(screenHeight);
    if (kegFileExists(kPanelFolder, sized.c_str())) {
        heightFile = true;
        return sized;
    }
    std::vector<const char*> extensions;
    if (useIFRPanels) extensions.push_back(".IFR");
    extensions.push_back(".VFR");
    extensions.push_back(".PNL");
    for (const char* extension : extensions) {
        const std::string name = base + extension;
        if (kegFileExists(kPanelFolder, name.c_str())) return name;
    }
    return {};
}

// False means that the file could not be opened. A file that breaks off while being read still
// gives true, and the panel shows what was read.
bool CCockpit::ReadPanelFile(const char* name)
{
    CKegFileStream stream(kPanelFolder, name, "rb", STag('none'), false, kTextStream);
    if (!stream.IsOpen()) return false;
    // A panel read again (after a deactivation or for another screen
    // height) takes the home positions of the file it reads now.
    mHomeCount = 0;
    mReadingFile = name;
    try {
        ReadObject(stream, true);
    } catch (const VRK_BasicException& error) {
        // The gauges read so far stay; the rest of the file is lost. Told
        // once: a panel that stays loaded is not read again every frame.
        ReportOnce(std::string(name) + ": " + error.getMessage());
        // The exception cut the reading short, so the divider and the home position are set up
        // here for the part that was read.
        EndRead();
    }
    return true;
}

// Lines are compared whole and the list stays with the panel across reloads, so the same fault is
// told once for each CCockpit.
void CCockpit::ReportOnce(const std::string& line)
{
    if (std::find(mReported.begin(), mReported.end(), line) != mReported.end()) return;
    mReported.push_back(line);
    reportPanelProblem(line);
}

void CCockpit::LoadPicture()
{
    if (mArtName.getLength() == 0 || mPicture) return;
    // Loaded into a local first: if the load throws, mPicture stays null and the panel runs
    // without a picture.
    auto picture = std::make_unique<CPackedBitmap>();
    try {
        picture->loadPBM(mArtName.getText(), true);
    } catch (const VRK_BasicException& error) {
        ReportOnce(std::string("Panel picture \"") + mArtName.getText() + "\": " + error.getMessage());
        return;
    }
    // The real size replaces the one from 'isiz', and ScrollBy takes its limits from it.
    mImageWidth = picture->width();
    mImageHeight = picture->height();
    mPicture = std::move(picture);
    // "A4.PCX" would look for "A4.AAI". The edge list is optional, and one that fails to load is
    // emptied.
    const std::string edges = baseName(mArtName.getText()) + ".AAI";
    if (kegFileExists(kArtFolder, edges.c_str())) {
        try {
            loadEdgeList(edges.c_str(), mEdges);
        } catch (const VRK_BasicException&) {
            mEdges.edges.clear();
        }
    }
}

void CCockpit::Load()
{
    // Listing the files of an aircraft leaves the last file it read in the
    // panel.
    FreeContents();
    const int32_t height = screenHeight();
    bool heightFile = false;
    const std::string name = ChoosePanelFile(height, heightFile);
    if (!name.empty()) mFileName = name.c_str();
    if (!name.empty() && ReadPanelFile(name.c_str())) {
        mFileFlags = heightFile ? (mFileFlags & ~kNotHeightFile) : (mFileFlags | kNotHeightFile);
        mLoadedHeight = height;
        // Comes after the read, since the picture's name is a tag of the panel file.
        LoadPicture();
    }
    // Set even when no file was found or opened, so that the search is not repeated until
    // FreeContents clears the mark.
    mLoaded = 1;
    UpdateGauges();
}

// ---------------------------------------------------------------- scrolling

void CCockpit::RequestRedraw(int32_t frames) { mRedrawFrames = std::max(mRedrawFrames, frames); }

void CCockpit::UpdateDrawOffsets()
{
    // On the screen a panel point lies at x - mScrollX and y + mScrollY: a larger mScrollX moves
    // the panel left, a larger mScrollY moves it down.
    for (auto& gauge : mGauges) gauge->SetDrawOffset(-mScrollX, mScrollY);
}

// An entry for the present screen height wins; otherwise the first one in the file serves for
// other heights. Null means that the file gave none.
const CCockpit::SHomeEntry* CCockpit::GetHomeEntry() const
{
    if (mHomeCount == 0) return nullptr;
    const int32_t height = screenHeight();
    for (int i = 0; i < mHomeCount; ++i)
        if (mHomes[i].screenHeight == height) return &mHomes[i];
    return &mHomes[0];
}

void CCockpit::GoHome()
{
    const SHomeEntry* home = GetHomeEntry();
    mScrollX = home ? home->scrollX : 0;
    mScrollY = home ? home->scrollY : 0;
    UpdateDrawOffsets();
}

void CCockpit::SetScroll(int32_t x, int32_t y)
{
    // Screen points plus the scroll must stay inside 32 bits.
    x = std::clamp(x, -kMaxPanelValue, kMaxPanelValue);
    y = std::clamp(y, -kMaxPanelValue, kMaxPanelValue);
    if (x == mScrollX && y == mScrollY) return;
    mScrollX = x;
    mScrollY = y;
    UpdateDrawOffsets();
}

void CCockpit::GetScroll(int32_t& x, int32_t& y)
{
    x = mScrollX;
    y = mScrollY;
}

// Gathers movement until UpdateScroll hands it to ScrollBy; a panel without the divider has it
// thrown away there.
void CCockpit::AddPendingScroll(int32_t dx, int32_t dy)
{
    mPendingX = std::clamp(mPendingX + dx, -kMaxPanelValue, kMaxPanelValue);
    mPendingY = std::clamp(mPendingY + dy, -kMaxPanelValue, kMaxPanelValue);
}

// -1 is the left end and 1 the right: a picture of 1600 columns on a screen of 800 has a range of
// 800, so a scroll of 200 gives 0.25 x 2 - 1 = -0.5. A picture just as wide as the screen gives
// -1, and no picture gives 0.
double CCockpit::GetPanFraction()
{
    if (!mPicture) return 0.0;
    const int32_t range = mPicture->width() - screenWidth();
    if (range == 0) return -1.0;
    const double fraction = std::abs(static_cast<double>(mScrollX)) / range * 2.0 - 1.0;
    return std::clamp(fraction, -1.0, 1.0);
}

void CCockpit::ScrollBy(int32_t dx, int32_t dy)
{
    const int32_t screenW = screenWidth();
    const int32_t screenH = screenHeight();
    // A negative size from a panel file would turn the limits round.
    const int32_t viewW = std::max(mViewWidth, 0);
    const int32_t viewH = std::max(mViewHeight, 0);
    const int32_t imageW = std::max(mImageWidth, 0);
    const int32_t imageH = std::max(mImageHeight, 0);

    // The widest of view and picture sets the range: with a view of 800 columns from 0, a picture
    // of 1024 and a screen of 800, x runs from 0 to 224. When nothing is wider than the screen,
    // both limits are minX.
    const int32_t minX = std::min(mViewX, 0);
    const int32_t maxX = std::max(minX + std::max(mViewX + viewW, imageW) - screenW, minX);

    int32_t lowest = 0;
    int32_t highest = 0;
    if (mViewY > 0) {
        if (mViewY + viewH < imageH) {
            lowest = 0;
            highest = screenH + viewH - mViewY;
        } else {
            // The picture's bottom may rise to the screen's bottom, and its top may not sink below
            // the screen's top: 900 rows on a screen of 600 allow -300 ... 0.
            lowest = screenH - imageH;
            highest = 0;
        }
    } else {
        lowest = screenH - imageH;
        highest = mScrollY + viewH + mViewY;
        if (mScrollY + imageH >= highest) highest = std::abs(mViewY);
    }

    // Added in 64 bits, so that a large step cannot overflow before it is limited.
    const int64_t x = static_cast<int64_t>(mScrollX) + dx;
    mScrollX = static_cast<int32_t>(std::clamp<int64_t>(x, minX, maxX));
    int64_t y = static_cast<int64_t>(mScrollY) + dy;
    // Two steps and not std::clamp, which requires the lower limit to be no greater than the upper
    // one. A picture of 400 rows on a screen of 600 can give lowest 200 and highest 0; the upper
    // limit is applied last and wins, so y becomes 0.
    y = std::max<int64_t>(y, lowest);
    y = std::min<int64_t>(y, highest);
    mScrollY = static_cast<int32_t>(y);
    UpdateDrawOffsets();
    RequestRedraw(kRedrawFrames);
}

namespace {

// The view is the owner's, through its cockpit camera.
bool ownerViewsCockpit(CEventHandler* owner)
{
    auto* object = dynamic_cast<CModelObject*>(owner);
    // The owner must be the object being viewed as well; a cockpit camera of another vehicle does
    // not count.
    if (!object || gCameraObject != object) return false;
    CCameraManager* cameras = object->GetCameraManager();
    CCamera* camera = cameras ? cameras->GetCurrentCamera() : nullptr;
    return camera && camera->GetTag().getCode() == 'cock';
}

} // namespace

void CCockpit::UpdateScroll()
{
    // Without the divider the panel does not move: requests gathered since the last call, a
    // highlight's included, are dropped.
    if (!mDivider) {
        mPendingX = 0;
        mPendingY = 0;
    } else {
        int32_t x = 0, y = 0;
        if (gMouseInputDevice) gMouseInputDevice->GetPosition(&x, &y);
        const int32_t screenW = screenWidth();
        const int32_t screenH = screenHeight();
        if (mouseScrollingEnabled) {
            // The pointer is shown and no other object is holding the mouse, so dragging something
            // else to the edge does not scroll the panel.
            const bool pointerFree = gSituation && gSituation->IsCursorShown()
                && !(gSituation->IsMouseBusy() && !gSituation->IsMouseTarget(this));
            if (!IsOverDividerArrow(x, y) && !mHighlightActive && pointerFree && ownerViewsCockpit(mOwner)
                && mPendingX == 0 && mPendingY == 0 && mShown) {
                // Turns the frame time into seconds, so the speed does not depend on the frame
                // rate: 2048 units are 1/32 s, and a speed of 640 would move 20 pixels.
                const double seconds = gFrameTime / 65536.0;
                if (x <= 0) mPendingX = static_cast<int32_t>(-kEdgeScrollX * seconds);
                if (x >= screenW - 1) mPendingX = static_cast<int32_t>(kEdgeScrollX * seconds);
                // The top edge adds to mScrollY, which moves the panel down and brings its upper
                // part into view.
                if (y <= 0) mPendingY = static_cast<int32_t>(kEdgeScrollY * seconds);
                if (y >= screenH - 1) mPendingY = static_cast<int32_t>(-kEdgeScrollY * seconds);
            }
            // The hold set by Reload ends once the pointer is off the screen's border.
            if (x > 0 && x < screenW - 1 && y > 0 && y < screenH - 1) mEdgeScrollHold = 0;
        } else {
            mEdgeScrollHold = 0;
        }
        // A running highlight gets past the hold, so that its gauge can be brought into view.
        if ((mPendingX != 0 || mPendingY != 0) && (!mEdgeScrollHold || mHighlightActive))
            ScrollBy(mPendingX, mPendingY);
        mPendingX = 0;
        mPendingY = 0;
        SetViewport();
    }
    UpdateLights(false);
    if (gSituation && gSituation->IsCursorShown()) RequestRedraw(kPointerRedrawFrames);
}

void CCockpit::SetViewport()
{
    interiorCamZoom = kDefaultInteriorZoom;
    CMainWindow* main = gSituation ? gSituation->GetMainWindow() : nullptr;
    // Without stretching the main window sets its own viewport and the panel's view rectangle is
    // not used.
    if (!autoStretchMainWindow) {
        if (main) main->ApplyViewport(false);
        return;
    }
    if (!mPicture || !mShown) return;
    const int32_t screenH = screenHeight();
    // The view's rows are panel rows, so they move down with mScrollY like the picture; the sum is
    // made in 64 bits and then cut to the screen.
    const int64_t viewTop = static_cast<int64_t>(mViewY) + mScrollY;
    int32_t top = static_cast<int32_t>(std::clamp<int64_t>(viewTop, 0, screenH));
    int32_t bottom = static_cast<int32_t>(std::clamp<int64_t>(viewTop + std::max(mViewHeight, 0), 0, screenH));
    if (mDivider) {
        // The view takes the side of the divider that the panel does not.
        if (mDividerSide == kBelowDivider) bottom = std::min(bottom, mDividerY);
        else top = std::max(top, mDividerY);
    }
    // Keeps at least kMinViewRows rows: the view grows downward, or takes the last rows of the
    // screen where that would pass the bottom.
    if (bottom - top < kMinViewRows) {
        if (top + kMinViewRows <= screenH) {
            bottom = top + kMinViewRows;
        } else {
            top = screenH - kMinViewRows;
            bottom = screenH;
        }
    }
    const int32_t left = main ? main->GetX() : 0;
    const int32_t width = main ? main->width() : screenWidth();
    setViewport(left, top, left + width, bottom);
}

// ---------------------------------------------------------------- drawing

void CCockpit::GetPanelRows(int32_t& top, int32_t& bottom) const
{
    // Both rows belong to the area, which is why the full screen ends at height - 1.
    top = 0;
    bottom = screenHeight() - 1;
    if (!mDivider) return;
    if (mDividerSide == kBelowDivider) top = mDividerY;
    else bottom = mDividerY;
}

void CCockpit::DrawPanelPicture()
{
    if (!mPicture) return;
    const int32_t screenW = screenWidth();
    int32_t areaTop = 0, areaBottom = 0;
    GetPanelRows(areaTop, areaBottom);
    // A positive scroll starts the picture further in on one axis and cuts it on the other. With
    // scroll (100, -50), a screen of 800 x 600 and a picture of 1024 x 900, columns 100 ... 899
    // and rows 50 ... 649 are drawn at the screen's corner.
    const int32_t screenTop = std::max(mScrollY, 0);
    const int32_t pictureTop = std::max(-mScrollY, 0);
    const int32_t left = std::max(mScrollX, 0);
    const int32_t screenLeft = std::max(-mScrollX, 0);
    const int32_t right = std::min(mPicture->width() - 1, left + screenW - screenLeft - 1);
    const int32_t bottom = std::min(mPicture->height() - 1, pictureTop + areaBottom - screenTop);
    // The picture has been scrolled off the area altogether.
    if (right < left || bottom < pictureTop) return;
    // The picture is drawn at the panel's brightness whatever a gauge of
    // layer 0 left it at.
    mPicture->setBrightness(mBrightness);
    // drawRegion draws strictly inside the clip window; the panel's area
    // reaches the screen's edges, so the window lies one pixel round it.
    const SClipWindow saved = currentClipWindow();
    setClipWindow(SClipWindow{ -1, areaTop - 1, screenW, areaBottom + 1 });
    mPicture->drawRegion(screenLeft, screenTop, left, pictureTop, right, bottom);
    setClipWindow(saved);
    if (!mEdges.edges.empty())
        drawEdgeList(*mPicture, -mScrollX, mScrollY, mEdges.edges.data(), mEdges.count());
}

void CCockpit::DrawDivider()
{
    if (!mDivider || !gSituation || !gSituation->IsCursorShown()) return;
    const int32_t screenW = screenWidth();
    // The arrows are centred on the divider and reach over to the view's side, which the viewport
    // set by Draw would cut off.
    setViewport(0, 0, screenW - 1, screenHeight() - 1);
    if (!mLeftArrow.isEmpty()) mLeftArrow.drawRows(0, mDividerY - mLeftArrow.height() / 2);
    if (!mRightArrow.isEmpty())
        mRightArrow.drawRows(screenW - mRightArrow.width(), mDividerY - mRightArrow.height() / 2);
    // The line between the arrows shows only while the panel holds the mouse.
    if (gSituation->IsMouseTarget(this)) {
        gColor = 0;
        drawClippedLine(mLeftArrow.width(), mDividerY, screenW - mRightArrow.width() - 1, mDividerY);
    }
}

void CCockpit::DrawHelp()
{
    const bool helpAllowed = gSituation && gSituation->IsCursorShown();
    if (!helpAllowed) {
        mHoverTime = 0;
        return;
    }
    // Help waits until the pointer has stayed on one gauge for kHelpDelay; NoteHover starts at
    // that value for a press on a new gauge, so help then comes at once.
    if (!mHovered || mHoverTime < kHelpDelay) return;
    int32_t x = 0, y = 0;
    gSituation->GetMousePosition(x, y);
    mHovered->ShowHelp(x + mScrollX, y - mScrollY);
}

void CCockpit::Draw(int32_t pass)
{
    if (pass != 0 && mShown) {
        // The 3-D pass leaves the clip window on the outside view; the panel
        // draws over the whole screen, or its side of the divider, and puts
        // the view's back before it sets its own.
        const SViewportState view = saveViewport();
        int32_t top = 0, bottom = 0;
        GetPanelRows(top, bottom);
        setViewport(0, top, screenWidth() - 1, bottom);
        // Layer 0 of the gauges goes under the picture and layer 1 over it, so changing this order
        // would hide needles or uncover what the picture should frame.
        for (auto& gauge : mGauges)
            if (gauge->IsVisible()) gauge->Draw(0);
        DrawPanelPicture();
        if (mRedrawFrames > 0) --mRedrawFrames;
        const bool lit = (mLightFlags & kLightsOn) != 0;
        if (lit && mPicture) mPicture->setBrightness(mBrightness);
        for (auto& gauge : mGauges)
            if (gauge->IsVisible()) gauge->Draw(1);
        if (lit && mPicture) mPicture->setBrightness(mBrightness);
        // Drawn last to lie above the gauges, with the help text on top of the divider and the
        // highlight.
        DrawDivider();
        DrawHighlight();
        DrawHelp();
        restoreViewport(view);
    }
    SetViewport();
}

void CCockpit::DrawModelPass() { }

// ---------------------------------------------------------------- gauges

void CCockpit::ResetGauges() { }

// The first match in the file's order. The panel keeps ownership, so the pointer is good only
// until FreeContents.
CGauge* CCockpit::FindGauge(STag unitId)
{
    for (auto& gauge : mGauges)
        if (gauge->GetUnitId() == unitId) return gauge.get();
    return nullptr;
}

void CCockpit::ReleaseAllFocus(CEventHandler* next)
{
    // The gauges give up the focus before the next owner gets it, so that a release cannot follow
    // the handover.
    for (auto& gauge : mGauges) gauge->ReleaseFocus();
    if (next && gControlEventManager) gControlEventManager->SetFocusOwner(next);
}

// ---------------------------------------------------------------- mouse

void CCockpit::ToPanel(int32_t x, int32_t y, int32_t& px, int32_t& py) const
{
    // Any point may come in; far off ones stay far off without overflowing.
    constexpr int64_t kFar = int64_t{1} << 30;
    // The inverse of the gauges' draw offset: with scroll (100, 50) the screen point (200, 250) is
    // the panel point (300, 200).
    px = static_cast<int32_t>(std::clamp<int64_t>(static_cast<int64_t>(x) + mScrollX, -kFar, kFar));
    py = static_cast<int32_t>(std::clamp<int64_t>(static_cast<int64_t>(y) - mScrollY, -kFar, kFar));
}

void CCockpit::ForgetHover()
{
    mHovered = nullptr;
    mHoverTime = 0;
}

void CCockpit::NoteHover(CGauge* gauge, bool pressed)
{
    if (gauge == mHovered) {
        // The cap leaves 65536 units, one second, below the int limit, so adding a frame of up to
        // that length cannot overflow.
        mHoverTime = std::min(mHoverTime + gFrameTime, INT32_MAX - 0x10000);
        return;
    }
    mHovered = gauge;
    mHoverTime = pressed ? kHelpDelay : 0;
}

bool CCockpit::IsOverDividerArrow(int32_t x, int32_t y) const
{
    if (!mDivider) return false;
    const int32_t screenW = screenWidth();
    // Half the arrow's height counts on either side of the divider: an arrow of 20 rows with the
    // divider at 300 is hit on rows 290 ... 310.
    const int64_t rows = std::abs(static_cast<int64_t>(y) - mDividerY);
    if (!mLeftArrow.isEmpty() && x >= 0 && x <= mLeftArrow.width() && rows <= mLeftArrow.height() / 2) return true;
    return !mRightArrow.isEmpty() && x >= screenW - mRightArrow.width() && x <= screenW
        && rows <= mRightArrow.height() / 2;
}

int CCockpit::OnMouseDown(int32_t x, int32_t y, int32_t buttons, CEventHandler*& capture)
{
    if (!mShown) return 0;
    // The arrows are tested before the gauges, since they are drawn above them. Capturing for the
    // panel is what turns the following moves into drags of the divider.
    if (IsOverDividerArrow(x, y)) {
        capture = this;
        return 1;
    }
    int32_t px = 0, py = 0;
    ToPanel(x, y, px, py);
    for (auto& owned : mGauges) {
        CGauge* gauge = owned.get();
        // A gauge that takes no clicks lets the press through to one later in the list.
        if (!gauge->IsInside(px, py) || !gauge->AcceptsClicks()) continue;
        NoteHover(gauge, true);
        const int answer = gauge->OnMouseDown(px, py, buttons, capture);
        // A gauge that answers 1 without naming a capture gets it itself. Whatever the answer, no
        // further gauge is asked.
        if (answer == 1 && !capture) capture = gauge;
        return answer;
    }
    return 0;
}

int CCockpit::OnMouseDrag(int32_t, int32_t y, int32_t)
{
    if (!mDivider) return 0;
    // The inner max keeps the upper limit from falling below 0, as std::clamp needs ordered
    // limits.
    mDividerY = std::clamp(y, 0, std::max(screenHeight() - 1, 0));
    return 1;
}

int CCockpit::OnMouseMove(int32_t x, int32_t y)
{
    const bool onScreen = x >= 0 && y >= 0 && x < screenWidth() && y < screenHeight();
    if (mShown && onScreen) {
        if (IsOverDividerArrow(x, y)) {
            if (gSituation) gSituation->SetDefaultCursor();
            return 1;
        }
        int32_t px = 0, py = 0;
        ToPanel(x, y, px, py);
        // A gauge that takes clicks wins over one that merely lies under the pointer, whatever
        // their order; the first hit of any kind is the fallback.
        CGauge* taken = nullptr;
        CGauge* firstHit = nullptr;
        for (auto& owned : mGauges) {
            CGauge* gauge = owned.get();
            if (!gauge->IsInside(px, py)) continue;
            if (!firstHit) firstHit = gauge;
            if (gauge->AcceptsClicks()) {
                taken = gauge;
                break;
            }
        }
        if (!taken) taken = firstHit;
        if (taken) {
            // An answer of 0 means that the gauge chose no cursor.
            if (!taken->MouseOver(px, py) && gSituation) gSituation->SetDefaultCursor();
            NoteHover(taken, false);
            return 1;
        }
    }
    // No gauge is under the pointer, so the help timer starts afresh. Bare panel still answers 1,
    // which tells the caller that the move was taken.
    ForgetHover();
    if (IsPointOnPanel(x, y)) {
        if (gSituation) gSituation->SetDefaultCursor();
        return 1;
    }
    return 0;
}

int CCockpit::OnMouseUp(int32_t x, int32_t y, int32_t buttons)
{
    int32_t px = 0, py = 0;
    ToPanel(x, y, px, py);
    // Unlike a press, the release goes to each gauge whose rectangle holds the point, borders
    // included, not just to the first.
    for (auto& gauge : mGauges) {
        int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
        gauge->GetRect(x1, y1, x2, y2);
        if (px >= x1 && px <= x2 && py >= y1 && py <= y2) gauge->MouseReleased(px, py, buttons);
    }
    return 0;
}

bool CCockpit::IsPointOnPanel(int32_t x, int32_t y)
{
    if (!mShown) return false;
    if (IsOverDividerArrow(x, y)) return true;
    int32_t px = 0, py = 0;
    ToPanel(x, y, px, py);
    if (mPicture) {
        // Only where Draw puts the picture: on the screen, in the panel's rows.
        int32_t top = 0, bottom = 0;
        GetPanelRows(top, bottom);
        if (y < std::max(mScrollY, top) || y > bottom || x < 0 || x >= screenWidth()) return false;
        // A negative pixel counts as no panel, so the point is left to whatever lies behind.
        return mPicture->pixelAt(px, py) >= 0;
    }
    // Without a picture the panel consists of its gauges alone.
    for (auto& gauge : mGauges)
        if (gauge->IsInside(px, py)) return true;
    return false;
}

// ---------------------------------------------------------------- highlight

void CCockpit::HighlightGauge(STag unitId)
{
    CGauge* gauge = FindGauge(unitId);
    if (!gauge) return;
    int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    gauge->GetRect(x1, y1, x2, y2);
    const int32_t screenW = screenWidth();
    const int32_t screenH = screenHeight();
    // The gauge's left edge towards the middle of the screen.
    const int32_t dx = (x1 + x2) / 2 - (x2 - x1) / 2 - screenW / 2 - mScrollX;
    const int32_t c = (y1 + y2) / 2 - (y2 - y1) / 2 - screenH / 2;
    const int32_t dy = mImageHeight < mViewHeight + mViewY ? mScrollY + c : mScrollY - c;
    // The move waits for the next UpdateScroll. As an example for x, a gauge from 500 to 600 on a
    // screen of 800 gives 550 - 50 - 400 = 100 from scroll 0, and its left edge then lies at 400.
    AddPendingScroll(dx, dy);
    // The frame is given in panel points and DrawHighlight applies the scroll, so the mark stays
    // with its gauge while the panel moves.
    StartHighlight(x1 - kHighlightMargin, y1 - kHighlightMargin, x2 + kHighlightMargin, y2 + kHighlightMargin,
        kHighlightSeconds);
}

void CCockpit::StartHighlight(int32_t x1, int32_t y1, int32_t x2, int32_t y2, double seconds)
{
    // Seconds become 1/65536 s, so 5 gives 327680; the limits keep the conversion to int32_t in
    // range, and a negative time counts as 0.
    const double time = std::clamp(seconds * 65536.0, 0.0, static_cast<double>(INT32_MAX));
    mHighlightTime = static_cast<int32_t>(time);
    mHighlightBlink = kHighlightBlink;
    mHighlightActive = 1;
    mHighlightVisible = 1;
    mHighlightRect[0] = x1;
    mHighlightRect[1] = y1;
    mHighlightRect[2] = x2;
    mHighlightRect[3] = y2;
}

void CCockpit::DrawHighlight()
{
    if (!mHighlightActive) return;
    // Both clocks run only when the highlight is drawn, so they stand still while the panel is
    // hidden.
    mHighlightTime -= gFrameTime;
    mHighlightBlink -= gFrameTime;
    if (mHighlightTime < 0) {
        mHighlightActive = 0;
        return;
    }
    if (mHighlightBlink < 0) {
        // Starts a full period again, so a long frame flips the mark once and not several times.
        mHighlightBlink = kHighlightBlink;
        mHighlightVisible = !mHighlightVisible;
    }
    if (!mHighlightVisible || !gSituation) return;
    const int32_t left = mHighlightRect[0] - mScrollX;
    const int32_t top = mHighlightRect[1] + mScrollY;
    const int32_t right = mHighlightRect[2] - mScrollX;
    const int32_t bottom = mHighlightRect[3] + mScrollY;
    const CPackedBitmap& first = gSituation->GetWindowArrow(kArrowUpperLeft);
    // The size of the upper left arrow stands for all four when the fit is tested.
    const int32_t w = first.width();
    const int32_t h = first.height();
    // The arrow stands outside the frame at its upper left corner and changes sides where the
    // screen leaves no room: with left at 10 and an arrow of 32 columns, 10 - 32 is negative and
    // the right side is used.
    const bool fitsLeft = left - w >= 0;
    const bool fitsAbove = top - h >= 0;
    if (fitsLeft) {
        if (fitsAbove) gSituation->GetWindowArrow(kArrowUpperLeft).drawRows(left - w, top - h);
        else gSituation->GetWindowArrow(kArrowLowerLeft).drawRows(left - w, bottom);
    } else if (fitsAbove) {
        gSituation->GetWindowArrow(kArrowUpperRight).drawRows(right, top - h);
    } else {
        gSituation->GetWindowArrow(kArrowLowerRight).drawRows(right, bottom);
    }
}

// ---------------------------------------------------------------- files

void CCockpit::CollectPanelFiles(StringList& files)
{
    static const char* const kExtensions[] = { ".480", ".600", ".624", ".768", ".PNL", ".VFR", ".IFR" };
    const std::string base = baseName(mFileName.getText());
    if (base.empty()) return;
    // Each variant that exists is listed and then read for its own art, since two heights may name
    // different pictures and gauges.
    for (const char* extension : kExtensions) {
        const std::string name = base + extension;
        if (!kegFileExists(kPanelFolder, name.c_str())) continue;
        const std::string path = std::string(kPanelFolder) + "\\" + name;
        files.add(new VRKStr(path.c_str()));
        CollectArtFiles(path.c_str(), files);
    }
}

void CCockpit::CollectArtFiles(const char* path, StringList& files)
{
    // The old gauges go first, or their art would be listed with this file's. mLoaded stays 0
    // afterwards, so an Activate that follows loads the panel properly.
    FreeContents();
    mArtName.clear();
    std::string name = path ? path : "";
    // Split at the first separator: "data\A4.PNL" gives folder "data" and name "A4.PNL". A path
    // without one is looked for in kPanelFolder.
    const size_t slash = name.find_first_of("\\/");
    std::string folder = kPanelFolder;
    if (slash != std::string::npos) {
        folder = name.substr(0, slash);
        name = name.substr(slash + 1);
    }
    CKegFileStream stream(folder.c_str(), name.c_str(), "rb", STag('none'), false, kTextStream);
    mHomeCount = 0;
    if (stream.IsOpen()) {
        try {
            ReadObject(stream, true);
        } catch (const VRK_BasicException& error) {
            reportPanelProblem(name + ": " + error.getMessage());
        }
    }
    // Reached after a failed read as well, so the gauges read before the error still add their
    // files.
    for (auto& gauge : mGauges) gauge->CollectArtFiles(files);
    if (mArtName.getLength() > 0) addArtFiles(mArtName.getText(), files);
}

void CCockpit::CollectSecondaryFiles(StringList& files)
{
    for (auto& gauge : mGauges) gauge->CollectSecondaryFiles(files);
}

void CCockpit::CollectSharedFiles(StringList& files)
{
    for (auto& gauge : mGauges) gauge->CollectSharedFiles(files);
    // The divider's arrows are the same for each panel and are listed whether or not this one has
    // a divider.
    addArtFiles(kLeftArrowFile, files);
    addArtFiles(kRightArrowFile, files);
}
