#include "roaming/messages/roam_listener.h"

void ROAM_Listener::ReceiveMessage(ROAM_Message&) {}
