#pragma once
// The floating-window tests' surroundings: the control layer (key bindings),
// a scratch folder with "art" and "data", the frame bitmaps every window
// shares, and a fake window manager behind the situation's hooks that keeps
// a window list with one active window and records every request.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "control_test_support.h"
#include "../render/render_test_support.h"
#include "platform/assertion.h"
#include "render/images/color_tables.h"
#include "render/images/packed_bitmap.h"
#include "render/images/packed_bitmap_set.h"
#include "shell/windows/cursor_manager.h"
#include "shell/windows/floating_window.h"
#include "shell/windows/popup_menu_bar.h"
#include "shell/windows/window_manager_hooks.h"
#include "support/temp_folder.h"

namespace window_test {

// A window list as the situation keeps it: bottom first, one active window.
class CFakeWindowManager {
public:
    CFakeWindowManager()
    {
        gWindowManagerHooks.situationTime = [this] { return time; };
        gWindowManagerHooks.addWindow = [this](CFloatingWindow* w, bool autoPlace, bool activate) {
            Add(w, autoPlace, activate);
        };
        gWindowManagerHooks.removeWindow = [this](CFloatingWindow* w, bool next) { Remove(w, next); };
        gWindowManagerHooks.closeWindow = [this](CFloatingWindow* w, bool next) { Close(w, next); };
        gWindowManagerHooks.setCursor = [this](CMouseCursor* cursor, CFloatingWindow*) {
            cursors.push_back(cursor);
        };
        gWindowManagerHooks.restoreDefaultCursor = [this] { cursors.push_back(nullptr); };
        gWindowManagerHooks.closeMenuBar = [this] { CloseMenuBar(); };
    }
    ~CFakeWindowManager()
    {
        gWindowManagerHooks = SWindowManagerHooks{};
        if (bar) {
            Remove(bar, false);
            delete bar;
        }
    }
    CFakeWindowManager(const CFakeWindowManager&) = delete;
    CFakeWindowManager& operator=(const CFakeWindowManager&) = delete;

    bool Contains(CFloatingWindow* w) const { return std::find(windows.begin(), windows.end(), w) != windows.end(); }

    void Add(CFloatingWindow* w, bool autoPlace, bool activate)
    {
        log.push_back(std::string("add ") + w->GetWindowTag() + (autoPlace ? " placed" : ""));
        windows.push_back(w);
        if (activate) SetActiveWindow(w);
    }
    void SetActiveWindow(CFloatingWindow* w)
    {
        if (active == w) return;
        CFloatingWindow* old = active;
        active = w;
        if (old && Contains(old)) old->SetActive(0);
        if (active == w && Contains(w)) w->SetActive(1);
    }
    void Remove(CFloatingWindow* w, bool next)
    {
        if (!Contains(w)) return;
        log.push_back(std::string("remove ") + w->GetWindowTag());
        windows.erase(std::find(windows.begin(), windows.end(), w));
        if (active == w) {
            active = nullptr;
            w->SetActive(0);  // may delete w
        }
        if (next && !active && !windows.empty()) SetActiveWindow(windows.back());
    }
    void Close(CFloatingWindow* w, bool next)
    {
        if (!Contains(w)) return;
        log.push_back(std::string("close ") + w->GetWindowTag());
        Remove(w, next);
        delete w;
    }
    // The situation's menu bar: opened on the "Menu Bar" key, closed here.
    CPopupMenuBar* OpenMenuBar()
    {
        bar = new CPopupMenuBar;
        Add(bar, false, true);
        return bar;
    }
    void CloseMenuBar()
    {
        log.push_back("close bar");
        ++barCloses;
        if (!bar) return;
        CPopupMenuBar* closing = bar;
        bar = nullptr;
        Remove(closing, true);
        delete closing;
    }

    uint32_t time = 10000;
    std::vector<CFloatingWindow*> windows;
    CFloatingWindow* active = nullptr;
    std::vector<CMouseCursor*> cursors;  // null: the default cursor
    std::vector<std::string> log;
    CPopupMenuBar* bar = nullptr;
    int barCloses = 0;
};

// A solid packed bitmap of one palette index.
inline CPackedBitmap solidBitmap(int32_t width, int32_t height, uint8_t index)
{
    std::vector<uint8_t> pixels(static_cast<size_t>(width * height), index);
    CPackedBitmap bitmap;
    bitmap.load(pixels.data(), width, height, 0, 0);
    return bitmap;
}

// The control layer, a scratch folder as the current one, the shared frame
// bitmaps (title bar 9 x 6 of index 40, grip 5 x 5 of 60, close box 4 x 3 of
// 80 released and 90 pressed) and internal checks that throw their text.
class WindowTest : public control_test::ControlTest {
protected:
    static constexpr int32_t kTitleHeight = 6;
    static constexpr int32_t kCloseSide = 4;
    static constexpr int32_t kCloseHeight = 3;
    static constexpr int32_t kGripSide = 5;

    void SetUp() override
    {
        ControlTest::SetUp();
        std::filesystem::create_directories(mFolder.path() / "art");
        std::filesystem::create_directories(mFolder.path() / "data");
        mOldHandler = platform::setAssertionHandler(
            [](const char* expression, const char*, int) { throw std::string(expression); });
        // Art is mapped to the screen palette through its own palette, here
        // the screen's: a colour keeps the index nearest to it.
        render_test::makeTestPalette(gPalette);
        buildColorMap();
        for (const char* palette : {"art/titlebar.ACT", "art/sizebox.ACT", "art/closebox.ACT"})
            render_test::writeFile(palette, std::vector<uint8_t>(reinterpret_cast<const uint8_t*>(gPalette),
                                                                 reinterpret_cast<const uint8_t*>(gPalette) + 768));
        writePBM("titlebar.pbm", 9, kTitleHeight, 40);
        writePBM("sizebox.pbm", kGripSide, kGripSide, 60);
        FILE* file = std::fopen("art/closebox.pbg", "wb");
        ASSERT_NE(file, nullptr);
        writePBGHeader(2, file);
        solidBitmap(kCloseSide, kCloseHeight, 80).write(file);
        solidBitmap(kCloseSide, kCloseHeight, 90).write(file);
        std::fclose(file);
        CFloatingWindow::LoadWindowBitmaps();
        gCursorManager.DeleteCursors();
    }
    void TearDown() override
    {
        CFloatingWindow::ReleaseWindowBitmaps();
        gCursorManager.DeleteCursors();
        platform::setAssertionHandler(mOldHandler);
        ControlTest::TearDown();
    }
    static void writePBM(const char* name, int32_t width, int32_t height, uint8_t index)
    {
        FILE* file = std::fopen((std::string("art/") + name).c_str(), "wb");
        ASSERT_NE(file, nullptr);
        solidBitmap(width, height, index).write(file);
        std::fclose(file);
    }

    test_support::TempFolder mFolder;
    test_support::CurrentFolder mCurrent{mFolder.path()};
    platform::AssertionHandler mOldHandler = nullptr;
};

}  // namespace window_test
