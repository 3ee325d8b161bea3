// Tidying a digitised airport as a whole: the graph every pass leaves,
// node by node and edge by edge in list order, is kept in a reference file,
// so that a faster pass that changed the result, its order or an adjacency
// order the surfaces follow is caught.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unordered_map>

#include "scenery/taxiways/taxiway_graph.h"
#include "support/temp_folder.h"
#include "support/throwing_assertions.h"

namespace {

// A repeatable offset in [-span, span).
class CJitter {
public:
    double operator()(double span)
    {
        mSeed = mSeed * 1103515245u + 12345u;
        return static_cast<double>((mSeed >> 16) % 1000) / 500.0 * span - span;
    }

private:
    uint32_t mSeed = 7;
};

// Every fault the tidy mends: grid lines digitised one by one, so each
// junction is two nodes a few feet apart; stems that stop short of or run
// past the taxiway they meet; long diagonals over many edges; a runway with
// taxiways ending on it; and a node digitised twice within a foot.
void buildMessyAirport(CTaxiwayGraph& graph)
{
    // Each jitter draw and each new node gets a statement of its own: the
    // order in which a call's arguments are evaluated is up to the compiler,
    // and the fixture must be the same under every one. The order kept here
    // (later argument first) is the one the reference file was made with.
    CJitter jitter;
    auto at = [&graph](double x, double z) { return graph.FindOrAddNode(SVector(x, 0.0, z)); };
    constexpr int kLines = 6;
    constexpr double kSpacing = 400.0;
    for (int direction = 0; direction < 2; ++direction) {
        for (int line = 0; line < kLines; ++line) {
            CTaxiwayNode* previous = nullptr;
            for (int step = 0; step < kLines; ++step) {
                const double along = step * kSpacing + jitter(6.0);
                const double across = line * kSpacing + jitter(6.0);
                CTaxiwayNode* node = direction == 0 ? at(along, across) : at(across, along);
                if (previous) graph.AddEdge(previous, node, 60.0f, kTaxiwayEdgeTaxiway);
                previous = node;
            }
        }
    }
    // Stems from between the lines toward the line to their south, ending
    // within the taxiway's half width of its centreline.
    for (int k = 0; k < 8; ++k) {
        const double x = 200.0 + (k % 5) * kSpacing + jitter(40.0);
        const double z = 400.0 * (1 + k % 4) + jitter(25.0);
        CTaxiwayNode* foot = at(x, z);
        const double topX = x + jitter(30.0);
        graph.AddEdge(at(topX, z + 150.0), foot, 50.0f, kTaxiwayEdgeTaxiway);
    }
    // Diagonals of a few long edges that cross the grid's edges.
    const double diagonals[][4] = {{-100, -50, 2100, 1900}, {-80, 1950, 2050, 120}, {300, -120, 900, 2100}};
    for (const auto& d : diagonals) {
        const double middleZ = (d[1] + d[3]) / 2 + jitter(20.0);
        const double middleX = (d[0] + d[2]) / 2 + jitter(20.0);
        CTaxiwayNode* middle = at(middleX, middleZ);
        graph.AddEdge(at(d[0], d[1]), middle, 40.0f, kTaxiwayEdgeTaxiway);
        graph.AddEdge(middle, at(d[2], d[3]), 40.0f, kTaxiwayEdgeTaxiway);
    }
    // A runway south of the grid, and taxiways that end on it or beside it.
    CTaxiwayNode* runwayWest = at(-300.0, -400.0);
    CTaxiwayNode* runwayEast = at(2300.0, -400.0);
    graph.AddEdge(runwayWest, runwayEast, 150.0f, kTaxiwayEdgeRunway);
    for (int k = 0; k < 4; ++k) {
        const double x = k * 600.0 + jitter(10.0);
        CTaxiwayNode* onRunway = at(x, -400.0 + k * 12.0);
        const double topZ = jitter(5.0);
        const double topX = x + jitter(5.0);
        graph.AddEdge(at(topX, topZ), onRunway, 60.0f, kTaxiwayEdgeTaxiway);
    }
    // A ramp line whose end was digitised twice, half a foot apart, and a
    // line that routes without pavement.
    CTaxiwayNode* ramp = at(2400.0, 1000.0);
    graph.AddEdge(at(2800.0, 1000.0), ramp, 80.0f, kTaxiwayEdgeTaxiway);
    CTaxiwayNode* rampNorth = at(2400.0, 1400.0);
    graph.AddEdge(at(2400.0, 1000.5), rampNorth, 80.0f, kTaxiwayEdgeTaxiway);
    CTaxiwayNode* serviceSouth = at(2800.0, 600.0);
    CTaxiwayEdge* service = graph.AddEdge(at(2800.0, 1000.0), serviceSouth, 30.0f, 5);
    service->noPolygon = 1;
    ramp->flow = kTaxiwayFlowSource;
}

// The graph in list order: every node with its location, flow, colour and
// adjacency order, every edge with its ends, width, type, flags and colour.
std::string describe(const CTaxiwayGraph& graph)
{
    std::unordered_map<const void*, size_t> place;
    for (size_t i = 0; i < graph.GetNodes().size(); ++i) place[graph.GetNodes()[i]] = i;
    for (size_t i = 0; i < graph.GetEdges().size(); ++i) place[graph.GetEdges()[i]] = i;
    std::ostringstream out;
    char text[200];
    for (size_t i = 0; i < graph.GetNodes().size(); ++i) {
        const CTaxiwayNode* node = graph.GetNodes()[i];
        std::snprintf(text, sizeof text, "node %zu at %.12g %.12g %.12g flow %d colour %d edges", i, node->loc.x,
                      node->loc.y, node->loc.z, node->flow, node->colour);
        out << text;
        for (const CTaxiwayEdge* edge : node->adjacencyList) out << ' ' << place.at(edge);
        out << '\n';
    }
    for (size_t i = 0; i < graph.GetEdges().size(); ++i) {
        const CTaxiwayEdge* edge = graph.GetEdges()[i];
        std::snprintf(text, sizeof text, "edge %zu from %zu to %zu width %g type %d no polygon %d colour %d length %.9g\n",
                      i, place.at(edge->node1), place.at(edge->node2), edge->thickness, edge->type, edge->noPolygon,
                      edge->colour, edge->length);
        out << text;
    }
    return out.str();
}

TEST(TaxiwayTidy, AMessyAirportTidiesToItsReferenceGraph)
{
    test_support::ThrowingAssertions assertions;
    test_support::TempFolder folder;
    test_support::CurrentFolder inside(folder.path());
    CTaxiwayGraph graph;
    buildMessyAirport(graph);
    const int32_t digitisedNodes = graph.GetNodeCount();
    ASSERT_TRUE(graph.Tidy(5.0));
    // The fixture must give every pass work: junctions merged, pieces added.
    EXPECT_LT(graph.GetNodeCount(), digitisedNodes);
    const std::string actual = describe(graph);
    const std::filesystem::path reference = std::filesystem::path(ZAV_TEST_DATA_DIR) / "scenery/taxiway_tidy_messy.txt";
    const char* update = std::getenv("ZAV_UPDATE_GOLDEN");
    if (update && std::string(update) == "1") std::ofstream(reference, std::ios::binary) << actual;
    std::ifstream file(reference, std::ios::binary);
    ASSERT_TRUE(file) << reference;
    const std::string expected((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    EXPECT_EQ(actual, expected);
}

}  // namespace
