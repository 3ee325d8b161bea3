#pragma once
// The matrix-stack guard of the articulated model drawing.
#include "render/pipeline/matrix_stack.h"

// Pops what a draw pushed on every way out, also when the drawing raises: the
// renderer raises "Matrix unbalance" after taking the slot, so the depth
// before the push is what counts.
class CMatrixDepthGuard {
public:
    CMatrixDepthGuard() : mDepth(matrixStackDepth()) { }
    ~CMatrixDepthGuard()
    {
        while (matrixStackDepth() > mDepth) popMatrix();
    }
    CMatrixDepthGuard(const CMatrixDepthGuard&) = delete;
    CMatrixDepthGuard& operator=(const CMatrixDepthGuard&) = delete;

private:
    int mDepth;
};
