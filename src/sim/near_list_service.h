#pragma once
// The situation's near-object lists: fills the kNearObjects entry of the
// service table with a CNearListCache over the situation's world objects.

void installNearListService();
