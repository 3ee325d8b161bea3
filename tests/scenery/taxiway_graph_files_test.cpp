// Graph files: the text ".gph" and binary ".bgr" forms in the data folder,
// their names, and what a damaged file does.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "scenery/polygon_test_support.h"
#include "scenery/taxiways/taxiway_graph.h"
#include "support/temp_folder.h"
#include "support/throwing_assertions.h"

namespace {

using polygon_test::raisedMessage;

class TaxiwayGraphFiles : public ::testing::Test {
protected:
    // Graph files are kept in a "data" folder below the current one. SetUp runs after the members
    // are built, so the folder is created inside the temporary one.
    void SetUp() override { std::filesystem::create_directory("data"); }

    // Two nodes and an edge between them, written as text.
    std::string twoNodeText()
    {
        // The nodes get indices 0 and 1 in the order they are added; tests that replace an edge's
        // end rely on that.
        CTaxiwayGraph graph;
        graph.AddEdge(graph.FindOrAddNode(SVector(0, 0, 0)), graph.FindOrAddNode(SVector(100, 0, 0)), 50, 1);
        graph.Save("pair.gph");
        return folder.read("data/pair.gph");
    }
    // The text with the line after the first line holding `marker` replaced.
    static std::string replaceLineAfter(std::string text, const std::string& marker, int skip,
                                        const std::string& line)
    {
        size_t at = text.find(marker);
        EXPECT_NE(at, std::string::npos);
        // Each pass moves to the start of the next line, so skip 0 selects the line directly below
        // the marker and skip 1 the one after it.
        for (int i = 0; i <= skip; ++i) at = text.find('\n', at) + 1;
        const size_t end = text.find('\n', at);
        // The replaced span runs up to the newline and so takes in the carriage return, which is
        // put back to keep the CRLF ending.
        return text.replace(at, end - at, line + "\r");
    }

    test_support::TempFolder folder;
    // Built from folder's path, so it has to be declared after it.
    test_support::CurrentFolder inside{folder.path()};
    test_support::ThrowingAssertions assertions;
};

TEST_F(TaxiwayGraphFiles, NamesNeedAKnownExtension)
{
    CTaxiwayGraph graph;
    struct Case {
        const char* name;
        const char* message;
    };
    // Loading and saving must give the same message for a bad name, and neither "airport" file
    // exists, so Load has to judge the name before it looks for the file.
    for (const Case& c : {Case{"airport", "file name needs extension"}, Case{"airport.txt", "unrecognized extension"}}) {
        EXPECT_EQ(raisedMessage([&] { graph.Save(c.name); }), c.message) << c.name;
        EXPECT_EQ(raisedMessage([&] { graph.Load(c.name); }), c.message) << c.name;
    }
    EXPECT_EQ(raisedMessage([&] { graph.Load("missing.bgr"); }), "Could not open file .\\data\\missing.bgr");
}

TEST_F(TaxiwayGraphFiles, TextFormWritesFlowOnlyWhenSet)
{
    CTaxiwayGraph graph;
    CTaxiwayNode* node = graph.FindOrAddNode(SVector(12.5, 0, -3));
    graph.Save("one.gph");
    std::string text = folder.read("data/one.gph");
    EXPECT_NE(text.find("<orgn> ---- lat/lon origin ----\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("<vloc> ---- location ----\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("12.500000,0.000000,-3.000000"), std::string::npos) << text;
    // A node whose flow was not set gets no <flow> entry; the second save, after the flow is set,
    // must contain one.
    EXPECT_EQ(text.find("<flow>"), std::string::npos) << text;
    node->flow = kTaxiwayFlowSource;
    graph.Save("one.gph");
    text = folder.read("data/one.gph");
    EXPECT_NE(text.find("<flow> ---- source/sink ----"), std::string::npos) << text;
}

TEST_F(TaxiwayGraphFiles, BinaryRoundTripKeepsOrderAndAttributes)
{
    CTaxiwayGraph graph;
    graph.origin = SPosition(3600.0 * 47, 3600.0 * 238, 0.0);
    // The height of 7 is there to be lost: the loaded nodes are expected at y = 0, while x and z
    // must match exactly.
    CTaxiwayNode* a = graph.FindOrAddNode(SVector(0, 7, 0));
    CTaxiwayNode* b = graph.FindOrAddNode(SVector(400, 0, 300));
    CTaxiwayNode* c = graph.FindOrAddNode(SVector(400, 0, -300));
    b->flow = kTaxiwayFlowSink;
    graph.AddEdge(a, b, 75, kTaxiwayEdgeTaxiway)->noPolygon = 1;
    // Runs from the third node to the first, so a loader that sorted or swapped the ends of an
    // edge would be noticed.
    graph.AddEdge(c, a, 150, kTaxiwayEdgeRunway);
    graph.AddEdge(b, c, 60, 5);
    for (const char* name : {"round.bgr", "round.gph"}) {
        graph.Save(name);
        CTaxiwayGraph loaded;
        loaded.Load(name);
        EXPECT_EQ(loaded.origin, graph.origin) << name;
        ASSERT_EQ(loaded.GetNodeCount(), 3) << name;
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(loaded.GetNodes()[i]->loc.x, graph.GetNodes()[i]->loc.x) << name;
            EXPECT_EQ(loaded.GetNodes()[i]->loc.z, graph.GetNodes()[i]->loc.z) << name;
            EXPECT_EQ(loaded.GetNodes()[i]->loc.y, 0.0) << name;
            EXPECT_EQ(loaded.GetNodes()[i]->flow, graph.GetNodes()[i]->flow) << name;
            EXPECT_EQ(loaded.GetNodes()[i]->colour, kTaxiwayColourGood) << name;
        }
        ASSERT_EQ(loaded.GetEdgeCount(), 3) << name;
        for (int i = 0; i < 3; ++i) {
            const CTaxiwayEdge* want = graph.GetEdges()[i];
            const CTaxiwayEdge* got = loaded.GetEdges()[i];
            // Nodes of the two graphs are different objects, so edge ends are compared by their
            // index.
            EXPECT_EQ(loaded.IndexOfNode(got->node1), graph.IndexOfNode(want->node1)) << name;
            EXPECT_EQ(loaded.IndexOfNode(got->node2), graph.IndexOfNode(want->node2)) << name;
            EXPECT_EQ(got->thickness, want->thickness) << name;
            EXPECT_EQ(got->type, want->type) << name;
            EXPECT_EQ(got->noPolygon, want->noPolygon) << name;
            EXPECT_FLOAT_EQ(got->length, want->length) << name;
        }
    }
}

TEST_F(TaxiwayGraphFiles, AnEdgeToAMissingNodeIsRefusedNamingTheFile)
{
    // With two nodes the valid indices are 0 and 1. The values tried are the first one past the
    // end, a negative one and the largest 32-bit integer.
    for (const char* position : {"2", "-1", "2147483647"}) {
        folder.write("data/bad.gph", replaceLineAfter(twoNodeText(), "<edge>", 1, position));
        CTaxiwayGraph graph;
        EXPECT_EQ(raisedMessage([&] { graph.Load("bad.gph"); }),
                  "CTaxiwayGraph::Load - an edge names a node that is not in the file : .\\data\\bad.gph")
            << position;
        // The nodes of a refused file must not stay behind in the graph.
        EXPECT_EQ(graph.GetNodeCount(), 0);
    }
}

TEST_F(TaxiwayGraphFiles, AnEdgeBetweenNodesAtOneLocationIsDropped)
{
    // Both ends name node 0; reading goes on after the dropped edge's object.
    std::string text = replaceLineAfter(twoNodeText(), "<edge>", 1, "0");
    const size_t end = text.rfind("<endo>");
    // Inserted in front of the last <endo> line and so behind the edge. The latitude of 1.0 can
    // only come from this entry, which shows that reading continued after the edge was dropped.
    text.insert(text.rfind('\n', end) + 1, "<orgn>\r\n1.0,2.0,0.0,0\r\n");
    folder.write("data/same.gph", text);
    CTaxiwayGraph graph;
    graph.Load("same.gph");
    // Dropping the edge must not take its nodes along; both are still loaded.
    EXPECT_EQ(graph.GetNodeCount(), 2);
    EXPECT_EQ(graph.GetEdgeCount(), 0);
    EXPECT_EQ(graph.origin.latitude, 1.0);
}

TEST_F(TaxiwayGraphFiles, ALocationThatIsNotANumberIsRefused)
{
    // 1e999 is beyond the range of a double and reads as infinity, which must be refused just like
    // text that is no number.
    folder.write("data/nan.gph", replaceLineAfter(twoNodeText(), "<vloc>", 0, "1e999,0,0"));
    CTaxiwayGraph graph;
    EXPECT_EQ(raisedMessage([&] { graph.Load("nan.gph"); }),
              "CTaxiwayGraph::Load - a node location is not a number : .\\data\\nan.gph");
}

TEST_F(TaxiwayGraphFiles, TruncatedFilesAreRefused)
{
    CTaxiwayGraph graph;
    graph.AddEdge(graph.FindOrAddNode(SVector(0, 0, 0)), graph.FindOrAddNode(SVector(100, 0, 50)), 50, 1);
    graph.Save("whole.bgr");
    const std::string bytes = folder.read("data/whole.bgr");
    // An empty file, a cut after five bytes, one in the middle and one that lacks just the last
    // eight bytes. The message may differ with the place of the cut, so the test only asks that
    // there is one.
    for (size_t cut : {size_t{0}, size_t{5}, bytes.size() / 2, bytes.size() - 8}) {
        folder.write("data/cut.bgr", bytes.substr(0, cut));
        CTaxiwayGraph loaded;
        EXPECT_NE(raisedMessage([&] { loaded.Load("cut.bgr"); }), "") << cut;
    }
}

}  // namespace
