/*
 * Mirrors a floating window's geometry into integers owned elsewhere, reached through the pointers
 * in mPlacement. The pointers must be valid and outlive the window, because even the destructor
 * writes through them.
 */
#include "sim/windows/placed_window.h"

CPlacedWindow::CPlacedWindow(STag tag, const SWindowPlacement& placement)
    : CFloatingWindow(*placement.x, *placement.y, *placement.width, *placement.height, tag)
    , mPlacement(placement)
{
    *mPlacement.open = 1;
}

CPlacedWindow::~CPlacedWindow()
{
    *mPlacement.x = GetX();
    *mPlacement.y = GetY();
    *mPlacement.width = width();
    *mPlacement.height = height();
}

void CPlacedWindow::SetPosition(int32_t x, int32_t y)
{
    // The values are read back from the window, so they hold what the base class accepted, not
    // what was asked.
    CFloatingWindow::SetPosition(x, y);
    *mPlacement.x = GetX();
    *mPlacement.y = GetY();
}

void CPlacedWindow::SetSize(int32_t w, int32_t h)
{
    CFloatingWindow::SetSize(w, h);
    *mPlacement.width = width();
    *mPlacement.height = height();
}

int CPlacedWindow::WantsAutoPlacement()
{
    SetPosition(*mPlacement.x, *mPlacement.y);
    SetSize(*mPlacement.width, *mPlacement.height);
    // Clamping needs both the position and the size, so it comes last.
    ClampGeometry();
    return 0;
}

void CPlacedWindow::OnClose() { *mPlacement.open = 0; }
