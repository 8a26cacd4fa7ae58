// The parameter file: reading, saving, and the save at shut-down.

#include "game/system/system.h"

#include "game/file/file.h"

#include "base/kov/kovfile.h"
#include "base/kov/kovmsw.h"

#include <array>

namespace {

// A count or length that needs more bytes than the file has left is the
// read error of the value it announces, before anything is allocated.
void checkRemaining(File& file, uint64_t count, uint64_t bytesEach, const char* tag)
{
    if (count * bytesEach > file.remainingBytes())
        file.fail(tag);
}

} // namespace

void System::loadParameters(const char16_t* path)
{
    File file;
    file.create(KOV_FILE_READ_DISK, path, 0);
    const uint32_t integerCount = file.readU32();
    checkRemaining(file, integerCount, 4, "File::readI32");
    resizeIntegerParameters(integerCount);
    for (uint32_t i = 0; i < integerCount; ++i)
        integers_[i] = file.readI32();

    const uint32_t stringCount = file.readU32();
    checkRemaining(file, stringCount, 4, "File::readU32");
    resizeStringParameters(stringCount);
    for (uint32_t i = 0; i < stringCount; ++i) {
        const uint32_t length = file.readU32();
        checkRemaining(file, length, 2, "File::readString");
        // The whole length, NULs included: a name cut at one would lead its
        // reader to another file than the one it states.
        std::u16string& text = strings_[i];
        text.assign(length, u'\0');
        file.readString(length, text.data());
    }
    file.close();
}

void System::saveParameters(const char16_t* path)
{
    // Written beside the file and put in its place only when whole: a save
    // that fails leaves the previous file and nothing else.
    File file;
    file.createReplacement(path);
    file.writeU32(static_cast<uint32_t>(integers_.size()));
    for (const int32_t value : integers_)
        file.writeI32(value);
    file.writeU32(static_cast<uint32_t>(strings_.size()));
    for (const std::u16string& text : strings_) {
        file.writeU32(static_cast<uint32_t>(text.size()));
        file.writeString(text.c_str(), text.size());
    }
    if (!file.closeAs(path))
        file.fail("System::saveParameters");
}

void System::shutdown()
{
    if ((flags_ & FLAG_SAVE_PARAMETERS) == 0)
        return;
    flags_ &= ~FLAG_SAVE_PARAMETERS;
    kovReport(KOV_REPORT_MESSAGE, u"Message: [%s] save parameter file", "System::shutdown");
    std::array<char16_t, KOV_MSW_PATH_CAPACITY> path;
    _kovMswGetAppDataPath(path.data(), u"prm");
    saveParameters(path.data());
}
