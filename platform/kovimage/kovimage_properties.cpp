// Image module: an image's default properties and the "@prop" lines of its "ait" side file.

#include "platform/kovimage/kovimage.h"

#include "base/kov/kovfile.h"
#include "base/kov/kovnumber.h"
#include "base/kov/kovpath.h"
#include "base/kov/kovreport.h"
#include "base/kov/kovstr.h"
#include "base/kov/kovtoken.h"

#include <array>
#include <iterator>
#include <vector>

namespace {

// Names the function in every warning about a side file.
constexpr const char* kTag = "_kovImageLoadCommonInfo";
// Units kept of a "cellCount" or "blend" value, terminator included.
constexpr size_t kValueCapacity = 32;

// What one "@prop" line gives.
struct LineOptions {
    // Both can be set by one line; applyOptions lets noAlpha win.
    bool alpha = false;
    bool noAlpha = false;
    // Zero-filled, so an empty value means the option was not given and the info keeps its current
    // setting.
    std::array<char16_t, kValueCapacity> cellCount{};
    std::array<char16_t, kValueCapacity> blend{};
};

// Accepts the ASCII equals sign and its full-width form.
bool isEquals(char16_t c)
{
    return c == u'=' || c == 0xFF1D;
}

// Example: 64 & 63 gives 0, so it is a power of two; 48 & 47 gives 32, so it is not. A value of 0
// also passes.
bool isPowerOfTwo(uint32_t value)
{
    return (value & (value - 1)) == 0;
}

// Reads the options of a "@prop" line. False, after the warning, at an
// unknown option: nothing of the line applies then.
bool readOptions(const char16_t* position, int32_t line, LineOptions& options)
{
    std::array<char16_t, KOV_FILE_LINE + 1> key;
    for (;;) {
        position = kovStrGetToken(position, key.data(), key.size(), true);
        // An empty token ends the line and its options are applied.
        if (key[0] == 0)
            return true;
        // Stays empty when no equals sign follows. A cellCount or blend without one therefore sets
        // nothing, and a later one on the same line overrides an earlier one.
        std::array<char16_t, kValueCapacity> value{};
        position = kovStrSkipSpace(position);
        if (isEquals(*position))
            position = kovStrGetToken(position + 1, value.data(), value.size(), false);
        if (kovStrEqualNoCaseN(key.data(), u"alpha", -1)) {
            options.alpha = true;
        } else if (kovStrEqualNoCaseN(key.data(), u"noalpha", -1)) {
            options.noAlpha = true;
        } else if (kovStrEqualNoCaseN(key.data(), u"cellCount", -1)) {
            options.cellCount = value;
        } else if (kovStrEqualNoCaseN(key.data(), u"blend", -1)) {
            options.blend = value;
        } else {
            // Returning before applyOptions drops every option of the line, including those that
            // came before the unknown one.
            kovReport(KOV_REPORT_WARNING, u"Warning: [%s] [line:%d] 認識できないオプション(%ls)", kTag, line, key.data());
            return false;
        }
    }
}

void applyOptions(const LineOptions& options, KOVRA_IMAGE_INFO& info)
{
    // noAlpha beats alpha when a line has both.
    if (options.noAlpha)
        info.flags &= ~KOV_IMAGE_ALPHA;
    else if (options.alpha)
        info.flags |= KOV_IMAGE_ALPHA;
    if (options.cellCount[0] != 0) {
        // A quoted value holds both counts, blanks before and between them.
        const char16_t* end = nullptr;
        // Example: cellCount="4 2" gives cellCountX 4 and cellCountY 2. The second count is parsed
        // from where the first one ended.
        info.cellCountX = kovStrToUnsigned(options.cellCount.data(), KOV_NUMBER_AFTER_BLANKS, &end);
        info.cellCountY = kovStrToUnsigned(end, KOV_NUMBER_AFTER_BLANKS, &end);
    }
    if (options.blend[0] != 0) {
        // Each name's index equals the value of its KOV_IMAGE_BLEND_ constant, from none at 0 to
        // rmul at 6.
        static constexpr const char16_t* names[] = {u"none", u"test", u"alpha", u"add", u"addalpha", u"mul", u"rmul"};
        for (uint32_t mode = 0; mode < std::size(names); ++mode) {
            if (kovStrEqualNoCaseN(options.blend.data(), names[mode], -1)) {
                info.blend = mode;
                return;
            }
        }
        // Reached only when no name matched; the info's blend stays as it was.
        kovReport(KOV_REPORT_WARNING, u"Warning: [%s] blendに指定された\"%ls\"は認識できない", kTag, options.blend.data());
    }
}

// Handles one line; false when the rest of the file is to be ignored.
bool readLine(const char16_t* text, int32_t line, KOVRA_IMAGE_INFO& info)
{
    std::array<char16_t, KOV_FILE_LINE + 1> command;
    const char16_t* rest = kovStrGetToken(text, command.data(), command.size(), false);
    // Blank lines and lines starting with ';' are skipped.
    if (command[0] == 0 || command[0] == u';')
        return true;
    if (!kovStrEqualNoCaseN(command.data(), u"@prop", -1)) {
        kovReport(KOV_REPORT_WARNING, u"Warning: [%s] [line:%d] 認識できないコマンド(%ls)", kTag, line, command.data());
        // An unknown command stops the reading of the rest of the file, and any lines already
        // applied stand.
        return false;
    }
    LineOptions options;
    if (!readOptions(rest, line, options))
        return false;
    applyOptions(options, info);
    return true;
}

void readSideFile(KOVRA_FILE* image, KOVRA_IMAGE_INFO& info)
{
    const char16_t* imagePath = kovFileGetPath(image);
    // The buffer is sized by a first call without a buffer, plus one unit. The second call fills
    // it.
    std::vector<char16_t> path(kovPathChangeExt(0, nullptr, imagePath, u"ait") + 1);
    kovPathChangeExt(path.size(), path.data(), imagePath, u"ait");
    KovFileHandle file(kovFileOpen(KOV_FILE_READ, path.data(), KOV_FILE_TEXT));
    // Without a side file the defaults stand, and no warning is given.
    if (!file.get())
        return;
    std::array<char16_t, KOV_FILE_LINE> text;
    int32_t lines = 0;
    for (;;) {
        uint64_t position = 0;
        uint64_t size = 0;
        size_t count = 0;
        // The position and size are checked before each line, and a line is read only while the
        // position is before the end. Any failing call ends the file with one warning.
        if (kovFileTell(&position, file.get()) != KOV_OK || kovFileGetSize(&size, file.get()) != KOV_OK
            || (position < size && kovFileReadLine(text.data(), &count, file.get()) != KOV_OK)) {
            // The warning names the last line that was read, when there is one.
            if (lines > 0)
                kovReport(KOV_REPORT_WARNING, u"Warning: [%s] [line:%d] ファイル操作でエラーが発生しました。", kTag, lines);
            else
                kovReport(KOV_REPORT_WARNING, u"Warning: [%s] ファイル操作でエラーが発生しました。", kTag);
            return;
        }
        if (position >= size)
            return;
        // Line numbers in warnings start at 1.
        ++lines;
        if (!readLine(text.data(), lines, info))
            return;
    }
}

} // namespace

void _kovImageLoadCommonInfo(KOVRA_IMAGE_INFO* info, KOVRA_FILE* file)
{
    // Defaults: alpha used, blend ALPHA, one cell as big as the image. The power-of-two bits are
    // set here and cleared below where they do not hold.
    info->flags = KOV_IMAGE_ALPHA | KOV_IMAGE_CELL_WIDTH_POW2 | KOV_IMAGE_CELL_HEIGHT_POW2;
    info->cellWidth = info->width;
    info->cellHeight = info->height;
    info->cellCountX = 1;
    info->cellCountY = 1;
    info->extra = 1;
    info->blend = KOV_IMAGE_BLEND_ALPHA;

    readSideFile(file, *info);

    // A count of 0 from the side file becomes 1, which keeps the divisions below from dividing by
    // zero.
    if (info->cellCountX == 0)
        info->cellCountX = 1;
    if (info->cellCountY == 0)
        info->cellCountY = 1;
    // Example: width 256 with 4 cells gives 64, so the width bit stays. Width 96 with 2 cells
    // gives 48, so the bit is cleared.
    info->cellWidth = info->width / info->cellCountX;
    info->cellHeight = info->height / info->cellCountY;
    if (!isPowerOfTwo(info->cellWidth))
        info->flags &= ~KOV_IMAGE_CELL_WIDTH_POW2;
    if (!isPowerOfTwo(info->cellHeight))
        info->flags &= ~KOV_IMAGE_CELL_HEIGHT_POW2;
    // Only sets the square bit. The defaults never set it, so after this call it means square
    // cells.
    if (info->cellWidth == info->cellHeight)
        info->flags |= KOV_IMAGE_CELL_SQUARE;
}
