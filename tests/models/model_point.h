#pragma once
// A point of a model in its own axes, as the part and tree tests write their
// vertices.
namespace models_test {

struct SPoint {
    float x, y, z;
};

}  // namespace models_test
