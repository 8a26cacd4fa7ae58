// A libFuzzer target that overspends on purpose, for the test of the fuzz
// runner: the input "one <n>" makes a single allocation of n MiB, "total
// <n>" keeps n MiB in pieces of one MiB each (held for the rest of the run,
// as memory that some input's work never gives back); any other input costs
// nothing.
//
// After "total" the input waits, within the run's time for one input, for
// the memory check that libFuzzer makes once a second on a thread of its
// own: that check stops every other thread to list the heap, and one
// stopped inside the allocator or the dynamic loader would hold a lock the
// listing needs.

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr size_t MIB = size_t{1} << 20;

// Kept where the compiler cannot see it unused, so that the allocation is
// really made.
char* volatile lastAllocation = nullptr;

std::vector<std::unique_ptr<char[]>> heldPieces;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    char kind[8] = {};
    unsigned mebibytes = 0;
    if (std::sscanf(text.c_str(), "%7s %u", kind, &mebibytes) != 2)
        return 0;
    if (std::strcmp(kind, "one") == 0) {
        lastAllocation = new char[mebibytes * MIB];
        std::memset(lastAllocation, 1, mebibytes * MIB);
        delete[] lastAllocation;
    } else if (std::strcmp(kind, "total") == 0) {
        for (unsigned piece = 0; piece < mebibytes; ++piece) {
            heldPieces.emplace_back(new char[MIB]);
            std::memset(heldPieces.back().get(), 1, MIB);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    }
    return 0;
}
