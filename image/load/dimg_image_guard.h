#pragma once

#include "image/dbtl/dimage.h"

// Scope guards of a reader that fills an image: a reader that fails after
// creating the image releases it, so the next reader of the chain starts from
// an empty image, and a locked image is unlocked once on every way out.

class DimgCreatedImage {
public:
    explicit DimgCreatedImage(dbtl::DImage& image) : image_(image) {}
    ~DimgCreatedImage()
    {
        if (!kept_) {
            image_.Release();
        }
    }
    DimgCreatedImage(const DimgCreatedImage&) = delete;
    DimgCreatedImage& operator=(const DimgCreatedImage&) = delete;

    void Keep() { kept_ = true; }

private:
    dbtl::DImage& image_;
    bool kept_ = false;
};

class DimgLockedImage {
public:
    explicit DimgLockedImage(dbtl::DImage& image) : image_(image), top_(image.LockTop()) {}
    ~DimgLockedImage() { image_.Unlock(); }
    DimgLockedImage(const DimgLockedImage&) = delete;
    DimgLockedImage& operator=(const DimgLockedImage&) = delete;

    std::uint8_t* Top() const { return top_; }

private:
    dbtl::DImage& image_;
    std::uint8_t* top_;
};
