/*
 * Shared fixture for the image loader tests. It starts the base library, routes reports into a
 * list the test can compare, writes image and side-file bytes into a temporary directory, and
 * opens the image for reading. Files opened through openImage are tracked and closed in TearDown
 * before the base library shuts down.
 */
#pragma once

#include "png_writer.h"

#include "base/kov/kovbase.h"
#include "base/kov/kovfile.h"
#include "base/kov/kovreport.h"
#include "platform/kovimage/kovimage.h"
#include "tests/base/kov_test_support.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// A directory holding "image.png" and, when given, its side file
// "image.ait"; reports are collected instead of shown.
class KovImageTest : public ::testing::Test {
public:
    struct Report {
        int32_t level;
        std::u16string text;
        // The defaulted equality lets whole report lists be compared with EXPECT_EQ.
        bool operator==(const Report&) const = default;
    };

protected:
    void SetUp() override
    {
        kovBaseInit();
        // The list is static and outlives each test, so it is emptied before the sink is set.
        reports().clear();
        // The lambda captures nothing, so it reaches the list through the static accessor rather
        // than through the fixture.
        kovReportSetSink([](int32_t level, const char16_t* text) { reports().push_back({level, text}); });
    }
    void TearDown() override
    {
        // Files are closed before kovBaseTerm, while the base library is still running.
        for (KOVRA_FILE* file : opened_)
            kovFileClose(file);
        kovReportSetSink(nullptr);
        kovBaseTerm();
    }

    static std::vector<Report>& reports()
    {
        static std::vector<Report> list;
        return list;
    }

    void writeImage(const std::string& png) { writeBytes("image.png", png); }
    void writeSideFile(const std::string& text) { writeBytes("image.ait", text); }
    void writeBytes(const std::string& name, const std::string& bytes)
    {
        // The bytes are written unchanged, so malformed or partial data can be tested.
        kovtest::writeFile(temp / name, kovtest::Bytes(bytes.begin(), bytes.end()));
    }

    // The image, opened for reading; closed by TearDown.
    KOVRA_FILE* openImage()
    {
        // A failed open returns null and is not tracked.
        KOVRA_FILE* file = kovFileOpen(KOV_FILE_READ, kovtest::widen(temp / "image.png").c_str(), 0);
        if (file)
            opened_.push_back(file);
        return file;
    }

    kovtest::TempDir temp;

private:
    std::vector<KOVRA_FILE*> opened_;
};

// An RGBA picture of the size, every pixel (x, y, x + y, 0x80).
inline kovimage_test::PngPicture rgbaPicture(uint32_t width, uint32_t height)
{
    kovimage_test::PngPicture picture;
    picture.width = width;
    picture.height = height;
    // Each channel is masked to 8 bits, so pixel (300, 2) is (44, 2, 46, 0x80).
    for (uint32_t y = 0; y < height; ++y) {
        for (uint32_t x = 0; x < width; ++x)
            picture.samples.insert(picture.samples.end(), {uint16_t(x & 0xFF), uint16_t(y & 0xFF), uint16_t((x + y) & 0xFF), 0x80});
    }
    return picture;
}
