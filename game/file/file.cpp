/*
 * Wraps one handle of the virtual file layer with reads and writes of fixed-size values and UTF-16
 * strings, and ends the run with a fatal report on any failure instead of returning an error.
 * create opens a file by mode. createReplacement makes an unnamed or temporary file, which closeAs
 * later places under a name. failure_ keeps the last failing result and name_ the name given at
 * opening, both for the reports. Every operation needs an open handle first, and fails fatally
 * without one.
 */
#include "game/file/file.h"

#include "base/kov/kovfile.h"
#include "game/report/game_report.h"

#include <bit>
#include <utility>

File::~File()
{
    // The destructor closes without checking the result, unlike close().
    if (handle_)
        kovFileClose(handle_);
}

void File::fail(const char* tag) const
{
    // A names-taken failure gets its own report before the general one.
    if (failure_ == KOV_E_NAMES_TAKEN)
        failNamesTaken();
    // An empty name leaves the name part out; otherwise the disk path is shown in quotes. The
    // reason gets its ": " prefix only when there is one.
    const std::u16string named = name_.empty() ? u"" : u" \"" + kovFileDiskPath(name_.c_str()) + u"\"";
    const std::u16string why = kovResultReason(failure_);
    gameFatal(u"Error: [%s] ファイル操作でエラーが発生しました。%ls%ls", tag, named, why.empty() ? why : u": " + why);
}

void File::failNamesTaken() const
{
    // The same words whether the file had to take a temporary name at its
    // making (where the file system has no unnamed files) or at its placing
    // (an unnamed file put over an earlier one): the cause is the same.
    gameFatal(u"Error: [%s] \"%ls\" cannot be written: %ls", "File::create", kovFileDiskPath(name_.c_str()),
        kovResultReason(KOV_E_NAMES_TAKEN));
}

void File::failToOpen(bool writing) const
{
    // Named as a user would open it, and with the reason where the disk
    // tells it: a name too long for its folder, something there that is
    // not a file, or every name a temporary of it may take taken.
    if (failure_ == KOV_E_NAMES_TAKEN)
        failNamesTaken();
    const std::u16string onDisk = kovFileDiskPath(name_.c_str());
    // The checks run in this order: a name too long for its folder, then something that is not a
    // regular file, then a plain cannot-open message.
    if (!name_.empty() && !kovFileNameFits(name_.c_str()))
        gameFatal(u"Error: [%s] \"%ls\" is a longer name than its folder's file system holds", "File::create",
            onDisk);
    if (kovFileIsNotRegular(name_.c_str()))
        gameFatal(u"Error: [%s] \"%ls\" is not a regular file that can be %ls", "File::create", onDisk,
            writing ? u"written" : u"read");
    gameFatal(u"Error: [%s] \"%ls\"を開けません。", "File::create", onDisk);
}

void File::check(KOVRA_RESULT result, const char* tag)
{
    if (result == KOV_OK)
        return;
    // The result is stored before fail is called, so the report can name its reason.
    failure_ = result;
    fail(tag);
}

KOVRA_FILE* File::openHandle(const char* tag)
{
    // A file that was never opened, or is already closed, fails here under the caller's tag.
    if (!handle_)
        fail(tag);
    return handle_;
}

void File::create(int32_t mode, const char16_t* name, uint32_t flags)
{
    // Any handle still open is closed first, and its close result is ignored.
    if (handle_)
        kovFileClose(std::exchange(handle_, nullptr));
    name_ = name ? name : u"";
    // failure_ is cleared so that a report names only the cause from this opening.
    failure_ = KOV_OK;
    handle_ = kovFileOpen(mode, name, flags);
    if (!handle_)
        failToOpen(mode == KOV_FILE_WRITE || mode == KOV_FILE_WRITE_ALT);
}

void File::createReplacement(const char16_t* name)
{
    if (handle_)
        kovFileClose(std::exchange(handle_, nullptr));
    name_ = name ? name : u"";
    failure_ = KOV_OK;
    // An unnamed file is tried first. Only if that fails is a temporary named file made, and its
    // failure reason is kept in failure_ for the report.
    handle_ = kovFileCreateUnnamed(name);
    if (!handle_)
        handle_ = kovFileCreateTemporary(name, &failure_);
    if (!handle_)
        failToOpen(true);
}

uint32_t File::readU32()
{
    uint32_t value = 0;
    check(kovFileReadU32(openHandle("File::readU32"), &value), "File::readU32");
    return value;
}

int32_t File::readI32()
{
    uint32_t value = 0;
    // The same four bytes as readU32 are read and then reinterpreted as signed.
    check(kovFileReadU32(openHandle("File::readI32"), &value), "File::readI32");
    return static_cast<int32_t>(value);
}

uint64_t File::readU64()
{
    uint64_t value = 0;
    check(kovFileReadU64(openHandle("File::readU64"), &value), "File::readU64");
    return value;
}

float File::readF32()
{
    uint32_t bits = 0;
    check(kovFileReadU32(openHandle("File::readF32"), &bits), "File::readF32");
    // std::bit_cast keeps the exact bit pattern read from the file.
    return std::bit_cast<float>(bits);
}

void File::readString(size_t n, char16_t* text)
{
    check(kovFileReadUtf16(openHandle("File::readString"), text, n), "File::readString");
}

void File::writeU32(uint32_t value)
{
    check(kovFileWriteU32(openHandle("File::writeU32"), value), "File::writeU32");
}

void File::writeI32(int32_t value)
{
    check(kovFileWriteU32(openHandle("File::writeI32"), static_cast<uint32_t>(value)), "File::writeI32");
}

void File::writeU64(uint64_t value)
{
    check(kovFileWriteU64(openHandle("File::writeU64"), value), "File::writeU64");
}

void File::writeF32(float value)
{
    check(kovFileWriteF32(openHandle("File::writeF32"), value), "File::writeF32");
}

void File::writeString(const char16_t* text, size_t n)
{
    check(kovFileWriteUtf16(openHandle("File::writeString"), text, n), "File::writeString");
}

uint64_t File::remainingBytes()
{
    KOVRA_FILE* handle = openHandle("File::remainingBytes");
    uint64_t size = 0;
    uint64_t position = 0;
    check(kovFileGetSize(&size, handle), "File::remainingBytes");
    check(kovFileTell(&position, handle), "File::remainingBytes");
    // Example: a size of 100 at position 120 gives 0 instead of a wrapped-around count.
    return size > position ? size - position : 0;
}

uint64_t File::position()
{
    uint64_t position = 0;
    check(kovFileTell(&position, openHandle("File::position")), "File::position");
    return position;
}

void File::seek(uint64_t position)
{
    // Whence 0 seeks from the start of the file.
    check(kovFileSeek(0, openHandle("File::seek"), static_cast<int64_t>(position)), "File::seek");
}

bool File::closeAs(const char16_t* name)
{
    // A failure to place the file is returned as false instead of being fatal, and its result is
    // kept in failure_. The handle stays open in that case.
    const KOVRA_RESULT placed = kovFilePlaceReplacement(openHandle("File::close"), name);
    if (placed != KOV_OK) {
        failure_ = placed;
        return false;
    }
    // The handle is closed only after the file has been placed, and a failed close is fatal.
    close();
    return true;
}

void File::close()
{
    // The handle is cleared before the close result is checked, so a fatal close never leaves a
    // handle behind to close again.
    if (handle_)
        check(kovFileClose(std::exchange(handle_, nullptr)), "File::close");
}
