#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Builds "DMF " container bytes by hand, including the malformed ones the
// writer in tools/ refuses to make.
struct DmfEntry {
    std::string name;
    std::uint32_t offset;
    std::uint32_t size;
    std::uint32_t nameLength = UINT32_MAX; // UINT32_MAX: the name's own length
};

inline void PutU32(std::string& out, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

inline std::string DmfDirectory(const std::vector<DmfEntry>& entries, std::uint32_t magic = 0x20464D44)
{
    std::string out;
    PutU32(out, magic);
    PutU32(out, static_cast<std::uint32_t>(entries.size()));
    for (const DmfEntry& e : entries) {
        PutU32(out, e.nameLength == UINT32_MAX ? static_cast<std::uint32_t>(e.name.size()) : e.nameLength);
        out += e.name;
        PutU32(out, e.offset);
        PutU32(out, e.size);
    }
    return out;
}

// A container whose members follow the directory, in order.
inline std::string DmfContainer(const std::vector<std::pair<std::string, std::string>>& members)
{
    std::uint32_t offset = 8;
    for (const auto& member : members)
        offset += 12 + static_cast<std::uint32_t>(member.first.size());
    std::vector<DmfEntry> entries;
    std::string data;
    for (const auto& member : members) {
        entries.push_back({member.first, offset + static_cast<std::uint32_t>(data.size()),
                           static_cast<std::uint32_t>(member.second.size())});
        data += member.second;
    }
    return DmfDirectory(entries) + data;
}
