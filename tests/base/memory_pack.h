#pragma once

#include "base/pack/lfm.h"
#include "tests/base/memory_stream.h"

#include <map>
#include <string>

// A pack served from memory through the pack override: files by the name the
// pack layer asks for ("<pack>/<file>").
class MemoryPack : public LFmOverride {
public:
    bool IsDataExist(const char* name) override { return files.count(name) != 0; }
    bool OpenData(const char* path, dbtl::DData& stream, unsigned) override
    {
        const auto found = files.find(path);
        if (found == files.end())
            return false;
        stream.Close();
        return OpenMemoryStream(stream, found->second, path);
    }

    std::map<std::string, std::string> files;
};
