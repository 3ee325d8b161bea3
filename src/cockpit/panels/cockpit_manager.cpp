/*
 * Holds the panels of one vehicle and passes drawing, scrolling and mouse calls to the current
 * one. ReadTag and assignment create panels through Add, and the first becomes current without
 * being activated. mPanels owns the panels; mCurrent, mPrevious and mChecklistReturn are bare
 * pointers into it and must be cleared when it is emptied. mPosition is the index of the current
 * panel, and Activate goes by it when the two disagree. Drawing activates the cockpit if needed
 * and follows the ambient light before the panel draws.
 */
#include "cockpit/panels/cockpit_manager.h"

#include <cmath>
#include <new>
#include <string>

#include "cockpit/panel_report.h"
#include "cockpit/panels/cockpit.h"
#include "foundation/errors/vrk_exception.h"
#include "foundation/streams/tagged_stream.h"
#include "foundation/text/vrk_str.h"
#include "scenery/objects/model_object.h"
#include "scenery/objects/world_globals.h"
#include "shell/startup/settings.h"
#include "sim/situation.h"
#include "sim/windows/main_window.h"

// Ambient 0 gives 0.2, 0.5 gives 0.6 and 1 gives 1.0.
float CCockpitManager::BaseBrightnessFor(float ambient) { return (ambient * 80.0f + 20.0f) / 100.0f; }

// What counts is the hundredth, not the distance: 0.501 and 0.509 are the same (both 50), while
// 0.509 and 0.511 differ (50 and 51).
bool CCockpitManager::SameHundredths(double a, double b) { return std::floor(a * 100.0) == std::floor(b * 100.0); }

CCockpitManager::CCockpitManager(CEventHandler* owner) : mOwner(owner) { }

// Within a destructor a virtual call runs this class's own RemoveAll, even if a derived class
// overrides it.
CCockpitManager::~CCockpitManager() { RemoveAll(); }

CCockpitManager& CCockpitManager::operator=(const CCockpitManager& other)
{
    // Without this test, assigning a manager to itself would empty the very list it is about to
    // copy.
    if (this == &other) return *this;
    RemoveAll();
    // Only names and identifiers are carried over. The first panel becomes current whatever the
    // other manager was showing, and this one keeps its own lock and brightness setting.
    for (const auto& panel : other.mPanels) Add(panel->GetFileName().getText(), panel->GetId());
    return *this;
}

CCockpitManager* CCockpitManager::Clone() const
{
    // The caller receives ownership of the copy.
    auto* copy = new CCockpitManager;
    *copy = *this;
    return copy;
}

// ---------------------------------------------------------------- the vehicle file

int CCockpitManager::ReadTag(STag tag, CStream& stream)
{
    if (tag != STag('ckpt')) return CStreamableObject::ReadTag(tag, stream);
    STag id;
    VRKStr name;
    // Identifier first, then name: the same order in which WriteTags writes them.
    stream.ReadTagValue(id);
    stream.ReadString(name);
    // The name is opened below the data folder: one that would reach out
    // of it (or is empty) makes no panel.
    if (name.getLength() == 0 || !isSafeDataFileName(name.getText())) {
        reportPanelProblem(std::string("Cockpit panel file \"") + name.getText() +
            "\" is not a file name inside the data folders; the panel is left out.");
        // Both values have been read by now, so the entry counts as handled and reading goes on
        // with the next tag.
        return kTagHandled;
    }
    Add(name.getText(), id);
    return kTagHandled;
}

void CCockpitManager::WriteTags(CStream& stream)
{
    CStreamableObject::WriteTags(stream);
    for (const auto& panel : mPanels) {
        stream.WriteTag('ckpt', "---- cockpit entry ----");
        stream.WriteTagValue(panel->GetId());
        // The base name whole: the panel's file is chosen again from it (a
        // name cut short would name a panel that does not exist).
        const std::string name = panel->GetFileName().getText();
        // "main.v2.pnl" is written as "main". A name without a dot is kept whole, since find then
        // gives npos and substr takes everything.
        stream.WriteString(VRKStr(name.substr(0, name.find('.')).c_str()));
    }
}

// ---------------------------------------------------------------- panels

CCockpit* CCockpitManager::Add(const char* fileName, STag id)
{
    // The nothrow form gives null when memory runs out, so that the program's own exception is
    // raised instead of std::bad_alloc.
    auto* panel = new (std::nothrow) CCockpit;
    if (!panel)
        raiseException("Add: no memory for new cockpit", "An internal error has occurred.", "core/Cockmngr", 3673);
    panel->SetOwner(mOwner);
    panel->Init(fileName, id);
    mPanels.emplace_back(panel);
    if (mPanels.size() == 1) {
        mCurrent = panel;
        mPosition = 0;
    }
    return panel;
}

CCockpit* CCockpitManager::FindCockpit(STag id) const
{
    // With a repeated identifier the first panel added is found, and a later one cannot be
    // selected by it.
    for (const auto& panel : mPanels)
        if (panel->GetId() == id) return panel.get();
    return nullptr;
}

void CCockpitManager::RemoveAll()
{
    // The pointers are cleared before the panels go, so that a call arriving during their
    // destruction finds no current panel rather than a dying one.
    mCurrent = nullptr;
    mPrevious = nullptr;
    mChecklistView = 0;
    mChecklistReturn = nullptr;
    mPosition = 0;
    // One at a time, so that a panel's destruction (which ends a capture its
    // gauges hold) never meets a half-destroyed list.
    while (!mPanels.empty()) mPanels.pop_back();
}

void CCockpitManager::SetOwner(CEventHandler* owner)
{
    // Panels that exist get the new owner here; those added later take it from mOwner in Add.
    for (const auto& panel : mPanels) panel->SetOwner(owner);
    mOwner = owner;
}

// ---------------------------------------------------------------- showing

int CCockpitManager::SelectCockpit(STag id, bool activate)
{
    if (mLock) return 1;
    CCockpit* found = FindCockpit(id);
    if (!found) return 1;
    // The current panel is not activated again, and mPrevious keeps its value.
    if (found == mCurrent) return 0;
    mPrevious = mCurrent;
    mCurrent = found;
    if (mPrevious) mPrevious->Deactivate();
    for (size_t i = 0; i < mPanels.size(); ++i)
        if (mPanels[i].get() == found) mPosition = i;
    // Without activate the panel only becomes current; it is not activated, lit or shown here.
    if (activate) {
        mCurrent->Activate();
        // The base brightness is stored in each panel, so the new one may still hold an old value.
        // It gets the setting first, and the forced UpdateLights then lights it even if that value
        // was already right.
        SetBrightnessSetting(mBrightnessSetting);
        mCurrent->UpdateLights(true);
        if (mPrevious && mPrevious->IsShown()) ShowAll();
    }
    return 0;
}

bool CCockpitManager::ShowChecklistItem(STag panel, STag gauge)
{
    // Noted before SelectCockpit replaces it.
    CCockpit* shownBefore = mCurrent;
    if (SelectCockpit(panel, true) != 0) return false;
    // Only the first item of a run stores the way back. Going from panel A to B and then C, the
    // second item finds mChecklistView set and leaves A in place, so the end of the checklist
    // returns to A.
    if (!mChecklistView) mChecklistReturn = shownBefore;
    mChecklistView = 1;
    if (mCurrent) mCurrent->HighlightGauge(gauge);
    return true;
}

bool CCockpitManager::EndChecklistView(bool activate)
{
    if (!mChecklistView) return false;
    mChecklistView = 0;
    CCockpit* back = mChecklistReturn;
    mChecklistReturn = nullptr;
    // This has to come before SelectCockpit, which makes another panel current and would leave the
    // highlight on the old one.
    if (mCurrent) mCurrent->EndHighlight();
    if (back && back != mCurrent) SelectCockpit(back->GetId(), activate);
    return true;
}

void CCockpitManager::Activate(bool on)
{
    if (!on) {
        // A repeated switch-off does nothing. The panels themselves are not deactivated here;
        // DeactivateAll does that.
        if (mActive) {
            if (CMainWindow* main = gSituation ? gSituation->GetMainWindow() : nullptr) main->ApplyViewport(false);
            interiorCamZoom = kFullViewZoom;
            mActive = 0;
        }
        return;
    }
    // The panel is activated only when the cockpit was inactive, whereas its lighting and viewport
    // are renewed on each call with on set.
    if (!mActive) {
        if (mCurrent) mCurrent->Activate();
        mActive = 1;
    }
    // The size test covers an empty list, where mPosition is 0 but there is no panel to read.
    if (mPosition < mPanels.size() && mPanels[mPosition].get() != mCurrent) {
        mPrevious = mCurrent;
        mCurrent = mPanels[mPosition].get();
    }
    if (!mCurrent) return;
    SetBrightnessSetting(mBrightnessSetting);
    mCurrent->UpdateLights(true);
    mCurrent->SetViewport();
}

void CCockpitManager::DeactivateAll()
{
    for (const auto& panel : mPanels) panel->Deactivate();
    mActive = 0;
}

void CCockpitManager::SetBrightnessSetting(float level)
{
    // Stored even without a current panel, so that one selected or activated later starts with the
    // right brightness.
    mBrightnessSetting = level;
    if (mCurrent) mCurrent->SetBaseBrightness(BaseBrightnessFor(level));
}

void CCockpitManager::FollowAmbient()
{
    if (!gSituation) return;
    const float ambient = gSituation->GetAmbientLevel();
    // The comparison is with the last level accepted, so a slow drift is not lost. From 0.503,
    // levels of 0.504 and 0.507 are passed over, and 0.511 is taken.
    if (!SameHundredths(ambient, mBrightnessSetting)) SetBrightnessSetting(ambient);
}

void CCockpitManager::Draw(int32_t pass)
{
    if (!mCurrent) return;
    // After DeactivateAll, the next draw brings the cockpit back by this call.
    if (!mActive) Activate(true);
    FollowAmbient();
    if (mCurrent) mCurrent->Draw(pass);
}

void CCockpitManager::DrawModelPass()
{
    if (!mCurrent) return;
    if (!mActive) Activate(true);
    FollowAmbient();
    if (mCurrent) mCurrent->DrawModelPass();
}

void CCockpitManager::ShowAll()
{
    for (const auto& panel : mPanels) panel->Show();
    // All panels are shown, but the main view is fitted to the current one alone.
    if (mCurrent) mCurrent->SetViewport();
}

void CCockpitManager::HideAll()
{
    for (const auto& panel : mPanels) panel->Hide();
    if (mCurrent) mCurrent->SetViewport();
}

bool CCockpitManager::IsShown() const { return mCurrent && mCurrent->IsShown(); }

void CCockpitManager::ReloadAll(bool force)
{
    for (const auto& panel : mPanels) panel->Reload(force);
}

bool CCockpitManager::OwnerIsUser() const
{
    // The cast comes first because the two pointers have different types. A user object that is no
    // event handler gives null, which cannot equal the owner already tested above.
    return mOwner && gUserObject && dynamic_cast<CEventHandler*>(gUserObject) == mOwner;
}

void CCockpitManager::UpdateAllGauges()
{
    for (const auto& panel : mPanels) panel->UpdateGauges();
    // This activates the panel directly and leaves mActive as it is, so an inactive cockpit still
    // goes through Activate at its first draw, with lighting and viewport.
    if (OwnerIsUser() && mCurrent) mCurrent->Activate();
}

void CCockpitManager::ResetAllGauges()
{
    for (const auto& panel : mPanels) panel->ResetGauges();
}

// ---------------------------------------------------------------- files

void CCockpitManager::CollectPanelFiles(StringList& files)
{
    for (const auto& panel : mPanels) {
        // Panels load on activation, so one that was never shown must be activated before it can
        // name its files. The two collectors below follow the same steps.
        panel->Activate();
        panel->CollectPanelFiles(files);
        panel->Deactivate();
    }
}

void CCockpitManager::CollectSecondaryFiles(StringList& files)
{
    for (const auto& panel : mPanels) {
        panel->Activate();
        panel->CollectSecondaryFiles(files);
        panel->Deactivate();
    }
}

void CCockpitManager::CollectSharedFiles(StringList& files)
{
    for (const auto& panel : mPanels) {
        panel->Activate();
        panel->CollectSharedFiles(files);
        panel->Deactivate();
    }
}

// ---------------------------------------------------------------- the current panel's

void CCockpitManager::GoHome()
{
    if (mCurrent) mCurrent->GoHome();
}

void CCockpitManager::SetScroll(int32_t x, int32_t y)
{
    if (mCurrent) mCurrent->SetScroll(x, y);
}

void CCockpitManager::GetScroll(int32_t& x, int32_t& y)
{
    // Without a current panel x and y keep the caller's values, so the caller should set them
    // beforehand.
    if (mCurrent) mCurrent->GetScroll(x, y);
}

void CCockpitManager::AddPendingScroll(int32_t dx, int32_t dy)
{
    if (mCurrent) mCurrent->AddPendingScroll(dx, dy);
}

void CCockpitManager::ScrollBy(int32_t dx, int32_t dy)
{
    if (mCurrent) mCurrent->ScrollBy(dx, dy);
}

double CCockpitManager::GetPanFraction() { return mCurrent ? mCurrent->GetPanFraction() : 0.0; }

void CCockpitManager::UpdateScroll()
{
    if (mCurrent) mCurrent->UpdateScroll();
}

void CCockpitManager::HighlightGauge(STag unitId)
{
    if (mCurrent) mCurrent->HighlightGauge(unitId);
}

bool CCockpitManager::IsPointOnPanel(int32_t x, int32_t y) { return mCurrent && mCurrent->IsPointOnPanel(x, y); }

int CCockpitManager::OnMouseDown(int32_t x, int32_t y, int32_t buttons, CEventHandler*& capture)
{
    // Without a current panel capture is left untouched.
    return mCurrent ? mCurrent->OnMouseDown(x, y, buttons, capture) : 0;
}

int CCockpitManager::OnMouseDrag(int32_t x, int32_t y, int32_t buttons)
{
    return mCurrent ? mCurrent->OnMouseDrag(x, y, buttons) : 0;
}

int CCockpitManager::OnMouseMove(int32_t x, int32_t y) { return mCurrent ? mCurrent->OnMouseMove(x, y) : 0; }

int CCockpitManager::OnMouseUp(int32_t x, int32_t y, int32_t buttons)
{
    return mCurrent ? mCurrent->OnMouseUp(x, y, buttons) : 0;
}
