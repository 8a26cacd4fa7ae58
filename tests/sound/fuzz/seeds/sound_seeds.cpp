// Seeds of the sound readers' fuzz targets, written into the directory given:
//   sound_seeds wave DIRECTORY   WAVE files in every coding the converter
//                                takes, written by sox as the tests write
//                                theirs, and AVI movies by the RIFF writer
//   sound_seeds mpeg DIRECTORY   MPEG audio of each layer and version: lame
//                                and twolame over the tests' signal, and the
//                                tests' own frame writers; each behind the
//                                byte of decoder options the target reads first
// Every seed is a few frames or blocks long, so that the fuzzer spends its
// time on structure rather than on samples.
#include "tests/sound/mp3_fixtures.h"
#include "tests/sound/mp3_writer.h"
#include "tests/sound/riff_writer.h"

#include <cstdio>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace {

using riff::Bytes;

bool Put(const std::string& path, const Bytes& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return !bytes.empty() && static_cast<bool>(out);
}

bool WaveSeeds(const std::string& directory)
{
    const std::string source = directory + "/source.tmp.wav";
    bool ok = mp3_test::Run("sox -n -r 8000 -c 2 -b 16 " + source + " synth 0.03 sine 440 sine 660 >/dev/null 2>&1");
    const struct {
        const char* name;
        const char* options;
    } codings[] = {{"pcm16", "-b 16"}, {"pcm8_mono", "-b 8 -c 1"}, {"ima_adpcm", "-e ima-adpcm"},
        {"ms_adpcm", "-e ms-adpcm"}, {"alaw", "-e a-law"}, {"ulaw_mono", "-e u-law -c 1"}};
    for (const auto& coding : codings)
        ok = ok && mp3_test::Run("sox " + source + " " + coding.options + " " + directory + "/" + coding.name
                                 + ".wav >/dev/null 2>&1");
    std::remove(source.c_str());

    const WAVEFORMATEX mono16 = dsound::PcmFormat(1, 22050, 16);
    WAVEFORMATEX alaw = dsound::PcmFormat(1, 8000, 8);
    alaw.wFormatTag = 6;
    using riff::Chunk;
    using riff::List;
    // A list before the format, an odd chunk, and the data.
    ok = ok && Put(directory + "/chunks.wav", riff::Riff("WAVE", {List("INFO", {Chunk("ISFT", riff::Ramp(5))}),
        Chunk("fmt ", riff::Format(mono16)), Chunk("junk", riff::Ramp(3)), Chunk("data", riff::Ramp(64))}));
    ok = ok && Put(directory + "/movie.avi",
        riff::Riff("AVI ", {riff::AviHeaderList({riff::AviVideoStreamList(), riff::AviAudioStreamList(riff::Format(mono16))}),
            List("movi", {Chunk("00dc", riff::Ramp(5)), Chunk("01wb", riff::Ramp(7, 10)),
                List("rec ", {Chunk("01wb", riff::Ramp(4, 60)), Chunk("00dc", riff::Ramp(2))}),
                Chunk("01wb", riff::Ramp(3, 90))}),
            Chunk("idx1", Bytes(32, 0))}));
    ok = ok && Put(directory + "/movie_alaw.avi",
        riff::Riff("AVI ", {riff::AviHeaderList({riff::AviAudioStreamList(riff::Format(alaw, 18))}),
            List("movi", {Chunk("00wb", Bytes{0xD5, 0x55, 0x2A}), Chunk("00wb", Bytes{0xAA})})}));
    return ok;
}

// The first bytes of an encoded file: enough for a few frames.
Bytes Encoded(const mp3_test::TempDir& scratch, const std::string& program, int rate, int channels,
    const std::string& options)
{
    const auto wave = scratch.File("in.wav");
    const auto encoded = scratch.File("out.mp2");
    mp3_test::WriteWave(wave, mp3_test::TestSignal(rate, channels, 0.15), rate, channels);
    const std::string quiet = program == "lame" ? "--quiet --noreplaygain " : "--quiet ";
    if (!mp3_test::Run(program + " " + quiet + options + " " + wave.string() + " " + encoded.string()
                       + " >/dev/null 2>&1"))
        return {};
    Bytes bytes = mp3_test::ReadFile(encoded);
    if (bytes.size() > 3000)
        bytes.resize(3000);
    return bytes;
}

bool MpegSeeds(const std::string& directory)
{
    const mp3_test::TempDir scratch;
    std::mt19937 random(7);
    std::vector<std::pair<std::string, Bytes>> streams = {
        {"layer3_joint44k", Encoded(scratch, "lame", 44100, 2, "-b 128 -m j")},
        {"layer3_mpeg2_mono16k", Encoded(scratch, "lame", 16000, 1, "-b 32 -m m")},
        {"layer3_mpeg25_8k", Encoded(scratch, "lame", 8000, 1, "-b 16 -m m")},
        {"layer2_stereo48k", Encoded(scratch, "twolame", 48000, 2, "-b 128 -m s")},
        {"layer2_mpeg2_mono_crc", Encoded(scratch, "twolame", 16000, 1, "-b 48 -m m -p")},
    };
    Bytes layer1;
    for (int i = 0; i < 3; ++i) {
        const Bytes frame = mp3_test::Layer1Frame({}, random);
        layer1.insert(layer1.end(), frame.begin(), frame.end());
    }
    streams.emplace_back("layer1", layer1);
    Bytes silent = mp3_test::SilentLayer3Frame(9, 0, 0);
    const Bytes second = mp3_test::SilentLayer3Frame(9, 1, 0);
    silent.insert(silent.end(), second.begin(), second.end());
    streams.emplace_back("layer3_silent", silent);
    mp3_test::Layer3StereoOptions mixed;
    mixed.blocks[0] = mp3_test::Layer3Blocks::Mixed;
    mixed.blocks[1] = mp3_test::Layer3Blocks::Short;
    streams.emplace_back("layer3_intensity", mp3_test::JointStereoLayer3Frame(mixed, random));

    // The option byte: reduction (bits 0-1), output options (bits 2-3, 5)
    // and the frequency limit (bit 7), varied over the seeds.
    const uint8_t options[] = {0x00, 0x01, 0x06, 0x80, 0x2C};
    bool ok = true;
    for (size_t i = 0; i < streams.size(); ++i) {
        Bytes seed{options[i % std::size(options)]};
        seed.insert(seed.end(), streams[i].second.begin(), streams[i].second.end());
        ok = ok && streams[i].second.size() > 0 && Put(directory + "/" + streams[i].first, seed);
    }
    return ok;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: sound_seeds wave|mpeg DIRECTORY\n");
        return 2;
    }
    const std::string kind = argv[1];
    const bool ok = kind == "wave" ? WaveSeeds(argv[2]) : kind == "mpeg" ? MpegSeeds(argv[2]) : false;
    if (!ok) {
        std::fprintf(stderr, "sound_seeds: cannot write the %s seeds\n", argv[1]);
        return 1;
    }
    return 0;
}
