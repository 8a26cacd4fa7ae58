#pragma once

#include <memory>

class L3DDevice;
class L3DRenderer;

namespace d3d9 {
class FakeSystem;
}

namespace tools::effect {

// A renderer on the fake graphics back end, made as the program makes its
// own (with the model library's makers registered, so it has an effect
// manager), for reading effect files without a display. A failure is the
// engine's fatal error. One at a time.
class HeadlessRenderer {
public:
    HeadlessRenderer();
    ~HeadlessRenderer();
    HeadlessRenderer(const HeadlessRenderer&) = delete;
    HeadlessRenderer& operator=(const HeadlessRenderer&) = delete;

    L3DRenderer& Get() { return *renderer_; }

private:
    void Close();

    std::shared_ptr<d3d9::FakeSystem> system_;
    std::unique_ptr<L3DDevice> device_;
    std::unique_ptr<L3DRenderer> renderer_;
};

} // namespace tools::effect
