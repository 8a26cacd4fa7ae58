#pragma once

#include "base/dbtl/ddata.h"
#include "platform/sound/dsound.h"
#include "platform/sound/pcm_format.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

// Builds RIFF files in memory for the tests: chunks with their pad bytes,
// lists, and the format bytes.
namespace riff {

using Bytes = std::vector<uint8_t>;

inline void PutU32(Bytes& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

inline void PutU16(Bytes& out, uint16_t v)
{
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}

// Byte by byte: g++ 12 takes a range insert into an empty vector here for a
// write past its end (-Wstringop-overflow) in the thread checker's tree.
inline void PutId(Bytes& out, const char* id)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(id[i]));
}

// A chunk; an odd payload gets its pad byte. `size` overrides the stored size.
inline Bytes Chunk(const char* id, const Bytes& payload, int64_t size = -1)
{
    Bytes out;
    PutId(out, id);
    PutU32(out, size >= 0 ? static_cast<uint32_t>(size) : static_cast<uint32_t>(payload.size()));
    out.insert(out.end(), payload.begin(), payload.end());
    if (payload.size() & 1)
        out.push_back(0);
    return out;
}

inline Bytes Concat(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const Bytes& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

inline Bytes List(const char* type, std::initializer_list<Bytes> chunks)
{
    Bytes payload;
    PutId(payload, type);
    const Bytes body = Concat(chunks);
    payload.insert(payload.end(), body.begin(), body.end());
    return Chunk("LIST", payload);
}

inline Bytes Riff(const char* form, std::initializer_list<Bytes> chunks)
{
    Bytes payload;
    PutId(payload, form);
    const Bytes body = Concat(chunks);
    payload.insert(payload.end(), body.begin(), body.end());
    return Chunk("RIFF", payload);
}

// The bytes of a format: 16 bytes, or 18 and more with extra bytes.
inline Bytes Format(const WAVEFORMATEX& f, size_t size = 16, const Bytes& extra = {})
{
    Bytes out(sizeof(WAVEFORMATEX));
    std::memcpy(out.data(), &f, sizeof f);
    out.insert(out.end(), extra.begin(), extra.end());
    out.resize(size);
    return out;
}

inline Bytes Ramp(size_t n, uint8_t start = 0)
{
    Bytes out(n);
    for (size_t i = 0; i < n; ++i)
        out[i] = static_cast<uint8_t>(start + i);
    return out;
}

// The parts of an AVI file's header list: a stream header of the type
// ("vids", "auds") with nothing else set, a stream list of a header and a
// format, and the header list of the main header and the stream lists.
inline Bytes AviStreamHeader(const char* type)
{
    Bytes header(56, 0);
    std::memcpy(header.data(), type, 4);
    return header;
}

inline Bytes AviVideoStreamList()
{
    return List("strl", {Chunk("strh", AviStreamHeader("vids")), Chunk("strf", Bytes(40, 1))});
}

inline Bytes AviAudioStreamList(const Bytes& format)
{
    return List("strl", {Chunk("strh", AviStreamHeader("auds")), Chunk("strf", format)});
}

inline Bytes AviHeaderList(std::initializer_list<Bytes> streams)
{
    Bytes avih = Chunk("avih", Bytes(56, 0));
    Bytes body = Concat(streams);
    body.insert(body.begin(), avih.begin(), avih.end());
    return List("hdrl", {body});
}

// An open read-only stream over the bytes, named as given.
inline bool OpenMemory(dbtl::DData& stream, const Bytes& bytes, const char* name = "test.wav")
{
    dbtl::rcptr<unsigned char> block;
    block.Alloc(bytes.size() + 1);
    if (!bytes.empty())
        std::memcpy(block.Get(), bytes.data(), bytes.size());
    return stream.OpenMemory(name, block, static_cast<int64_t>(bytes.size()), dbtl::DData::kRead);
}

} // namespace riff
