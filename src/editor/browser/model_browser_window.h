#pragma once
// CModelBrowserWindow: the window over the 3-D view that lists the static
// models of the "models" folder (and of the mounted archives), shows the
// selected one turning in a preview, and places it: Add asks for a name and
// makes the model the object to move at the camera object. At most one is
// open (tag 'brow'); while it is, the simulation's key bindings are off.
#include "editor/browser/click_area.h"
#include "shell/ui/text_button.h"
#include "shell/windows/floating_window.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class CModel;

class CModelBrowserWindow : public CFloatingWindow {
public:
    static constexpr uint32_t kTag = 'brow';
    // Rows the list shows at once.
    static constexpr int32_t kVisibleRows = 16;
    // The pressed arrow or page area acts again after this many frame-time
    // units (1/65536 s): 16 times a second.
    static constexpr int32_t kRepeatTime = 4096;
    enum EArea { kUp, kDown, kList, kThumb, kAdd, kCancel, kPageUp, kPageDown, kAreaCount };

    CModelBrowserWindow();
    ~CModelBrowserWindow() override;

    int OnMouseDown(int32_t x, int32_t y, int32_t buttons, CEventHandler*& handler) override;
    int OnMouseDrag(int32_t x, int32_t y, int32_t buttons) override;
    // Moves mean nothing here (no cursor changes over the list).
    int OnMouseMove(int32_t, int32_t) override { return 0; }
    // 3 (close the window) after Add or Cancel released over their button.
    int OnMouseUp(int32_t x, int32_t y, int32_t buttons) override;
    void Draw() override;
    // The turning preview of the selected model.
    void Draw3DView() override { DrawPreview(); }
    int Has3DView() override { return 1; }

    virtual void SelectNext();
    virtual void SelectPrevious();
    virtual void PageDown();
    virtual void PageUp();
    void DrawPreview();
    void LoadPreviewModel();
    // The first entry that begins with the letter (exact case) becomes the
    // top row and the selection.
    void SelectByInitial(char letter);
    // The letters A..Z pressed since the last frame, in that order.
    void CheckLetterKeys();
    // Down, Up, Page Down and Page Up pressed since the last frame.
    void CheckLineKeys();

    int32_t GetCount() const { return static_cast<int32_t>(mFiles.size()); }
    const std::string& GetFile(int32_t index) const { return mFiles[static_cast<size_t>(index)]; }
    int32_t GetTopRow() const { return mTopRow; }
    int32_t GetSelectedRow() const { return mSelectedRow; }
    int32_t GetRowHeight() const { return mRowHeight; }
    const CEditorClickArea& GetArea(EArea area) const { return mAreas[area]; }
    // The selected file's model, null when it could not be made.
    CModel* GetPreviewModel() const { return mPreview; }
    // The preview's heading in degrees, fraction kept (shared by every
    // browser).
    static double GetPreviewAngle();

private:
    // The list rectangle's right and bottom, window coordinates.
    int32_t ListRight() const { return 155; }
    int32_t ListBottom() const { return 40 + kVisibleRows * mRowHeight; }
    int32_t ListTop() const { return 39; }
    int32_t ListHeight() const { return ListBottom() - ListTop(); }
    // Entries past the visible rows; at least 1, it divides.
    int32_t ScrollSpan() const;
    // The thumb and the page areas follow the top row.
    void PlaceThumb(int32_t offset);
    void ReleasePreview();
    void PlaceSelected();
    void KeepSelectedBelowTop();
    void KeepSelectedInView();

    std::vector<std::string> mFiles;
    int32_t mTopRow = 0;
    int32_t mSelectedRow = 0;
    int32_t mRowHeight = 1;
    std::array<CEditorClickArea, kAreaCount> mAreas;
    CTextButton mAddButton;
    CTextButton mCancelButton;
    CModel* mPreview = nullptr;
    CEditorClickArea* mPressed = nullptr;
    int32_t mRepeatCountdown = 0;
    int32_t mSavedGroups = 0;
};

// Opens the browser unless one is open.
void openModelBrowser();
