#pragma once

#include "base/dbtl/ddata.h"
#include "base/dbtl/dlist.h"
#include "base/dbtl/dobject.h"
#include "base/dbtl/dpath.h"
#include "base/dbtl/dsection.h"

#include <cstdint>
#include <string>
#include <vector>

namespace dbtl {

// Reader of "DMF " containers: a little-endian header (magic, member count),
// a directory of (name length, name, offset, size) entries and the members'
// bytes anywhere in the file. Opening reads only the directory; each member
// becomes a window onto the container, read in place. Member names are
// compared without regard to ASCII case.
class DMFile : public DObject {
public:
    static constexpr std::uint32_t kMagic = 0x20464D44; // "DMF "
    static constexpr std::uint32_t kMaxNameLength = kPathSize - 1;

    struct DMFileINFO {
        std::uint32_t nameLength = 0;
        char name[kPathSize] = {}; // lower-cased
        std::uint8_t bucket = 0;   // 8-bit sum of the name's bytes
        DData window;
        DMFileINFO* nextInBucket = nullptr;
    };

    DMFile();
    ~DMFile() override;
    DMFile(const DMFile&) = delete;
    DMFile& operator=(const DMFile&) = delete;

    // Reads the directory. A container with any bad entry is refused whole
    // (false, never an exception); an open container is closed and false
    // returned.
    bool Open(DData& source);
    bool OpenPath(const char* path);
    // Makes the closed stream `out` a window onto the named member.
    bool OpenData(DData& out, const char* name);

    DMFileINFO* _Find(const char* name);
    bool _OpenEntry(DData& out, DMFileINFO* entry);
    bool _AddEntry(const char* name, DData& member);
    // ASCII letters to lower case in place; double-byte characters unchanged.
    static void _LowerName(char* text);

    bool IsOpen() const { return open_; }
    // Member names (lower-cased) and sizes in directory order.
    std::vector<std::pair<std::string, std::int64_t>> ListEntries();

private:
    void Close();

    bool open_ = false;
    DData container_;
    DSection lock_;
    DList<DMFileINFO> entries_;
    DMFileINFO* buckets_[256] = {};
};

} // namespace dbtl
