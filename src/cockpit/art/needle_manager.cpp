/*
 * Shares needles between gauges: the vector owns them through unique_ptr, so the raw pointers
 * handed out survive its growth and die with the manager.
 */
#include "cockpit/art/needle_manager.h"

#include "cockpit/art/needle.h"
#include "foundation/streams/tagged_stream.h"

CNeedleManager* gNeedleManager = nullptr;

CNeedleManager::CNeedleManager() = default;

CNeedleManager::~CNeedleManager()
{
    mNeedles.clear();
    if (gNeedleManager == this) gNeedleManager = nullptr;
}

CNeedle* CNeedleManager::FindNeedle(STag id) const
{
    for (const std::unique_ptr<CNeedle>& needle : mNeedles)
        if (needle->GetId() == id) return needle.get();
    return nullptr;
}

CNeedle* CNeedleManager::CreateNeedle(STag id)
{
    mNeedles.push_back(std::make_unique<CNeedle>(id));
    return mNeedles.back().get();
}

CNeedle* readSharedNeedle(CStream& stream)
{
    STag id;
    stream.ReadTagValue(id);
    CNeedle* needle = gNeedleManager ? gNeedleManager->FindNeedle(id) : nullptr;
    if (needle || !gNeedleManager) {
        // The description still has to be consumed, or the next read from the stream would begin
        // inside it.
        stream.SkipObject();
        return needle;
    }
    needle = gNeedleManager->CreateNeedle(id);
    needle->ReadObject(stream, true);
    return needle;
}
