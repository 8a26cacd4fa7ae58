// Framework: setting the growable array's count (its capacity rounded up to the step) and freeing it.

#include "base/kov/kovarray.h"

#include "base/kov/kovreport.h"

void* kovArraySetSize(size_t n, KOVRA_ARRAY* array)
{
    if (n > array->capacity) {
        const size_t step = array->step ? array->step : 1;
        const size_t capacity = n / step * step + (n % step ? step : 0);
        if (capacity < n)
            _kovReportOutOfMemory();
        array->items = kovRealloc(array->allocator, array->items, kovAllocBytes(capacity, array->elementSize));
        array->capacity = capacity;
    }
    array->count = n;
    return array->items;
}

void kovArrayFree(KOVRA_ARRAY* array)
{
    if (array->items)
        kovFree(const_cast<KOVRA_ALLOCATOR*>(array->allocator), array->items);
    array->items = nullptr;
    array->count = 0;
    array->capacity = 0;
}
