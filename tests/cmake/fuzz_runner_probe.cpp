// A libFuzzer target that overspends on purpose, for the test of the fuzz
// runner. It serves only the first input that asks it for something, so
// that the inputs libFuzzer then makes from that one cost nothing:
//   "one <n>"            one allocation of n MiB, given back at once;
//   "hold <n>"           as much memory as brings the process to n MiB in
//                        all, held for the rest of the run, as memory that
//                        some input's work never gives back;
//   "hold <n> free <m>"  the same, then m MiB allocated and given back in
//                        pieces of 64 KiB, one at a time.
// Any other input costs nothing.

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

constexpr size_t MIB = size_t{1} << 20;

// Small enough for the allocator to keep its blocks for reuse, once the
// quarantine has let them go, rather than give them back to the system.
constexpr size_t FREED_PIECE = size_t{64} << 10;

// Kept where the compiler cannot see it unused, so that the allocation is
// really made.
char* volatile lastAllocation = nullptr;

bool served = false;

size_t residentMebibytes()
{
    std::FILE* statm = std::fopen("/proc/self/statm", "r");
    unsigned long pages = 0;
    unsigned long resident = 0;
    if (statm == nullptr || std::fscanf(statm, "%lu %lu", &pages, &resident) != 2)
        std::abort();
    std::fclose(statm);
    return resident * static_cast<size_t>(sysconf(_SC_PAGESIZE)) / MIB;
}

// Mapped and filled in one call, which the kernel serves without a page
// fault per 4 KiB. Touched a page at a time, the limit's worth of memory
// takes seconds of processor time on a virtual machine, where each fault
// costs tens of microseconds, and several times that in a loaded one.
void holdUntil(size_t mebibytes)
{
    const size_t resident = residentMebibytes();
    if (resident >= mebibytes)
        return;
    const size_t bytes = (mebibytes - resident) * MIB;
    if (mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0) == MAP_FAILED)
        std::abort();
}

void allocateAndFree(size_t mebibytes)
{
    for (size_t freed = 0; freed < mebibytes * MIB; freed += FREED_PIECE) {
        lastAllocation = new char[FREED_PIECE];
        std::memset(lastAllocation, 1, FREED_PIECE);
        delete[] lastAllocation;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (served)
        return 0;
    const std::string text(reinterpret_cast<const char*>(data), size);
    char kind[8] = {};
    unsigned mebibytes = 0;
    char then[8] = {};
    unsigned freed = 0;
    const int fields = std::sscanf(text.c_str(), "%7s %u %7s %u", kind, &mebibytes, then, &freed);
    if (fields == 2 && std::strcmp(kind, "one") == 0) {
        served = true;
        lastAllocation = new char[mebibytes * MIB];
        std::memset(lastAllocation, 1, mebibytes * MIB);
        delete[] lastAllocation;
    } else if (fields >= 2 && std::strcmp(kind, "hold") == 0) {
        served = true;
        holdUntil(mebibytes);
        if (fields == 4 && std::strcmp(then, "free") == 0)
            allocateAndFree(freed);
    }
    return 0;
}
