#pragma once

#include <array>
#include <cstdint>
#include <string>

// What the information text tells of the machine.
struct KOVRA_MSW_PLATFORM_FACTS {
    // The distribution's name and the kernel's release, then ", 32bit",
    // ", 64bit", ", IA64" or ", unknown-arch" by the machine.
    std::u16string os;
    // The kernel release's leading numbers ("6.1.0-18" gives 6, 1, 0, 18).
    std::array<uint32_t, 4> versionNumbers;
    // The kernel's version text.
    std::u16string versionText;
    uint64_t memoryFree;
    uint64_t memoryTotal;
    // The vendor's 12 characters: EBX, EDX and ECX of cpuid leaf 0, each
    // lowest byte first; EAX, EBX, EDX and ECX of leaf 1 (0 when there is no
    // leaf 1).
    std::array<char16_t, 12> vendor;
    std::array<uint32_t, 4> features;
    uint32_t processorCount;
    bool sse2;
};

KOVRA_MSW_PLATFORM_FACTS _kovMswConfigPlatformFacts();

// The information text's platform part.
std::u16string _kovMswConfigPlatformInfo(const KOVRA_MSW_PLATFORM_FACTS& facts);

// Parts of the facts, from the texts the system gives.
std::u16string _kovMswConfigOsName(const std::string& osRelease, const std::string& kernelRelease,
    const std::string& machine);
std::array<uint32_t, 4> _kovMswConfigVersionNumbers(const std::string& kernelRelease);
