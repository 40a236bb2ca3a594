/*
 * Tests the graph of named nodes and directed arcs, from its ordering up to reading it from text.
 * Nodes and arcs are kept in sets sorted by GraphComparator, so the expected strings depend on
 * name order and not on the order of insertion. Two nodes may be joined by several arcs, and
 * removal by endpoints takes them together. Failures are checked by their message and by the graph
 * being unchanged afterwards. The last group feeds a TokenScanner to scanGraphEntry, which adds
 * one node or one link per call and hands back a token it cannot use.
 */
#include "lib/collections/graph.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "lib/error.h"
#include "lib/token_scanner.h"
#include "tests/support/test_helpers.h"

namespace {

using CellGraph = Graph<Node, Arc>;

using test_helpers::failureOf;

// The names of the nodes the arcs enter, in the set's order.
std::string targets(const Set<Arc*>& arcs) {
    std::string s;
    for (Arc* arc : arcs)
        s += arc->to->name + " ";
    return s;
}

// Every arc of the graph as from>to, in the graph's order.
std::string allArcs(const CellGraph& g) {
    std::string s;
    for (Arc* arc : g.getArcSet())
        s += arc->from->name + ">" + arc->to->name + " ";
    return s;
}

TEST(GraphComparatorTest, OrdersNodesByNameThenAddress) {
    // Both nodes sit in one array so that their address order is known: nodes[0] is the lower.
    Node nodes[2];
    nodes[0].name = "A2";
    nodes[1].name = "A10";
    GraphComparator cmp;
    // Names compare as text, not as numbers: A10 sorts before A2 because '1' is less than '2'.
    EXPECT_GT(cmp.compare(&nodes[0], &nodes[1]), 0);
    EXPECT_LT(cmp.compare(&nodes[1], &nodes[0]), 0);
    EXPECT_TRUE(cmp(&nodes[1], &nodes[0]));
    EXPECT_EQ(cmp.compare(&nodes[0], &nodes[0]), 0);
    nodes[1].name = "A2";  // equal names: the lower address comes first
    EXPECT_LT(cmp.compare(&nodes[0], &nodes[1]), 0);
    EXPECT_GT(cmp.compare(&nodes[1], &nodes[0]), 0);
}

TEST(GraphComparatorTest, OrdersArcsByFromThenToThenAddress) {
    Node a("A"), b("B"), c("C");
    // By index these are B>A, A>C, A>B and A>B. Sorting puts the two equal arcs first, in address
    // order 2 then 3, followed by A>C and B>A, hence "2310".
    Arc arcs[4] = {{&b, &a}, {&a, &c}, {&a, &b}, {&a, &b}};
    Set<Arc*> s{GraphComparator()};
    for (Arc& arc : arcs)
        s.add(&arc);
    std::string order;
    // Subtracting the start of the array turns the pointer back into the arc's index.
    for (Arc* arc : s)
        order += std::to_string(arc - arcs);
    EXPECT_EQ(order, "2310");
}

TEST(GraphTest, ArcsLeavingANodeComeInNameOrder) {
    CellGraph g;
    for (const char* n : {"A1", "B1", "A10", "A2"})
        g.addNode(n);
    // Added in the order B1, A10, A2, so the sorted result cannot come from insertion order.
    g.addArc("A1", "B1");
    g.addArc("A1", "A10");
    g.addArc("A1", "A2");
    EXPECT_EQ(targets(g.arcsFrom("A1")), "A10 A2 B1 ");
    EXPECT_EQ(targets(g.arcsFrom("B1")), "");
    std::string nodes;
    for (Node* n : g.getNodeSet())
        nodes += n->name + " ";
    EXPECT_EQ(nodes, "A1 A10 A2 B1 ");
}

TEST(GraphTest, DoubleArcsAreRemovedTogether) {
    CellGraph g;
    Node* a = g.addNode("A");
    Node* b = g.addNode("B");
    Arc* first = g.addArc("A", "B");
    // The overload taking nodes must behave like the one taking names, and it must add a second
    // arc even though one with the same ends exists.
    Arc* second = g.addArc(a, b);
    g.addArc("B", "A");
    EXPECT_NE(first, second);
    EXPECT_EQ(g.arcsFrom(a).size(), 2);
    EXPECT_EQ(allArcs(g), "A>B A>B B>A ");

    // One call removes both parallel arcs, but leaves B>A, which runs the other way.
    g.removeArc("A", "B");
    EXPECT_TRUE(g.arcsFrom(a).isEmpty());
    EXPECT_FALSE(g.hasArcBetween("A", "B"));
    EXPECT_TRUE(g.hasArcBetween("B", "A"));
    EXPECT_EQ(allArcs(g), "B>A ");

    g.removeArc("A", "B");  // nothing left between them: nothing happens
    EXPECT_EQ(allArcs(g), "B>A ");
}

// A node with arcs to many nodes, some doubled, among nodes whose names sort next to each other:
// each removal takes exactly the arcs between its two nodes, and the rest stay in order.
TEST(GraphTest, ArcsAmongManyAreFoundAndRemovedExactly) {
    CellGraph g;
    Node* from = g.addNode("A1");
    Node* other = g.addNode("B1");
    std::vector<std::string> names;
    for (int i = 0; i < 150; i++) {
        names.push_back("C" + std::to_string(i));
        g.addNode(names.back());
    }
    std::string expected;
    for (const std::string& name : names)
        g.addArc("B1", name);  // the same targets from another node stay untouched
    // A1 gets an arc to each even target, and a second one to multiples of 6, such as C0, C6 and
    // C12.
    for (size_t i = 0; i < names.size(); i += 2) {
        g.addArc("A1", names[i]);
        if (i % 3 == 0)
            g.addArc(from, g.requireNode(names[i]));
    }
    for (size_t i = 0; i < names.size(); i++) {
        SCOPED_TRACE(names[i]);
        EXPECT_EQ(g.hasArcBetween("A1", names[i]), i % 2 == 0);
        EXPECT_FALSE(g.hasArcBetween(names[i], "A1"));
    }
    EXPECT_FALSE(g.hasArcBetween("A1", "A1"));
    EXPECT_FALSE(g.hasArcBetween("A1", "B1"));
    // Steps through multiples of 4, so some removals take one arc (C4) and others take two (C12).
    for (size_t i = 0; i < names.size(); i += 4)
        g.removeArc("A1", names[i]);
    // What is left from A1: the even targets not divisible by 4, doubled where divisible by 6,
    // in name order; B1 keeps all of its arcs.
    std::vector<std::string> left;
    // Leaves the 37 indices 2, 6, 10 up to 146. Twelve of them, 6, 18 up to 138, are doubled, so
    // left ends up with 49 entries.
    for (size_t i = 0; i < names.size(); i++) {
        if (i % 2 == 0 && i % 4 != 0) {
            left.push_back(names[i]);
            if (i % 3 == 0)
                left.push_back(names[i]);
        }
    }
    // Text order differs from the numeric order of the loop: C10 comes before C2.
    std::sort(left.begin(), left.end());
    for (const std::string& name : left)
        expected += name + " ";
    EXPECT_EQ(targets(g.arcsFrom(from)), expected);
    EXPECT_EQ(g.arcsFrom(other).size(), 150);
    // 150 arcs from B1 plus 49 from A1, 199 in total; a removal that touched the graph's set but
    // not the node's, or the reverse, would show up here or above.
    EXPECT_EQ(g.getArcSet().size(), 150 + static_cast<int>(left.size()));
    for (size_t i = 0; i < names.size(); i++)
        EXPECT_EQ(g.hasArcBetween(from, g.requireNode(names[i])), i % 2 == 0 && i % 4 != 0);
}

TEST(GraphTest, HasArcBetweenFollowsDirection) {
    CellGraph g;
    g.addNode("A");
    g.addNode("B");
    g.addArc("B", "A");
    EXPECT_FALSE(g.hasArcBetween("A", "B"));
    EXPECT_TRUE(g.hasArcBetween("B", "A"));
}

TEST(GraphTest, ArcsFromIsTheLiveSet) {
    CellGraph g;
    g.addNode("A");
    g.addNode("B");
    g.addNode("C");
    // Taken while the node has no arcs. The reference must go on showing the later additions and
    // removals.
    Set<Arc*>& live = g.arcsFrom("A");
    g.addArc("A", "C");
    EXPECT_EQ(targets(live), "C ");
    // Walking a copy while removing arcs, as the model does.
    g.addArc("A", "B");
    // The removals below change the live set, so iterating over that set directly would pull nodes
    // out from under its iterator.
    Set<Arc*> copy = live;
    std::string removed;
    for (Arc* arc : copy) {
        // The name is copied first so that nothing is read through the arc once removeArc has run.
        std::string to = arc->to->name;
        removed += to + " ";
        g.removeArc("A", to);
    }
    EXPECT_EQ(removed, "B C ");
    EXPECT_TRUE(live.isEmpty());
    EXPECT_TRUE(g.getArcSet().isEmpty());
}

TEST(GraphTest, NameOperationsOnMissingNodesFailNamingTheSecondName) {
    CellGraph g;
    g.addNode("A");
    struct Case {
        const char* what;
        std::function<void()> action;
        const char* message;
    };
    // With both names missing the message reports Y, the second argument; X is reported only when
    // the other name exists.
    const Case cases[] = {
        {"addArc both missing", [&] { g.addArc("X", "Y"); }, "Graph class: No node named Y"},
        {"removeArc both missing", [&] { g.removeArc("X", "Y"); }, "Graph class: No node named Y"},
        {"hasArcBetween both missing", [&] { g.hasArcBetween("X", "Y"); },
         "Graph class: No node named Y"},
        {"addArc first missing", [&] { g.addArc("X", "A"); }, "Graph class: No node named X"},
        {"addArc second missing", [&] { g.addArc("A", "Y"); }, "Graph class: No node named Y"},
        {"arcsFrom", [&] { g.arcsFrom("Q"); }, "Graph class: No node named Q"},
        {"requireNode", [&] { g.requireNode("Q"); }, "Graph class: No node named Q"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(failureOf(c.action), c.message);
    }
    // None of the failed calls may leave a node or an arc behind, so A is still the single node.
    EXPECT_TRUE(g.getArcSet().isEmpty());
    EXPECT_EQ(g.getNodeSet().size(), 1);
    EXPECT_EQ(g.findNode("X"), nullptr);
}

TEST(GraphTest, AddingATakenNameFailsAndKeepsTheNode) {
    CellGraph g;
    Node* a = g.addNode("A");
    g.addNode("B");
    g.addArc("A", "B");
    EXPECT_EQ(failureOf([&] { g.addNode("A"); }), "addNode: node A already exists");
    // Ownership passes to the graph only if addNode succeeds. Here it throws, so the test has to
    // delete the node itself.
    Node* stray = new Node("B");
    EXPECT_EQ(failureOf([&] { g.addNode(stray); }), "addNode: node B already exists");
    delete stray;  // still the caller's
    // The original node must remain, at the same address and with its arc, rather than being
    // replaced by an equal one.
    EXPECT_EQ(g.findNode("A"), a);
    EXPECT_EQ(g.requireNode("A"), a);
    EXPECT_EQ(targets(g.arcsFrom("A")), "B ");
    EXPECT_EQ(g.getNodeSet().size(), 2);
}

TEST(GraphTest, ClearDeletesEverything) {
    CellGraph g;
    g.addNode("A");
    g.addNode("B");
    // The arcs form a cycle, so clear has to cope with nodes that point at each other.
    g.addArc("A", "B");
    g.addArc("B", "A");
    g.clear();
    EXPECT_EQ(g.findNode("A"), nullptr);
    EXPECT_TRUE(g.getNodeSet().isEmpty());
    EXPECT_TRUE(g.getArcSet().isEmpty());
    g.addNode("A");  // the name is free again
    EXPECT_NE(g.findNode("A"), nullptr);
}

// Records what the reading hooks were handed.
class RecordingGraph : public CellGraph {
  public:
    // Called for a newly created node. A name that appears again later in the text is not recorded
    // a second time.
    void readNodeExtras(TokenScanner&, Node* node) override { created += node->name + " "; }
    // The backward arc is null for a one-way "->" entry and set for a "-" entry, which makes an
    // arc in each direction.
    void readArcExtras(TokenScanner&, Arc* forward, Arc* backward) override {
        entries += forward->from->name + ">" + forward->to->name;
        if (backward)
            entries += "+" + backward->from->name + ">" + backward->to->name;
        entries += " ";
    }
    std::string created;
    std::string entries;
};

TEST(ScanGraphEntryTest, ReadsEntriesOfEveryForm) {
    RecordingGraph g;
    TokenScanner scanner;
    scanner.skipSpaces();
    scanner.quoteMode();
    // Makes "->" a single token. A "-" on its own is also valid and means a two-way link, so the
    // two must be told apart.
    scanner.defineOperator("->");
    scanner.setSource("A -> B  B - C  \"two words\" -> A  D  A -> B");
    int entries = 0;
    // Five entries are read: A -> B, B - C, "two words" -> A, the lone D, and A -> B again. The
    // call after them finds no node and returns false.
    while (g.scanGraphEntry(scanner))
        entries++;
    EXPECT_EQ(entries, 5);
    EXPECT_EQ(g.created, "A B C two words D ");
    EXPECT_EQ(g.entries, "A>B B>C+C>B two words>A A>B ");
    // Five arcs result: B - C supplies two, D none, and the repeated A -> B adds a parallel arc.
    EXPECT_EQ(allArcs(g), "A>B A>B B>C C>B two words>A ");
    EXPECT_NE(g.findNode("D"), nullptr);
    EXPECT_EQ(scanner.readToken(), "");
}

TEST(ScanGraphEntryTest, LoneNodeGivesBackTheNextToken) {
    CellGraph g;
    TokenScanner scanner("A ; B");
    scanner.skipSpaces();
    // To see whether an arrow follows A, the scanner must be read one token ahead; the semicolon
    // is neither arrow nor name, so it goes back for the caller.
    EXPECT_TRUE(g.scanGraphEntry(scanner));
    EXPECT_EQ(scanner.readToken(), ";");
    EXPECT_TRUE(g.scanGraphEntry(scanner));
    EXPECT_TRUE(g.getArcSet().isEmpty());
    EXPECT_EQ(g.getNodeSet().size(), 2);
}

TEST(ScanGraphEntryTest, NoNodeReturnsFalseAndGivesTheTokenBack) {
    CellGraph g;
    TokenScanner scanner("; A");
    scanner.skipSpaces();
    // Finding no node at the start is a normal end of input and returns false, unlike a missing
    // node after an arrow, which throws.
    EXPECT_FALSE(g.scanGraphEntry(scanner));
    EXPECT_EQ(scanner.readToken(), ";");
    EXPECT_TRUE(g.getNodeSet().isEmpty());
}

TEST(ScanGraphEntryTest, ArrowWithoutSecondNodeFails) {
    struct Case {
        const char* text;
        const char* message;
    };
    const Case cases[] = {
        {"A ->", "scanGraphEntry: Missing node after ->"},
        {"A - ;", "scanGraphEntry: Missing node after -"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        CellGraph g;
        TokenScanner scanner(c.text);
        scanner.skipSpaces();
        scanner.defineOperator("->");
        EXPECT_EQ(failureOf([&] { g.scanGraphEntry(scanner); }), c.message);
        EXPECT_TRUE(g.getArcSet().isEmpty());
    }
}

TEST(ScanGraphEntryTest, QuotedNamesAreDecoded) {
    CellGraph g;
    // The scanner sees a name in double quotes with an escaped quote inside, and one in single
    // quotes containing a space. The graph must store the decoded text, without the surrounding
    // quotes.
    TokenScanner scanner("\"a\\\"b\" - 'c d'");
    scanner.skipSpaces();
    scanner.quoteMode();
    EXPECT_TRUE(g.scanGraphEntry(scanner));
    EXPECT_TRUE(g.hasArcBetween("a\"b", "c d"));
    EXPECT_TRUE(g.hasArcBetween("c d", "a\"b"));
}

}  // namespace
