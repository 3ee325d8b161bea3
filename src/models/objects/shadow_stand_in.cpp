/*
 * Items the base shadow class leaves unhandled are kept raw in reading order and written back
 * after the base's own.
 */
#include "models/objects/shadow_stand_in.h"

int CShadowStandIn::ReadTag(STag tag, CStream& stream)
{
    const int answer = CShadow::ReadTag(tag, stream);
    if (answer != kTagNotHandled) return answer;
    mItems.push_back(readRawItem(tag, stream));
    return kTagHandled;
}

void CShadowStandIn::WriteTags(CStream& stream)
{
    CShadow::WriteTags(stream);
    for (const SRawItem& item : mItems) writeRawItem(stream, item);
}
