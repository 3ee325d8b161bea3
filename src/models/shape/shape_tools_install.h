#pragma once
// Installs the shape editor's tools in the program: the main-menu entries of
// the views, reducers, operations and the key-frame builder, and the shape
// model as the scenery code's working model.
void installShapeTools();
