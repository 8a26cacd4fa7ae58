#pragma once

#include <cstdint>

struct KOVRA_INPUT_DEVICE;

// The network peer of a match: the frame loop drives it (seed, handshake,
// start and stop of the lock-step, the timer hooks) and the System's frame
// step calls its exchange. The base class is the behaviour of no network:
// the host and the joining side override what they do.
class Net {
public:
    Net() = default;
    Net(const Net&) = delete;
    Net& operator=(const Net&) = delete;
    virtual ~Net() = default;

    virtual void close() {}
    // Frames a second to add to the engine's rate.
    virtual int32_t getFrameRateOffset() { return 0; }
    // Frames of input delay; -1 without a match.
    virtual int32_t getSyncDelay() { return -1; }
    // Milliseconds to add to the next frame.
    virtual uint32_t getWaitTime() { return 0; }
    // The peer sets the pace: frames are drawn only when they had to wait.
    virtual bool isPeerPaced() { return false; }
    virtual bool isFrameWaited() { return false; }
    // 0 the host, 1 the joining side, -1 without a match.
    virtual int32_t getSyncId() { return -1; }
    virtual void setFrameRate(int32_t /*fps*/) {}
    // Both sides get the host's seed.
    virtual uint32_t exchangeSeed(uint32_t /*seed*/) { return 0; }
    virtual void handshake() {}
    virtual void startSync() {}
    virtual void stopSync() {}
    // Once a frame: sends the local inputs and takes the peer's.
    virtual void exchange() {}
    // The synced inputs of a player as an input device; false for a player
    // the match does not have.
    virtual bool getInputDevice(uint32_t /*player*/, KOVRA_INPUT_DEVICE& /*device*/) { return false; }
};
