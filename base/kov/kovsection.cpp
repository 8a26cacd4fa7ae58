// Framework: the recursive critical section, a recursive pthread mutex.

#include "base/kov/kovsection.h"

#include "base/kov/kovreport.h"

// Any failure, whether in making the attributes, setting the recursive type or initialising the
// mutex, ends in the fatal out-of-memory report.
void kovCriticalSectionInit(KOVRA_CRITICAL_SECTION* section)
{
    pthread_mutexattr_t attributes;
    bool ok = pthread_mutexattr_init(&attributes) == 0;
    if (ok) {
        ok = pthread_mutexattr_settype(&attributes, PTHREAD_MUTEX_RECURSIVE) == 0
            && pthread_mutex_init(&section->mutex, &attributes) == 0;
        // The attributes are destroyed once the mutex is made; the mutex keeps the recursive type
        // they gave it.
        pthread_mutexattr_destroy(&attributes);
    }
    if (!ok)
        _kovReportOutOfMemory();
}

void kovCriticalSectionDelete(KOVRA_CRITICAL_SECTION* section)
{
    pthread_mutex_destroy(&section->mutex);
}

void kovCriticalSectionEnter(KOVRA_CRITICAL_SECTION* section)
{
    pthread_mutex_lock(&section->mutex);
}

void kovCriticalSectionLeave(KOVRA_CRITICAL_SECTION* section)
{
    pthread_mutex_unlock(&section->mutex);
}
