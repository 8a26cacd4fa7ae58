#pragma once

#include "base/dbtl/dlist.h"

// The device's lists of live resources hold references that do not count.

template <class T>
void l3dListAdd(dbtl::DList<T>& list, T* record)
{
    list.AddTail(dbtl::rcptr<T>::Unowned(record));
}

template <class T>
void l3dListRemove(dbtl::DList<T>& list, T* record)
{
    for (auto position = list.GetHeadPosition(); position != list.GetEndPosition();
         position = list.GetNextPosition(position)) {
        if (list.GetAt(position).Get() == record) {
            list.RemoveAt(position);
            return;
        }
    }
}

// Detaches every record from its Direct3D object and its device, then
// empties the list.
template <class T>
void l3dListDetachAll(dbtl::DList<T>& list)
{
    for (auto position = list.GetHeadPosition(); position != list.GetEndPosition();
         position = list.GetNextPosition(position)) {
        list.GetAt(position)->_Detach();
    }
    list.RemoveAll();
}

// Calls `action` with every listed record, in list order.
template <class T, class Action>
void l3dListForEach(dbtl::DList<T>& list, Action action)
{
    for (auto position = list.GetHeadPosition(); position != list.GetEndPosition();
         position = list.GetNextPosition(position)) {
        action(*list.GetAt(position));
    }
}
