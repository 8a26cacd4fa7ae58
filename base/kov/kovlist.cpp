// Framework: initialising the intrusive list and unlinking its nodes through the release callback.

#include "base/kov/kovlist.h"

void kovListInit(KOVRA_LIST* list, size_t nodeOffset, void (*release)(void* user, void* element), void* user)
{
    list->head.next = &list->head;
    list->head.prev = &list->head;
    list->nodeOffset = nodeOffset;
    list->count = 0;
    list->release = release;
    list->user = user;
}

KOVRA_LIST_NODE* kovListRemove(KOVRA_LIST* list, KOVRA_LIST_NODE* node)
{
    if (node == &list->head)
        return node;
    KOVRA_LIST_NODE* next = node->next;
    node->prev->next = next;
    next->prev = node->prev;
    --list->count;
    if (list->release)
        list->release(list->user, kovListElement(list, node));
    return next;
}

void kovListRemoveAll(KOVRA_LIST* list)
{
    while (list->count != 0)
        kovListRemove(list, list->head.next);
}
