#pragma once

#include <cstddef>

// Intrusive circular doubly-linked list: the header is its own sentinel, and
// each element embeds a link at `nodeOffset`.
struct KOVRA_LIST_NODE {
    KOVRA_LIST_NODE* next;
    KOVRA_LIST_NODE* prev;
};

struct KOVRA_LIST {
    KOVRA_LIST_NODE head;
    size_t nodeOffset;
    size_t count;
    void (*release)(void* user, void* element); // or null
    void* user;
};

void kovListInit(KOVRA_LIST* list, size_t nodeOffset, void (*release)(void* user, void* element), void* user);

inline void* kovListElement(const KOVRA_LIST* list, KOVRA_LIST_NODE* node)
{
    return reinterpret_cast<char*>(node) - list->nodeOffset;
}

inline void kovListAddTail(KOVRA_LIST* list, KOVRA_LIST_NODE* node)
{
    node->next = &list->head;
    node->prev = list->head.prev;
    list->head.prev->next = node;
    list->head.prev = node;
    ++list->count;
}

inline void kovListAddHead(KOVRA_LIST* list, KOVRA_LIST_NODE* node)
{
    node->prev = &list->head;
    node->next = list->head.next;
    list->head.next->prev = node;
    list->head.next = node;
    ++list->count;
}

// Unlinks the node (the header itself is ignored), runs the release callback
// on its element and returns the node that followed it.
KOVRA_LIST_NODE* kovListRemove(KOVRA_LIST* list, KOVRA_LIST_NODE* node);

// Removes every node, first node first.
void kovListRemoveAll(KOVRA_LIST* list);
