/*
 * Storage for the shared vertex array, zeroed before any code runs.
 */
#include "render/pipeline/engine_vertex.h"

EngineVertex gEngineVertices[kEngineVertexCount];
