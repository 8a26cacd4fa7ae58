#pragma once

#include "base/dbtl/ddata.h"
#include "base/dbtl/dlist.h"
#include "base/dbtl/dobject.h"
#include "base/dbtl/rcptr.h"
#include "platform/sound/dsound.h"
#include "sound/dsnd_list.h"
#include "sound/dsnd_stream.h"
#include "sound/dsnd_volume.h"

#include <cstdint>

namespace dbtl {

class DsndBuffer;
class DsndData;

// The program's one connection to the sound device: the device and its
// primary buffer at 22050 Hz, 16-bit, stereo. Without a device (no sound
// card, or Create failed) every sound request yields nothing and the game
// runs silently. Used from the main thread only.
class DsndManager : public DObject {
public:
    // Flag bits. The two capability bits mask every buffer request; nothing
    // sets them, so no voice ever has 3D controls.
    static constexpr std::uint32_t k3DControl = 0x1;
    static constexpr std::uint32_t kDeferLocation = 0x2;
    static constexpr std::uint32_t kCreated = 0x10000;

    DsndManager() = default;
    DsndManager(const DsndManager&) = delete;
    DsndManager& operator=(const DsndManager&) = delete;
    ~DsndManager() override;

    // Opens the default device for the main window and sets the primary
    // format. False when a device is already held or any step fails (then
    // nothing is held).
    bool Create(HWND window);
    // Releases every stream (each ends its worker first; the objects stay
    // with their owners, empty), then every sound data with its voices (their
    // holders keep empty shells), then the primary buffer and the device.
    // False without a device.
    bool Release();

    // A new voice of the sound of that name, loading it from the file first
    // when no sound of the name is loaded. Empty without a device or when
    // the sound cannot be read or voiced.
    rcptr<DsndBuffer> CreateBuffer(const char* name, DData& file, std::uint32_t flags, std::uint32_t priority);
    // A new voice of a sound already loaded under the name, else empty.
    rcptr<DsndBuffer> GetBuffer(const char* name, std::uint32_t flags, std::uint32_t priority);
    // The loaded sound whose name has the text's length and equals it
    // ignoring ASCII case, else empty.
    rcptr<DsndData> FindData(const char* name);
    // Takes the data off the list and gives the list's reference, so the
    // caller decides when it goes; empty when it was not listed.
    rcptr<DsndData> RemoveData(DsndData* data);
    std::uint32_t GetDataCount() const { return sounds_.GetCount(); }

    // A new stream on the playlist, kept in the stream list until released;
    // empty without a device or when the stream cannot be made.
    rcptr<DsndStream> CreateStream(const rcptr<DsndList>& playlist);
    // The same for a one-entry playlist of the file, played once.
    rcptr<DsndStream> CreateStreamFromFile(DData& file);
    // Called by DsndStream::Release.
    void _RemoveStream(const DList<DsndStream>::Position& position);

    IDirectSound* GetDevice() const { return device_; }
    IDirectSoundBuffer* GetPrimaryBuffer() const { return primary_; }
    std::uint32_t GetFlags() const { return flags_; }

private:
    // Writes the default device's line to the debug log and ends the
    // enumeration there.
    static bool _LogDefaultDevice(GUID* guid, const char* description, const char* module, void* context);

    std::uint32_t flags_ = 0;
    IDirectSound* device_ = nullptr;
    IDirectSoundBuffer* primary_ = nullptr;
    // At most one sound data per name, each while it has voices.
    DList<DsndData> sounds_;
    // The live streams, held without a count: their owners hold them.
    DList<DsndStream> streams_;
};

} // namespace dbtl
