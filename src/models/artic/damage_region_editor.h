#pragma once
// CDamageRegionEditor: the command console (prompt "damageRegion> ") that
// shapes the damage regions and scrape points of one part of an
// articulated model. The part is edited alone at the origin: its position
// and parent link are taken away while the editor lives and put back by its
// destructor. Boxes and points move by keys in steps of 1/256 ft; clicks on
// the model grow a region or place a collision point.
#include <cstdint>

#include "foundation/math/vector.h"
#include "models/cad/cad.h"

class CArticModel;
class CDamageRegion;
class CPartVertex;
class CScrapePoint;

class CDamageRegionEditor : public CCad {
public:
    enum EEditMode : int32_t { kBoxSize = 0, kBoxLocation = 1, kPointLocation = 2, kSelectVertex = 3 };
    enum EPickState : int32_t { kIdle = 0, kGrowingRegion = 1, kPlacingPoint = 2 };

    // The part stays the caller's.
    explicit CDamageRegionEditor(CArticModel* part);
    ~CDamageRegionEditor() override;

    int ReadTag(STag tag, CStream& stream) override;
    void ProcessInput() override;
    // Raises VRK_WinException for a bad line; the state is then unchanged.
    void ExecuteCommand(const VRKStr& line) override;
    void Interact() override;
    void Draw() override;
    void DrawStatus() override;

    CArticModel* GetEditedPart() const { return part; }
    int32_t GetEditMode() const { return editMode; }
    int32_t GetPickState() const { return pickState; }
    int32_t GetStep() const { return step; }
    CDamageRegion* GetCurrentRegion() const { return currentRegion; }
    int32_t GetRegionIndex() const { return regionIndex; }
    CScrapePoint* GetCurrentPoint() const { return currentPoint; }
    int32_t GetScrapeIndex() const { return scrapeIndex; }
    CPartVertex* GetSelectedVertex() const { return selectedVertex; }
    int32_t HasPickHit() const { return pickHit; }
    const SVector& GetPickedPoint() const { return pickedPoint; }

protected:
    void NextRegion();
    void PrevRegion();
    void NextScrape();
    void PrevScrape();
    void NextMode();
    void PrevMode();
    void RemoveRegion();
    void RemoveScrape();
    void ToggleCollision();
    void StartGrowingRegion();
    void StartPlacingPoint();
    void CancelPick();
    // Deletes the collision point that was never placed; a current point
    // that was that one falls back to the region's point at the scrape index
    // (null when there is none).
    void DropPendingPoint();
    void PickOnModel();
    // The deltas of this frame's movement keys, applied by edit mode.
    void MoveByMode(int32_t dx, int32_t dy, int32_t dz);

    CArticModel* part = nullptr;
    int32_t savedPosition[3] = {0, 0, 0};
    CArticModel* savedParent = nullptr;
    int32_t showAxes = 1;
    int32_t editMode = kSelectVertex;
    int32_t pickState = kIdle;
    int32_t step = 60;
    CDamageRegion* currentRegion = nullptr;
    int32_t regionIndex = 0;
    CScrapePoint* currentPoint = nullptr;
    int32_t scrapeIndex = 0;
    CPartVertex* selectedVertex = nullptr;
    SVector pickedPoint;
    int32_t pickHit = 0;
    // The region a click-grow adds points to, while it lasts (the part owns
    // it), and the collision point waiting for its click (the editor owns it
    // until it is added to a region).
    CDamageRegion* growingRegion = nullptr;
    CScrapePoint* pendingPoint = nullptr;
};
