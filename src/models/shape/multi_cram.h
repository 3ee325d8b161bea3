#pragma once
// The per-part model export: splits the shape editor's model into one model
// per part and writes each as NAME.mdl and NAME.bin, fitted to the extents of
// an existing NAME.bin and of every lettered variant NAMEa.bin .. NAMEz.bin.
#include <memory>
#include <string>
#include <vector>

#include "models/shape/mse_model.h"

class CMultiCram {
public:
    void run();

private:
    // Draws a line of the running list and moves down, starting again at
    // the top when the screen is full.
    void list(const std::string& text);
    // Stores the part model and writes its .mdl and .bin under `base`.
    void writeModel(const CMSEModel& model, const std::string& base);

    int mModelCount = 0;
    std::vector<std::unique_ptr<CMSEModel>> mModels;
    int mLine = 0;
};
