#pragma once
// Installs the models in the program: the model classes in the object
// factory, the model objects' model managers and the clearing of part
// callbacks after each frame.
void installModels();
