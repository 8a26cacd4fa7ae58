#pragma once

#include "image/dbtl/dimage.h"

#include <cstdint>
#include <string>

// An image that writes its locks and unlocks into a shared log ("L" or "U"
// followed by its name) and can claim any pixel kind.
class LockLogImage : public dbtl::DImage {
public:
    LockLogImage(std::string& log, char name) : log_(log), name_(name) {}

    using DImage::LockTop;
    std::uint8_t* LockTop() override
    {
        log_ += 'L';
        log_ += name_;
        return DImage::LockTop();
    }
    void Unlock() override
    {
        log_ += 'U';
        log_ += name_;
    }
    std::uint32_t GetFormat() const override { return claimsKind_ ? claimedKind_ : DImage::GetFormat(); }

    void ClaimKind(std::uint32_t kind)
    {
        claimsKind_ = true;
        claimedKind_ = kind;
    }

private:
    std::string& log_;
    char name_;
    bool claimsKind_ = false;
    std::uint32_t claimedKind_ = 0;
};
