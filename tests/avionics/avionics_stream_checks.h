#pragma once
// The stream checks of the radio and panel tests: round trips of a class
// through vehicle files and situations, text and binary, and the text form
// against a file of tests/data/avionics.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <span>
#include <sstream>
#include <string>

#include "avionics_fixture.h"

namespace avionics_test {

// A class of the stream round trips: how to make one, and the items of a
// vehicle file and of a situation that differ from its defaults.
struct SStreamedClass {
    const char* name;
    std::function<CSubsystem*()> make;
    const char* vehicleItems;
    std::string situationItems;
};

inline std::string objectText(const std::string& items) { return "<bgno>\n" + items + "<endo>\n"; }

// A new object of the class with its vehicle and situation items read.
inline std::unique_ptr<CSubsystem> streamedObject(const SStreamedClass& c)
{
    std::unique_ptr<CSubsystem> object(c.make());
    readObject(*object, objectText(c.vehicleItems), 'sveh');
    readObject(*object, objectText(c.situationItems), 'levl');
    return object;
}

// Written in each kind and form, read into a new object and written again,
// it gives the same bytes; a clone writes what its original writes.
inline void expectRoundTrips(const SStreamedClass& c)
{
    std::unique_ptr<CSubsystem> source = streamedObject(c);
    for (STag kind : {STag('sveh'), STag('levl')}) {
        for (int32_t mode : kModes) {
            SCOPED_TRACE(std::string(c.name) + " " + kind.getText() + " " + std::to_string(mode));
            const std::string written = writeObject(*source, kind, mode);
            std::unique_ptr<CSubsystem> copy(c.make());
            readObject(*copy, written, kind, mode);
            EXPECT_EQ(writeObject(*copy, kind, mode), written);
        }
    }
    std::unique_ptr<CSubsystem> clone(source->Clone());
    for (STag kind : {STag('sveh'), STag('levl')})
        EXPECT_EQ(writeObject(*clone, kind), writeObject(*source, kind)) << c.name << " " << kind.getText();
}

// The text form of each class, vehicle file and situation, against the file
// of tests/data/avionics (ZAV_UPDATE_GOLDEN writes it).
inline void expectGoldenText(std::span<const SStreamedClass> classes, const char* file)
{
    std::string text;
    for (const SStreamedClass& c : classes) {
        std::unique_ptr<CSubsystem> object = streamedObject(c);
        text += std::string("# ") + c.name + "\n" + writeObject(*object, 'sveh') + writeObject(*object, 'levl');
    }
    const std::string path = std::string(ZAV_TEST_DATA_DIR) + "/avionics/" + file;
    if (std::getenv("ZAV_UPDATE_GOLDEN")) std::ofstream(path, std::ios::binary) << text;
    std::ifstream golden(path, std::ios::binary);
    std::stringstream expected;
    expected << golden.rdbuf();
    EXPECT_EQ(text, expected.str());
}

} // namespace avionics_test
