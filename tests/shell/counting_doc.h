#pragma once
// A document that counts how often it was asked to load and to save.
#include "shell/app/document.h"

class CountingDoc : public CVRKDoc {
public:
    void OpenFile() override { ++opened; }
    void SaveFile() override { ++saved; }
    int opened = 0;
    int saved = 0;
};
