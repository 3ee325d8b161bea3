#pragma once
// CVRKView: the plain view of the main frame, the one the engine's frame
// memory shows through. Every form is a view; the form register names which
// view class a form id stands for by a factory of that class. A view belongs
// to the document it was made for (the document lists its views) and is
// drawn by the main frame into its frame memory, under the open dialogs.
#include <cstdint>
#include <memory>

class CVRKDoc;
namespace platform {
class FrameMemory;
}

class CVRKView {
public:
    CVRKView() = default;
    CVRKView(const CVRKView&) = delete;
    CVRKView& operator=(const CVRKView&) = delete;
    // Leaves its document's list of views.
    virtual ~CVRKView();

    // After the view became the main frame's view: fits to the screen and
    // becomes the active view window.
    virtual void OnInitialUpdate();
    // Form views answer true (see CVRKFormView).
    virtual bool IsFormView() const { return false; }
    // Draws the view into the main frame's frame memory (the screen): the
    // plain view copies the engine's frame, nothing while the program is
    // quitting or a full-screen mode shows the frame itself.
    virtual void OnDraw(platform::FrameMemory& screen, const platform::FrameMemory& engineFrame);
    // Mouse messages of the main frame's client area that no dialog took:
    // a button press or release at (x, y), and a move.
    virtual void OnMouseButton(int32_t /*x*/, int32_t /*y*/, bool /*down*/) {}
    virtual void OnMouseMove(int32_t /*x*/, int32_t /*y*/) {}

    // The document the view shows; it lists the view while both live.
    void SetDocument(CVRKDoc* document);
    CVRKDoc* GetDocument() const { return mDocument; }
    // The place of the view in the main frame's client area: a form's frame
    // lies outside the client area by its border.
    int32_t GetLeft() const { return mLeft; }
    int32_t GetTop() const { return mTop; }
    int32_t GetWidth() const { return mWidth; }
    int32_t GetHeight() const { return mHeight; }
    bool IsVisible() const { return mVisible; }
    // The main frame's layout: the view's frame takes the client area's
    // size where it stands.
    void SizeFrame(int32_t width, int32_t height) { Place(mLeft, mTop, width, height); }
    void ShowWindow(bool visible) { mVisible = visible; }

protected:
    void Place(int32_t left, int32_t top, int32_t width, int32_t height)
    {
        mLeft = left, mTop = top, mWidth = width, mHeight = height;
    }

private:
    CVRKDoc* mDocument = nullptr;
    int32_t mLeft = 0, mTop = 0, mWidth = 0, mHeight = 0;
    bool mVisible = true;
};

using ViewFactory = std::unique_ptr<CVRKView> (*)();

std::unique_ptr<CVRKView> createVRKView();

// The active view window (null when none) and the window that owns message
// boxes: the active view, else the main frame, else none.
extern CVRKView* gActiveViewWnd;
extern void* gMessageOwner;
