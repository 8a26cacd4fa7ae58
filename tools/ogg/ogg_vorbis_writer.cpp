/*
 * Encodes each OggVorbisLink as an Ogg logical stream and appends it to one byte string.
 * WriteOggVorbis checks every link, then builds a fresh LinkEncoder for each one, using serial
 * kFirstSerial plus the link's index, so no encoder state passes from one link to the next. Encode
 * writes the three header packets and flushes them. It then feeds the samples in steps, appends
 * the full pages after each step, and flushes the last partial page.
 */
#include "tools/ogg/ogg_vorbis_writer.h"

#include <vorbis/vorbisenc.h>

#include <algorithm>

namespace tools {

namespace {

// For example, 2500 frames go in as 1024, 1024 and 452, then a closing step of 0.
constexpr int kFramesPerStep = 1024;
constexpr float kLowestQuality = -0.1f;
constexpr float kHighestQuality = 1.0f;
// Serial numbers are fixed, so that a file can be rebuilt byte for byte.
constexpr int kFirstSerial = 0x46430001;

void AppendPage(const ogg_page& page, std::string& file)
{
    file.append(reinterpret_cast<const char*>(page.header), static_cast<std::size_t>(page.header_len));
    file.append(reinterpret_cast<const char*>(page.body), static_cast<std::size_t>(page.body_len));
}

// The encoder's state for one link, released in the order it was made.
class LinkEncoder {
public:
    LinkEncoder()
    {
        vorbis_info_init(&info_);
        vorbis_comment_init(&comment_);
    }
    // Only Encode sets streaming_, and only after the analysis, block and stream state exist; if
    // vorbis_encode_init_vbr fails, only the comment and info are cleared.
    ~LinkEncoder()
    {
        if (streaming_) {
            ogg_stream_clear(&stream_);
            vorbis_block_clear(&block_);
            vorbis_dsp_clear(&dsp_);
        }
        vorbis_comment_clear(&comment_);
        vorbis_info_clear(&info_);
    }
    LinkEncoder(const LinkEncoder&) = delete;
    LinkEncoder& operator=(const LinkEncoder&) = delete;

    bool Encode(const OggVorbisLink& link, int serial, std::string& file, std::string& error)
    {
        // vorbis_analysis_init reads the settings this call places in info_, so this call must
        // come first.
        if (vorbis_encode_init_vbr(&info_, link.channels, link.rate, link.quality) != 0) {
            error = "the encoder refuses " + std::to_string(link.channels) + " channels at " +
                    std::to_string(link.rate) + " Hz";
            return false;
        }
        for (const std::string& text : link.comments)
            vorbis_comment_add(&comment_, text.c_str());
        vorbis_analysis_init(&dsp_, &info_);
        vorbis_block_init(&dsp_, &block_);
        ogg_stream_init(&stream_, serial);
        streaming_ = true;

        ogg_packet identification;
        ogg_packet comments;
        ogg_packet codebooks;
        vorbis_analysis_headerout(&dsp_, &comment_, &identification, &comments, &codebooks);
        ogg_stream_packetin(&stream_, &identification);
        ogg_stream_packetin(&stream_, &comments);
        ogg_stream_packetin(&stream_, &codebooks);
        // The audio starts on a page of its own.
        ogg_page page;
        // Flush emits a page even when it is not full, so the audio starts on a new page.
        while (ogg_stream_flush(&stream_, &page))
            AppendPage(page, file);

        const std::size_t channels = static_cast<std::size_t>(link.channels);
        // This is exact because WriteOggVorbis checked that the samples divide evenly: 4800 stereo
        // samples give 2400 frames.
        const std::size_t frames = link.samples.size() / channels;
        for (std::size_t done = 0;;) {
            const int step = static_cast<int>(std::min<std::size_t>(kFramesPerStep, frames - done));
            if (step > 0) {
                // There is one float plane per channel; the interleaved samples are split into
                // them and scaled by 1/32768, so -32768 becomes -1.0.
                float** planes = vorbis_analysis_buffer(&dsp_, step);
                for (int i = 0; i < step; ++i)
                    for (std::size_t c = 0; c < channels; ++c)
                        planes[c][i] = link.samples[(done + static_cast<std::size_t>(i)) * channels + c] / 32768.0f;
            }
            // A step of no frames marks the end of the stream.
            vorbis_analysis_wrote(&dsp_, step);
            DrainPackets(file);
            // The zero step is written and drained before leaving, so the encoder's last packets
            // reach the stream.
            if (step == 0)
                break;
            done += static_cast<std::size_t>(step);
        }
        // Appends the last page, which pageout keeps back while it is not full.
        while (ogg_stream_flush(&stream_, &page))
            AppendPage(page, file);
        return true;
    }

private:
    // Each ready block is analysed and passed through bitrate management; its packets enter the
    // stream, and only full pages are appended here.
    void DrainPackets(std::string& file)
    {
        while (vorbis_analysis_blockout(&dsp_, &block_) == 1) {
            vorbis_analysis(&block_, nullptr);
            vorbis_bitrate_addblock(&block_);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&dsp_, &packet)) {
                ogg_stream_packetin(&stream_, &packet);
                ogg_page page;
                while (ogg_stream_pageout(&stream_, &page))
                    AppendPage(page, file);
            }
        }
    }

    vorbis_info info_;
    vorbis_comment comment_;
    vorbis_dsp_state dsp_;
    vorbis_block block_;
    ogg_stream_state stream_;
    bool streaming_ = false;
};

} // namespace

// On failure, file may still hold the pages of the links written before the one named in error.
bool WriteOggVorbis(const std::vector<OggVorbisLink>& links, std::string& file, std::string& error)
{
    file.clear();
    if (links.empty()) {
        error = "no link to write";
        return false;
    }
    for (std::size_t i = 0; i < links.size(); ++i) {
        const OggVorbisLink& link = links[i];
        const std::string which = "link " + std::to_string(i) + ": ";
        if (link.channels < 1 || link.samples.empty() || link.samples.size() % static_cast<std::size_t>(link.channels) != 0) {
            error = which + "the samples are not whole frames of at least one channel";
            return false;
        }
        // The range test is negated so that a NaN quality, which fails every comparison, is
        // refused too.
        if (!(link.quality >= kLowestQuality && link.quality <= kHighestQuality)) {
            error = which + "the quality lies outside -0.1 to 1.0";
            return false;
        }
        LinkEncoder encoder;
        if (!encoder.Encode(link, kFirstSerial + static_cast<int>(i), file, error)) {
            error = which + error;
            return false;
        }
    }
    return true;
}

} // namespace tools
