#pragma once

#include <pthread.h>

// Recursive critical section of the framework (the file layer and the
// worker registry use one each). Init before use, Delete after.
struct KOVRA_CRITICAL_SECTION {
    pthread_mutex_t mutex;
};

// A failure is a fatal "Error: Out of memory.".
void kovCriticalSectionInit(KOVRA_CRITICAL_SECTION* section);
void kovCriticalSectionDelete(KOVRA_CRITICAL_SECTION* section);
void kovCriticalSectionEnter(KOVRA_CRITICAL_SECTION* section);
void kovCriticalSectionLeave(KOVRA_CRITICAL_SECTION* section);

class KovSectionGuard {
public:
    explicit KovSectionGuard(KOVRA_CRITICAL_SECTION& section) : section_(section) { kovCriticalSectionEnter(&section_); }
    ~KovSectionGuard() { kovCriticalSectionLeave(&section_); }
    KovSectionGuard(const KovSectionGuard&) = delete;
    KovSectionGuard& operator=(const KovSectionGuard&) = delete;

private:
    KOVRA_CRITICAL_SECTION& section_;
};
