#include "sound/dwave_vorbis.h"

#include "sound/dwave.h"
#include "sound/ogg_pages.h"
#include "sound/sound_warning.h"

namespace dbtl {

bool VorbisDecoder::Open(DData& stream)
{
    if (!vorbis_.Open(stream))
        return false;
    format = vorbis_.format;
    pcmLength = vorbis_.pcmLength;
    // The decoder passes over what it cannot read without a word: the file
    // still plays what it holds, but a damaged one is named.
    if (!OggPagesWhole(stream))
        SoundWarning("DWave", "The Ogg data is damaged in", stream.GetName());
    return true;
}

std::uint32_t VorbisDecoder::Kind() const
{
    return DWave::kKindVorbis;
}

std::int32_t VorbisDecoder::Read(std::uint8_t* buffer, std::uint32_t n)
{
    return vorbis_.Read(buffer, static_cast<std::int32_t>(n));
}

void VorbisDecoder::Rewind()
{
    vorbis_.Rewind();
}

} // namespace dbtl
