#pragma once
// Joins the effects to the engine: the particle classes and their pools to
// the object factory, the ground shadow to the model objects, and the
// reflection and projected-shadow passes to the model drawing.
void installEffects();
