#pragma once
// Gauges whose help box is their help text over one value line.
#include <cstdint>
#include <string>

template <class Base>
class COneLineHelpGauge : public Base {
public:
    void ShowHelp(int32_t, int32_t) override
    {
        this->DrawHelpText(this->mHelpText.getText(), HelpLine().c_str(), nullptr, nullptr, -1);
    }
    // The value line as shown; public for the panel report and the tests.
    virtual std::string HelpLine() = 0;
};
