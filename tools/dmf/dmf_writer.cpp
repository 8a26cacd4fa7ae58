// dmf tool: building a "DMF " container from its members (header, directory, then the members' bytes).

#include "tools/dmf/dmf_writer.h"

#include "base/dbtl/dmfile.h"
#include "base/dbtl/dpath.h"

#include <limits>

namespace tools {

namespace {

// Writes the low 32 bits little-endian, so 0x01020304 is stored as 04 03 02 01. Build checks
// offsets against that limit first.
void PutU32(std::string& out, std::uint64_t value)
{
    for (int i = 0; i < 4; ++i)
        out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

std::string Lowered(const std::string& name)
{
    std::string copy = name;
    // Folds case with the reader's own routine so duplicates are judged as the reader judges them.
    dbtl::DMFile::_LowerName(copy.data());
    return copy;
}

} // namespace

bool DmfWriter::Add(const std::string& name, const std::string& bytes, std::string& error)
{
    if (name.size() > dbtl::DMFile::kMaxNameLength) {
        error = "member name longer than 263 bytes: " + name;
        return false;
    }
    if (name.find('\0') != std::string::npos) {
        error = "member name with a NUL byte";
        return false;
    }
    for (const Member& member : members_) {
        // "A.dat" and "a.DAT" collide.
        if (Lowered(member.name) == Lowered(name)) {
            error = "duplicate member name: " + name;
            return false;
        }
    }
    members_.push_back({name, bytes});
    return true;
}

bool DmfWriter::Build(std::string& out, std::string& error) const
{
    // Data starts after the 8-byte header and one directory entry per member of 12 + name bytes:
    // one 5-byte name puts it at 25.
    std::uint64_t offset = 8;
    for (const Member& member : members_)
        offset += 12 + member.name.size();
    out.clear();
    PutU32(out, dbtl::DMFile::kMagic);
    PutU32(out, members_.size());
    for (const Member& member : members_) {
        const std::uint64_t end = offset + member.bytes.size();
        // Checked before the entry is written, and a failure leaves the output empty.
        if (end > std::numeric_limits<std::uint32_t>::max()) {
            error = "container larger than 4 GiB";
            out.clear();
            return false;
        }
        PutU32(out, member.name.size());
        out += member.name;
        PutU32(out, offset);
        PutU32(out, member.bytes.size());
        offset = end;
    }
    // Data follows in directory order, so each offset computed above matches.
    for (const Member& member : members_)
        out += member.bytes;
    return true;
}

} // namespace tools
