#pragma once

#include "base/dbtl/ddata_override.h"

struct KOVRA_FILE;

// A base-library stream back end over one handle of the framework's virtual
// file layer, so that the 3D engine and the sound streams read the game's
// archives and disk files through dbtl::DData. The back end owns the handle.
// Failures go back to the stream as -1 or false; the stream decides whether
// to throw.
class DDataKovra : public dbtl::DDataOverride {
public:
    explicit DDataKovra(KOVRA_FILE* handle) : handle_(handle) {}
    DDataKovra(const DDataKovra&) = delete;
    DDataKovra& operator=(const DDataKovra&) = delete;
    ~DDataKovra() override;

    std::int64_t Write(const void* data, std::int64_t size) override;
    std::int64_t Read(void* buffer, std::int64_t size) override;
    // Origins kFromStart and kFromEnd; any other is from the current position.
    bool Seek(std::int64_t position, int origin) override;
    std::int64_t Tell() override;
    std::int64_t GetSize() override;
    bool SetEnd() override;
    bool Flush() override;

private:
    KOVRA_FILE* handle_;
};
