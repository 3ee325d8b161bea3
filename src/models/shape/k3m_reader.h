#pragma once
// Reads the modeller's K3M text model (version 103) into the shape editor's
// model: parts, textures, triangles and vertices.
#include <string>

#include "models/shape/shape_model.h"
#include "models/shape/shape_model_load.h"

inline constexpr int kK3mVersion = 103;

// A modeller path without its drive and folders: what follows the last '\',
// '/' or ':'.
std::string k3mBaseName(const std::string& path);
// The texture's file name as the shape tools use it: the base name of a
// modeller path (after the last '\', '/' or ':', without its extension)
// with ".raw".
std::string k3mTextureName(const std::string& path);

bool parseK3m(const std::string& name, const std::string& text, ShapeModel& model, SShapeRefusal& refusal);
// Reads MODELS\name into gShapeModel; a refused file leaves the model as it
// was.
bool loadK3mFile(const std::string& name);
