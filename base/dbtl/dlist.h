#pragma once

#include "base/dbtl/dobject.h"
#include "base/dbtl/rcptr.h"

#include <cstdint>

namespace dbtl {

// A node of a list: counted links to its neighbours and a counted reference
// to its element. Its destructor drops prev, then next; the element is
// dropped by the list operation that removes the node.
template <class T>
struct DNode {
    ~DNode()
    {
        prev.Release();
        next.Release();
    }

    rcptr<DNode> next;
    rcptr<DNode> prev;
    rcptr<T> data;
};

// Circular doubly linked list with a sentinel node made on first use. Nodes,
// links and elements are all counted: a position (a counted pointer to a
// node) stays valid while held, and an element lives while anybody holds it.
// A list, its positions and its nodes belong to one thread at a time.
template <class T>
class DList : public DObject {
public:
    using Position = rcptr<DNode<T>>;

    DList() = default;
    DList(const DList&) = delete;
    DList& operator=(const DList&) = delete;
    ~DList() override { _Destroy(); }

    void _InitSentinel()
    {
        if (sentinel_)
            return;
        sentinel_.Create();
        sentinel_->next = sentinel_;
        sentinel_->prev = sentinel_;
    }

    Position GetHeadPosition()
    {
        _InitSentinel();
        return sentinel_->next;
    }

    Position GetTailPosition()
    {
        _InitSentinel();
        return sentinel_->prev;
    }

    Position GetEndPosition()
    {
        _InitSentinel();
        return sentinel_;
    }

    Position GetNextPosition(const Position& position) const { return position->next; }

    // The element at a position; the end position gives an empty pointer.
    rcptr<T> GetAt(const Position& position) const { return position->data; }

    rcptr<T> GetHead() { return GetAt(GetHeadPosition()); }
    rcptr<T> GetTail() { return GetAt(GetTailPosition()); }

    Position InsertBefore(const Position& position, const rcptr<T>& element)
    {
        _InitSentinel();
        Position node;
        node.Create();
        node->next = position;
        node->prev = position->prev;
        node->data = element;
        node->prev->next = node;
        position->prev = node;
        ++count_;
        return node;
    }

    Position AddTail(const rcptr<T>& element) { return InsertBefore(GetEndPosition(), element); }

    // Removes the element at a position and returns the position after it.
    // The removed node keeps no links, so a position still held on it keeps
    // nothing else alive.
    Position RemoveAt(const Position& position)
    {
        _InitSentinel();
        if (position == sentinel_)
            return sentinel_;
        Position node = position;
        Position following = node->next;
        node->prev->next = node->next;
        node->next->prev = node->prev;
        --count_;
        node->data.Release();
        node->next.Release();
        node->prev.Release();
        return following;
    }

    void RemoveAll()
    {
        while (count_ != 0)
            RemoveAt(GetHeadPosition());
    }

    // Back to the never-used state; a position still held on the sentinel
    // keeps it alive until released.
    void _Destroy()
    {
        if (!sentinel_)
            return;
        RemoveAll();
        sentinel_->next.Release();
        sentinel_->prev.Release();
        sentinel_.Release();
    }

    std::uint32_t GetCount() const { return count_; }
    bool IsInUse() const { return static_cast<bool>(sentinel_); }

private:
    Position sentinel_;
    std::uint32_t count_ = 0;
};

} // namespace dbtl
