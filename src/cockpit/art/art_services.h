#pragma once
// The gauge art caches as the situation's services: the situation creates
// the needle manager and then the packed-bitmap manager when it is built and
// deletes them in the same order when it goes. Creating one publishes it in
// gNeedleManager or gPackedBitmapManager; deleting it clears the global.
// Also lets click areas take their pictures from the packed-bitmap manager.
void installArtCaches();
