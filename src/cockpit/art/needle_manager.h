#pragma once
// CNeedleManager: every needle read from a panel, by its identifier, for the
// life of the situation. The first gauge that names an identifier creates
// and reads the needle; later gauges, in any panel, only find it.
#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/streams/streamable_object.h"
#include "foundation/streams/tag.h"

class CNeedle;
class CStream;

class CNeedleManager : public CStreamableObject {
public:
    CNeedleManager();
    // Deletes every needle; clears gNeedleManager when it points here.
    ~CNeedleManager() override;
    CNeedleManager(const CNeedleManager&) = delete;
    CNeedleManager& operator=(const CNeedleManager&) = delete;

    // The first needle created with the identifier, or null.
    CNeedle* FindNeedle(STag id) const;
    // A new empty needle, appended; an existing one of the same identifier
    // is not looked for (callers ask FindNeedle first).
    CNeedle* CreateNeedle(STag id);

    int32_t GetNeedleCount() const { return static_cast<int32_t>(mNeedles.size()); }

private:
    std::vector<std::unique_ptr<CNeedle>> mNeedles;
};

// The situation's manager while a situation runs, else null.
extern CNeedleManager* gNeedleManager;

// The 'nedl' item of a needle gauge: the identifier, then the needle's
// description as an object. The first gauge naming an identifier creates
// the needle and reads the description into it; for a known identifier the
// description is skipped, even when it differs. Without a needle manager
// (no situation) the description is skipped and there is no needle.
CNeedle* readSharedNeedle(CStream& stream);
