#pragma once

#include <functional>
#include <iosfwd>
#include <string>
#include <type_traits>
#include <utility>

#include "lib/collections/map.h"
#include "lib/collections/set.h"
#include "lib/collections/vector.h"
#include "lib/error.h"
#include "lib/token_scanner.h"

namespace graph_detail {
// Whether T is an arc type (it has a member named from); node types have none.
template <typename T, typename = void>
struct IsArc : std::false_type {};
template <typename T>
struct IsArc<T, std::void_t<decltype(std::declval<T&>().from)>> : std::true_type {};
}  // namespace graph_detail

// The ordering of a graph's nodes and arcs, as a comparison object for Set and Map.
// Nodes: 0 for the same node, else by name (plain string order, so "A10" before "A2"), else by
// address. Arcs: 0 for the same arc, else by their from nodes, else by their to nodes, else by
// address. So the arcs leaving one node come in the order of the names of the nodes they enter.
class GraphComparator {
  public:
    template <typename N>
    static int compareNodes(const N* a, const N* b) {
        if (a == b)
            return 0;
        // One comparison of the names gives both the less-than and the greater-than test.
        int byName = a->name.compare(b->name);
        if (byName != 0)
            return byName < 0 ? -1 : 1;
        return std::less<const N*>()(a, b) ? -1 : 1;
    }

    template <typename A>
    static int compareArcs(const A* a, const A* b) {
        if (a == b)
            return 0;
        if (a->from != b->from)
            return compareNodes(a->from, b->from);
        if (a->to != b->to)
            return compareNodes(a->to, b->to);
        return std::less<const A*>()(a, b) ? -1 : 1;
    }

    // Three-way comparison of two nodes or of two arcs.
    template <typename T>
    int compare(const T* a, const T* b) const {
        if constexpr (graph_detail::IsArc<T>::value) {
            return compareArcs(a, b);
        } else {
            return compareNodes(a, b);
        }
    }

    // True when a comes before b.
    template <typename T>
    bool operator()(const T* a, const T* b) const {
        return compare(a, b) < 0;
    }
};

struct Arc;

// A named node of a Graph with the arcs that leave it, ordered by GraphComparator.
struct Node {
    Node();
    explicit Node(const std::string& name);

    std::string name;
    Set<Arc*> arcs;
};

// A directed arc of a Graph; it carries nothing besides its two ends.
struct Arc {
    Node* from = nullptr;
    Node* to = nullptr;
};

// Defined once Arc is complete, so that the arc ordering can see the arc's fields.
inline Node::Node() : arcs(GraphComparator()) {}
inline Node::Node(const std::string& name) : name(name), arcs(GraphComparator()) {}

// A directed graph of named nodes. NodeType needs the fields name (string) and arcs (Set of
// ArcType pointers); ArcType needs from and to (NodeType pointers). The graph owns every node and
// arc in it and deletes them in clear and in its destructor. Sets of nodes and arcs are kept in
// GraphComparator order. Name-based operations fail with "Graph class: No node named " + name
// before they change anything.
//
// Costs, for a graph of N nodes and E arcs, with d the number of arcs leaving the node named
// first and k the number of arcs between the two nodes: every set and map is a balanced tree,
// so a lookup, insertion or removal costs O(log) comparisons of its size, a comparison being
// one or two comparisons of names. Looking up a name costs O(log N); the name forms of the arc
// operations add two lookups to the costs given below. No operation walks a whole set except
// clear, the destructor and the iteration a caller does itself.
template <typename NodeType, typename ArcType>
class Graph {
  public:
    Graph() : nodes(GraphComparator()), arcs(GraphComparator()) {}

    // A graph owns its nodes and arcs, so it is not copied.
    Graph(const Graph&) = delete;
    Graph& operator=(const Graph&) = delete;

    virtual ~Graph() { clear(); }

    // Hooks for writing extra data of a node or an arc; they do nothing and nothing calls them.
    virtual void writeNodeExtras(std::ostream& /*out*/, NodeType* /*node*/) {}
    virtual void writeArcExtras(std::ostream& /*out*/, ArcType* /*arc*/) {}

    // Reads one entry of a textual graph: a node name (a word or a quoted string), optionally
    // followed by "-" (arcs both ways) or "->" (one arc) and a second node name. Nodes not yet in
    // the graph are created. Returns false when no node name comes first (the token is given back).
    // Fails with "scanGraphEntry: Missing node after " + the arrow when no node follows it.
    // O(log N) per node read, plus addArc's cost per arc added.
    virtual bool scanGraphEntry(TokenScanner& scanner);

    // Hook called for a node created by scanGraphEntry, before it is added; does nothing.
    virtual void readNodeExtras(TokenScanner& /*scanner*/, NodeType* /*node*/) {}

    // Hook called after scanGraphEntry added an entry's arcs (backward is null for "->");
    // does nothing.
    virtual void readArcExtras(TokenScanner& /*scanner*/, ArcType* /*forward*/,
                               ArcType* /*backward*/) {}

    // Creates and adds a node with that name and no arcs. Fails with
    // "addNode: node " + name + " already exists"; the graph is then unchanged. O(log N).
    NodeType* addNode(const std::string& name);

    // Adds the node, which the graph then owns. Fails as above when its name is taken; the node
    // then stays the caller's. O(log N).
    NodeType* addNode(NodeType* node);

    // The node with that name, or null. O(log N).
    NodeType* findNode(const std::string& name) const { return nodeMap.get(name); }

    // The node with that name. Fails with "Graph class: No node named " + name. O(log N).
    NodeType* requireNode(const std::string& name) const;

    // Adds an arc from the first node to the second, even when such an arc exists already.
    // The name form looks up name2 first, so when both are missing the message names name2.
    // O(log E + log d): one insertion into the graph's arcs and one into the first node's.
    ArcType* addArc(const std::string& name1, const std::string& name2);
    ArcType* addArc(NodeType* node1, NodeType* node2);
    ArcType* addArc(ArcType* arc);

    // Removes and deletes every arc from the first node to the second; nothing when there is none.
    // O(log d + k (log E + log d)): the arcs are found among the first node's arcs, not by a walk
    // of the graph's.
    void removeArc(const std::string& name1, const std::string& name2);
    void removeArc(NodeType* node1, NodeType* node2);

    // Takes the arc out of its from node's arcs and out of the graph, and deletes it.
    // O(log E + log d).
    void removeArc(ArcType* arc);

    // Whether some arc leads from the first node to the second. O(log d).
    bool hasArcBetween(const std::string& name1, const std::string& name2) const;
    bool hasArcBetween(NodeType* node1, NodeType* node2) const;

    // The live set of arcs leaving the node (callers that remove arcs while walking it walk a
    // copy). O(1) for the node form, O(log N) for the name form.
    Set<ArcType*>& arcsFrom(const std::string& name) { return requireNode(name)->arcs; }
    Set<ArcType*>& arcsFrom(NodeType* node) { return node->arcs; }

    // Every node and every arc of the graph, in GraphComparator order. O(1).
    const Set<NodeType*>& getNodeSet() const { return nodes; }
    const Set<ArcType*>& getArcSet() const { return arcs; }

    // Deletes every node and arc. O(N + E).
    void clear();

  private:
    // Reads a node name and returns its node (created if new), or null after giving the token
    // back when the token is neither a word nor a quoted string.
    NodeType* scanNode(TokenScanner& scanner);

    // One of the arcs from node1 to node2 (the first in GraphComparator order), or null.
    // O(log d) for d arcs leaving node1.
    ArcType* findArcBetween(NodeType* node1, NodeType* node2) const;

    Set<NodeType*> nodes;
    Set<ArcType*> arcs;
    Map<std::string, NodeType*> nodeMap;
    GraphComparator comparator;
};

template <typename NodeType, typename ArcType>
bool Graph<NodeType, ArcType>::scanGraphEntry(TokenScanner& scanner) {
    NodeType* first = scanNode(scanner);
    if (!first)
        return false;
    std::string token = scanner.readToken();
    if (token != "-" && token != "->") {
        scanner.pushBack(token);
        return true;
    }
    NodeType* second = scanNode(scanner);
    if (!second)
        error("scanGraphEntry: Missing node after " + token);
    ArcType* forward = addArc(first, second);
    ArcType* backward = token == "-" ? addArc(second, first) : nullptr;
    readArcExtras(scanner, forward, backward);
    return true;
}

template <typename NodeType, typename ArcType>
NodeType* Graph<NodeType, ArcType>::scanNode(TokenScanner& scanner) {
    std::string token = scanner.readToken();
    std::string name;
    switch (scanner.classifyToken(token)) {
        case TK_WORD:
            name = token;
            break;
        case TK_QUOTED:
            name = scanner.decodeQuoted(token);
            break;
        default:
            scanner.pushBack(token);
            return nullptr;
    }
    NodeType* node = findNode(name);
    if (node)
        return node;
    node = new NodeType();
    node->name = name;
    node->arcs = Set<ArcType*>(comparator);
    try {
        readNodeExtras(scanner, node);
        addNode(node);
    } catch (...) {
        delete node;
        throw;
    }
    return node;
}

template <typename NodeType, typename ArcType>
NodeType* Graph<NodeType, ArcType>::addNode(const std::string& name) {
    if (nodeMap.containsKey(name))
        error("addNode: node " + name + " already exists");
    NodeType* node = new NodeType();
    node->name = name;
    node->arcs = Set<ArcType*>(comparator);
    try {
        return addNode(node);
    } catch (...) {
        delete node;
        throw;
    }
}

template <typename NodeType, typename ArcType>
NodeType* Graph<NodeType, ArcType>::addNode(NodeType* node) {
    if (nodeMap.containsKey(node->name))
        error("addNode: node " + node->name + " already exists");
    nodes.add(node);
    nodeMap.put(node->name, node);
    return node;
}

template <typename NodeType, typename ArcType>
NodeType* Graph<NodeType, ArcType>::requireNode(const std::string& name) const {
    NodeType* node = findNode(name);
    if (!node)
        error("Graph class: No node named " + name);
    return node;
}

template <typename NodeType, typename ArcType>
ArcType* Graph<NodeType, ArcType>::addArc(const std::string& name1, const std::string& name2) {
    NodeType* node2 = requireNode(name2);
    NodeType* node1 = requireNode(name1);
    return addArc(node1, node2);
}

template <typename NodeType, typename ArcType>
ArcType* Graph<NodeType, ArcType>::addArc(NodeType* node1, NodeType* node2) {
    ArcType* arc = new ArcType();
    arc->from = node1;
    arc->to = node2;
    try {
        return addArc(arc);
    } catch (...) {
        delete arc;
        throw;
    }
}

template <typename NodeType, typename ArcType>
ArcType* Graph<NodeType, ArcType>::addArc(ArcType* arc) {
    arc->from->arcs.add(arc);
    arcs.add(arc);
    return arc;
}

template <typename NodeType, typename ArcType>
void Graph<NodeType, ArcType>::removeArc(const std::string& name1, const std::string& name2) {
    NodeType* node2 = requireNode(name2);
    NodeType* node1 = requireNode(name1);
    removeArc(node1, node2);
}

template <typename NodeType, typename ArcType>
void Graph<NodeType, ArcType>::removeArc(NodeType* node1, NodeType* node2) {
    // The arcs between the two nodes lie side by side in node1's arcs; each search finds the
    // first of those left.
    while (ArcType* arc = findArcBetween(node1, node2))
        removeArc(arc);
}

template <typename NodeType, typename ArcType>
void Graph<NodeType, ArcType>::removeArc(ArcType* arc) {
    arc->from->arcs.remove(arc);
    arcs.remove(arc);
    delete arc;
}

template <typename NodeType, typename ArcType>
bool Graph<NodeType, ArcType>::hasArcBetween(const std::string& name1,
                                             const std::string& name2) const {
    NodeType* node2 = requireNode(name2);
    NodeType* node1 = requireNode(name1);
    return hasArcBetween(node1, node2);
}

template <typename NodeType, typename ArcType>
bool Graph<NodeType, ArcType>::hasArcBetween(NodeType* node1, NodeType* node2) const {
    return findArcBetween(node1, node2) != nullptr;
}

template <typename NodeType, typename ArcType>
ArcType* Graph<NodeType, ArcType>::findArcBetween(NodeType* node1, NodeType* node2) const {
    // The first arc that does not come before every arc from node1 to node2 in GraphComparator
    // order (arcs whose ends come first, whatever their addresses); it is one of them, if any.
    ArcType* const* first = node1->arcs.firstNotBefore([node1, node2](ArcType* arc) {
        if (arc->from != node1)
            return GraphComparator::compareNodes(arc->from, node1) < 0;
        return arc->to != node2 && GraphComparator::compareNodes(arc->to, node2) < 0;
    });
    if (first == nullptr || (*first)->from != node1 || (*first)->to != node2)
        return nullptr;
    return *first;
}

template <typename NodeType, typename ArcType>
void Graph<NodeType, ArcType>::clear() {
    for (ArcType* arc : arcs)
        delete arc;
    for (NodeType* node : nodes)
        delete node;
    arcs.clear();
    nodes.clear();
    nodeMap.clear();
}
