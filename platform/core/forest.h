#pragma once

#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

inline constexpr int QGL_INVALID_ID = -1;

// Ordered trees in one pool of nodes. Ids count from 0 in order of creation.
// The roots are siblings of each other: they are the children of NONE.
template <typename VALUE>
class QGL_FOREST {
public:
    static constexpr int NONE = QGL_INVALID_ID;

    int size() const { return id_limit(); }
    bool empty() const { return size() == 0; }
    // Every id is below this.
    int id_limit() const { return static_cast<int>(m_nodes.size()); }
    void clear() { *this = QGL_FOREST(); }

    VALUE& operator[](int id) { return m_nodes[id].value; }
    const VALUE& operator[](int id) const { return m_nodes[id].value; }

    int first_root() const { return m_roots.first; }
    int parent(int id) const { return m_nodes[id].parent; }
    int first_child(int id) const { return id == NONE ? m_roots.first : m_nodes[id].children.first; }
    int next_sibling(int id) const { return m_nodes[id].next; }
    bool is_leaf(int id) const { return first_child(id) == NONE; }

    std::vector<int> roots() const { return children(NONE); }
    std::vector<int> children(int id) const
    {
        std::vector<int> ids;
        for (int child = first_child(id); child != NONE; child = next_sibling(child))
            ids.push_back(child);
        return ids;
    }

    // The node and everything below it, parents first and left to right; for NONE, the whole forest.
    std::vector<int> preorder(int top = NONE) const
    {
        std::vector<int> ids;
        for (int id = top == NONE ? first_root() : top; id != NONE; id = next_in_preorder(id, top))
            ids.push_back(id);
        return ids;
    }

    std::vector<int> leaves(int top = NONE) const
    {
        std::vector<int> ids = preorder(top);
        std::erase_if(ids, [this](int id) { return !is_leaf(id); });
        return ids;
    }

    int add_root(VALUE value) { return add_child(NONE, std::move(value)); }

    // A new child that stands before the child `before`, or last.
    int add_child(int parent_id, VALUE value, int before = NONE)
    {
        const int id = id_limit();
        m_nodes.push_back(NODE{std::move(value)});
        link(id, parent_id, before);
        return id;
    }

    // Makes the node, with everything below it, the last child of another.
    void move_subtree(int id, int new_parent)
    {
        unlink(id);
        link(id, new_parent, NONE);
    }

    // Sorts the roots, and the children of every node, by value.
    template <typename LESS = std::less<>>
    void sort(LESS less = {})
    {
        for (int id = NONE; id < id_limit(); ++id) {
            std::vector<int> ids = children(id);
            std::stable_sort(ids.begin(), ids.end(), [&](int a, int b) { return less((*this)[a], (*this)[b]); });
            for (int child : ids)
                move_subtree(child, id);
        }
    }

    // Walks both forests side by side, level by level: equal values are joined and the others copied in.
    // Two sorted forests give a sorted one.
    template <typename LESS = std::less<>>
    void merge(const QGL_FOREST& other, LESS less = {})
    {
        std::vector<std::pair<int, int>> joined{{NONE, NONE}};
        while (!joined.empty()) {
            const auto [own_parent, other_parent] = joined.back();
            joined.pop_back();
            int own = first_child(own_parent);
            for (int id = other.first_child(other_parent); id != NONE; id = other.next_sibling(id)) {
                while (own != NONE && less((*this)[own], other[id]))
                    own = next_sibling(own);
                if (own == NONE || less(other[id], (*this)[own]))
                    joined.emplace_back(add_child(own_parent, other[id], own), id);
                else
                    joined.emplace_back(std::exchange(own, next_sibling(own)), id);
            }
        }
    }

private:
    struct CHILDREN {
        int first = NONE;
        int last = NONE;
    };

    struct NODE {
        VALUE value{};
        CHILDREN children{};
        int previous = NONE;
        int next = NONE;
        int parent = NONE;
    };

    CHILDREN& children_of(int id) { return id == NONE ? m_roots : m_nodes[id].children; }

    int next_in_preorder(int id, int top) const
    {
        if (!is_leaf(id))
            return first_child(id);
        while (id != top && next_sibling(id) == NONE)
            id = parent(id);
        return id == top ? NONE : next_sibling(id);
    }

    void link(int id, int parent_id, int before)
    {
        CHILDREN& siblings = children_of(parent_id);
        NODE& node = m_nodes[id];
        node.parent = parent_id;
        node.next = before;
        node.previous = std::exchange(before == NONE ? siblings.last : m_nodes[before].previous, id);
        (node.previous == NONE ? siblings.first : m_nodes[node.previous].next) = id;
    }

    void unlink(int id)
    {
        const NODE& node = m_nodes[id];
        CHILDREN& siblings = children_of(node.parent);
        (node.previous == NONE ? siblings.first : m_nodes[node.previous].next) = node.next;
        (node.next == NONE ? siblings.last : m_nodes[node.next].previous) = node.previous;
    }

    std::vector<NODE> m_nodes;
    CHILDREN m_roots;
};
