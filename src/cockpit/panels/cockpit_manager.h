#pragma once
// CCockpitManager: the panels of one vehicle's cockpit ('ckmg' of the
// vehicle file, one 'ckpt' entry a panel), which of them is shown, and the
// calls by which the vehicle and its cockpit camera activate, switch,
// scroll, draw and light the cockpit. Panels load on their first activation.
#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/streams/streamable_object.h"
#include "foundation/streams/tag.h"

class CCockpit;
class CEventHandler;
class StringList;

class CCockpitManager : public CStreamableObject {
public:
    // The interior cameras' zoom value while no panel is shown (a panel
    // sets its own).
    static constexpr int32_t kFullViewZoom = 32768;

    // The base brightness of a panel under an ambient level (0 to 1):
    // (level × 80 + 20) / 100, so that the darkest night leaves 0.2.
    static float BaseBrightnessFor(float ambient);
    // Ambient levels are followed in whole hundredths: two levels of the
    // same hundredth need no new lighting.
    static bool SameHundredths(double a, double b);

    explicit CCockpitManager(CEventHandler* owner = nullptr);
    ~CCockpitManager() override;
    CCockpitManager(const CCockpitManager&) = delete;
    // The other's panels, by name and identifier (not loaded, no owner
    // change): RemoveAll, then Add of each.
    CCockpitManager& operator=(const CCockpitManager& other);

    // 'ckpt': identifier, then the panel file name.
    int ReadTag(STag tag, CStream& stream) override;
    // One 'ckpt' a panel, its file name up to its first ".".
    void WriteTags(CStream& stream) override;

    // 0 when it switched to the panel or the panel is already current; 1
    // while locked or when no panel has the identifier.
    virtual int SelectCockpit(STag id, bool activate);
    virtual CCockpit* FindCockpit(STag id) const;
    // The current panel; activates the cockpit first when it is not active,
    // and follows the situation's ambient light.
    virtual void Draw(int32_t pass);
    virtual void DrawModelPass();
    // Every panel is activated, asked, and deactivated again.
    virtual void CollectPanelFiles(StringList& files);
    virtual void CollectSecondaryFiles(StringList& files);
    virtual void CollectSharedFiles(StringList& files);
    virtual void RemoveAll();

    // The current panel's (nothing, or 0, without one).
    virtual void GoHome();
    virtual void SetScroll(int32_t x, int32_t y);
    virtual void GetScroll(int32_t& x, int32_t& y);
    virtual void AddPendingScroll(int32_t dx, int32_t dy);
    virtual void ScrollBy(int32_t dx, int32_t dy);
    virtual double GetPanFraction();
    virtual void UpdateScroll();
    virtual void HighlightGauge(STag unitId);
    virtual bool IsPointOnPanel(int32_t x, int32_t y);
    virtual int OnMouseDown(int32_t x, int32_t y, int32_t buttons, CEventHandler*& capture);
    virtual int OnMouseDrag(int32_t x, int32_t y, int32_t buttons);
    virtual int OnMouseMove(int32_t x, int32_t y);
    virtual int OnMouseUp(int32_t x, int32_t y, int32_t buttons);
    virtual bool IsShown() const;

    virtual void ReloadAll(bool force);
    virtual void ShowAll();
    virtual void HideAll();
    // Every panel's value pass; then the user's vehicle shows its current
    // panel.
    virtual void UpdateAllGauges();
    virtual void ResetAllGauges();

    // A new manager with the same panels and no owner.
    CCockpitManager* Clone() const;
    int32_t GetCount() const { return static_cast<int32_t>(mPanels.size()); }
    // Every panel lets go (keys, captures, contents) and the cockpit is no
    // longer active, so that the next Activate(1) loads the current panel
    // again. The main view is left as it is.
    void DeactivateAll();
    // A panel of the file name and identifier, owned by the manager's owner;
    // the first one added becomes current.
    CCockpit* Add(const char* fileName, STag id);
    // On: the current panel is activated and lit. Off: the main view takes
    // the whole screen again.
    void Activate(bool on);
    void SetOwner(CEventHandler* owner);
    // Stores the ambient level (0 to 1) and gives the current panel its
    // base brightness (BaseBrightnessFor).
    void SetBrightnessSetting(float level);

    CCockpit* GetCurrent() const { return mCurrent; }
    CCockpit* GetPrevious() const { return mPrevious; }
    CCockpit* GetPanel(int32_t index) const { return mPanels[static_cast<size_t>(index)].get(); }
    CEventHandler* GetOwner() const { return mOwner; }
    bool IsActive() const { return mActive != 0; }
    float GetBrightnessSetting() const { return mBrightnessSetting; }
    // While locked, SelectCockpit changes nothing.
    void SetLock(bool on) { mLock = on ? 1 : 0; }
    bool IsLocked() const { return mLock != 0; }

    // A running checklist's item: its panel is shown (activated) and the
    // gauge of the unit id highlighted. The first item of a run remembers
    // the panel shown before it; false when no panel has the id.
    bool ShowChecklistItem(STag panel, STag gauge);
    // The checklist ended: the highlight ends and the panel remembered by
    // the first item comes back (activated when asked). False when no
    // item showed a panel since the last end.
    bool EndChecklistView(bool activate);
    bool InChecklistView() const { return mChecklistView != 0; }

private:
    // The situation's ambient level, when it differs from the stored one in
    // its hundredths, becomes the brightness setting.
    void FollowAmbient();
    bool OwnerIsUser() const;

    CCockpit* mCurrent = nullptr;
    CCockpit* mPrevious = nullptr;
    int32_t mLock = 0;
    std::vector<std::unique_ptr<CCockpit>> mPanels;
    // The iterator of the panels: kept at the current panel.
    size_t mPosition = 0;
    CEventHandler* mOwner = nullptr;
    int32_t mActive = 0;
    float mBrightnessSetting = 1.0f;
    // Set by a checklist item's panel until its checklist ends; the panel
    // shown before the first item (none when there was none).
    int32_t mChecklistView = 0;
    CCockpit* mChecklistReturn = nullptr;
};
