#include "roaming/messages/roam_message.h"

void ROAM_Message::Release()
{
    if (--mRefCount <= 0) delete this;
}

void ROAM_Message::WriteSelf(ROAM_MessageStream&) {}
void ROAM_Message::ReadSelf(ROAM_MessageStream&) {}
