#include "render/engine_vertex.h"

EngineVertex gEngineVertices[kEngineVertexCount];
