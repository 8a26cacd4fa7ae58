/*
 * Drives one JPEG decode through the session steps in order: start, header, a pixel-cap check,
 * start of decompression, then reading rows into a newly created RGB image. Guards release the
 * image on failure and unlock it on every exit. The session holder copies the counted work out and
 * then destroys the decompressor. Any exception becomes a failed read, and a recorded stop turns
 * that failure into Stopped.
 */
#include "image/load/dimg_jpeg.h"

#include "image/load/dimg_image_guard.h"
#include "image/load/dimg_jpeg_session.h"
#include "image/load/dimg_reader_support.h"

#include <memory>

namespace {

// Owns the session and, on every way out, hands the work it counted to the
// caller before the decompressor goes.
class JpegSessionHolder {
public:
    explicit JpegSessionHolder(DimgJpegWork& work) : session_(new DimgJpegSession()), work_(work) {}
    ~JpegSessionHolder()
    {
        // The work is copied before DimgJpegEnd, while the progress record still belongs to a live
        // session.
        work_ = session_->progress.work;
        DimgJpegEnd(*session_);
    }
    JpegSessionHolder(const JpegSessionHolder&) = delete;
    JpegSessionHolder& operator=(const JpegSessionHolder&) = delete;
    DimgJpegSession& Get() { return *session_; }

private:
    std::unique_ptr<DimgJpegSession> session_;
    DimgJpegWork& work_;
};

bool ReadJpeg(dbtl::DImage& image, dbtl::DData& stream, DimgJpegWork& work)
{
    JpegSessionHolder holder(work);
    DimgJpegSession& session = holder.Get();
    if (!DimgJpegStart(session, stream) || !DimgJpegReadHeader(session)) {
        return false;
    }
    // The header's declared size is checked against the cap before decompression starts.
    if (!DimgPictureWithinCap(session.decompressor.image_width, session.decompressor.image_height) ||
        !DimgJpegStartDecompress(session)) {
        return false;
    }
    // The output size is available only after DimgJpegStartDecompress has filled it in.
    if (!image.Create(session.decompressor.output_width, session.decompressor.output_height, DIMG_RGB888)) {
        return false;
    }
    DimgCreatedImage created(image);
    {
        // Rows are written through the locked image; it is unlocked before the created guard can
        // release it.
        DimgLockedImage locked(image);
        if (!DimgJpegReadRows(session, image)) {
            return false;
        }
    }
    created.Keep();
    return true;
}

} // namespace

DimgRead DimgLoadJpeg(dbtl::DImage& image, dbtl::DData& stream)
{
    DimgJpegWork work;
    return DimgLoadJpeg(image, stream, work);
}

DimgRead DimgLoadJpeg(dbtl::DImage& image, dbtl::DData& stream, DimgJpegWork& work)
{
    // The record is reset first, so a caller who reuses it sees only this decode's counts.
    work = DimgJpegWork{};
    DimgQuietStream quiet(stream);
    bool read = false;
    try {
        read = ReadJpeg(image, stream, work);
    } catch (...) {
        read = false;
    }
    if (read) {
        return DimgRead::Done;
    }
    // The session hands its work over on every way out, the stop among it.
    return work.stopped ? DimgRead::Stopped : DimgRead::Refused;
}
