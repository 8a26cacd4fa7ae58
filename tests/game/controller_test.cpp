#include "base/kov/kovfile.h"
#include "base/kov/kovutf8.h"
#include "game/controller/controller.h"
#include "game/controller/controller_input.h"
#include "game/controller/controller_replay.h"
#include "game/file/file.h"
#include "game_test_support.h"
#include "platform/input/kovinput.h"
#include "tests/base/heap_in_use.h"

#include <array>
#include <bit>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <functional>

#include <unistd.h>

namespace {

using gametest::Bytes;

// Big-endian bytes of a replay stream, written by hand.
struct StreamBytes {
    Bytes bytes;
    StreamBytes& u32(uint32_t v)
    {
        kovtest::ArchiveImage::put32(bytes, v);
        return *this;
    }
    StreamBytes& u64(uint64_t v) { return u32(static_cast<uint32_t>(v >> 32)).u32(static_cast<uint32_t>(v)); }
    StreamBytes& f32(float v) { return u32(std::bit_cast<uint32_t>(v)); }
};

// A frame's state that differs from frame to frame in every field.
ControllerState stateOfFrame(uint32_t frame)
{
    ControllerState state;
    for (int i = 0; i < ControllerState::kInputCount; ++i) {
        state.event[i] = (frame + i) % 3 == 0;
        state.status[i] = (frame >> (i % 8)) & 1;
        state.intr[i] = (frame * 7 + i) % 5 == 0;
        state.value[i] = static_cast<float>((frame * 16 + i) % 1000) / 999.0f;
    }
    return state;
}

void setState(Controller& controller, const ControllerState& state)
{
    for (int i = 0; i < ControllerState::kInputCount; ++i) {
        controller.setEvent(i, state.event[i]);
        controller.setStatus(i, state.status[i]);
        controller.setIntr(i, state.intr[i]);
        controller.setValue(i, state.value[i]);
    }
}

class Controllers : public gametest::GameTest {
protected:
    void writeStream(const Bytes& bytes) { kovtest::writeFile(temp / "stream.bin", bytes); }
    // The stream file opened for a replaying controller to keep.
    std::shared_ptr<File> openStream()
    {
        auto file = std::make_shared<File>();
        file->create(KOV_FILE_READ_DISK, path("stream.bin").c_str(), 0);
        return file;
    }
};

TEST_F(Controllers, RecordOfStatus3AndEvent0)
{
    ControllerNone controller(HistoryKind::Digital);
    controller.setStatus(3, true);
    controller.setEvent(0, true);
    controller.refresh();
    EXPECT_EQ(controller.state().flagMask(), 0x0000000000080001u);

    File file;
    file.create(KOV_FILE_WRITE_ALT, path("stream.bin").c_str(), KOV_FILE_CREATE);
    controller.writeHistory(file);
    file.close();
    EXPECT_EQ(kovtest::readFile(temp / "stream.bin"), StreamBytes{}.u32(1).u32(1).u64(0x80001).bytes);
}

// Recorded frames across block boundaries come back in frame order.
TEST_F(Controllers, HistoriesPlayBackFrameForFrame)
{
    for (HistoryKind kind : {HistoryKind::Digital, HistoryKind::DigitalAnalog}) {
        for (uint32_t frames : {0u, 1u, 600u, 601u, 1201u}) {
            SCOPED_TRACE(testing::Message() << "kind " << static_cast<uint32_t>(kind) << ", " << frames << " frames");
            ControllerNone recorder(kind);
            for (uint32_t frame = 0; frame < frames; ++frame) {
                setState(recorder, stateOfFrame(frame));
                recorder.refresh();
            }
            File out;
            out.create(KOV_FILE_WRITE_ALT, path("stream.bin").c_str(), KOV_FILE_CREATE);
            recorder.writeHistory(out);
            out.close();
            const size_t recordBytes = kind == HistoryKind::Digital ? 8 : 72;
            const Bytes bytes = kovtest::readFile(temp / "stream.bin");
            ASSERT_EQ(bytes.size(), 8 + frames * recordBytes);
            EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + 8),
                StreamBytes{}.u32(static_cast<uint32_t>(kind)).u32(frames).bytes);

            ControllerReplay replay(openStream());
            for (uint32_t frame = 0; frame < frames; ++frame) {
                replay.refresh();
                ControllerState expected = stateOfFrame(frame);
                if (kind == HistoryKind::Digital)
                    expected.value = {};
                ASSERT_EQ(replay.state().flagMask(), expected.flagMask()) << frame;
                ASSERT_EQ(replay.state().value, expected.value) << frame;
            }
        }
    }
}

TEST_F(Controllers, ReplayOfFiveRecordsFailsOnTheSixthRefresh)
{
    writeStream(StreamBytes{}.u32(1).u32(5).u64(1).u64(2).u64(4).u64(8).u64(0x10).bytes);
    ControllerReplay replay(openStream());
    EXPECT_EQ(replay.getType(), ControllerType::Replay);
    for (int frame = 0; frame < 5; ++frame) {
        replay.refresh();
        EXPECT_EQ(replay.state().flagMask(), uint64_t{1} << frame);
    }
    EXPECT_EQ(fatalText([&] { replay.refresh(); }), u"Error: [ControllerReplay::refresh] リプレイ異常");
}

TEST_F(Controllers, ReplayRefusesBadStreams)
{
    const std::u16string named = u" \"" + path("stream.bin") + u"\"";
    const std::u16string cutRecord = u"Error: [File::readU64] ファイル操作でエラーが発生しました。" + named;
    const std::u16string cutValue = u"Error: [File::readF32] ファイル操作でエラーが発生しました。" + named;
    const std::vector<std::pair<Bytes, std::u16string>> cases{
        {StreamBytes{}.u32(3).u32(0).bytes, u"Error: [ControllerReplay::ControllerReplay] 不明なリプレイ種別です(3)"},
        {StreamBytes{}.u32(0).u32(0).bytes, u"Error: [ControllerReplay::ControllerReplay] 不明なリプレイ種別です(0)"},
        {StreamBytes{}.u32(1).bytes, u"Error: [File::readU32] ファイル操作でエラーが発生しました。" + named},
        // Counts the file cannot hold are refused at once, with the error of
        // the first missing record.
        {StreamBytes{}.u32(1).u32(0xFFFFFFFF).u64(1).u64(2).bytes, cutRecord},
        {StreamBytes{}.u32(2).u32(0x7FFFFFFF).u64(1).bytes, cutValue},
        {StreamBytes{}.u32(1).u32(2).u64(1).u32(0).bytes, cutRecord},
    };
    for (const auto& [bytes, message] : cases) {
        writeStream(bytes);
        EXPECT_EQ(fatalText([&] { ControllerReplay replay(openStream()); }), message);
    }
}

// Runs `check` in a child process that the kernel ends after `seconds`, as
// a run capped in time would be: a reader that works through what a huge
// file claims fails here in seconds instead of taking the machine's memory.
// `check` gives what went wrong, or nothing.
void expectWithinSeconds(unsigned seconds, const std::function<std::string()>& check)
{
    EXPECT_EXIT(
        {
            alarm(seconds);
            const std::string wrong = check();
            std::fputs(wrong.c_str(), stderr);
            std::fflush(stderr);
            std::_Exit(wrong.empty() ? 0 : 1);
        },
        testing::ExitedWithCode(0), "")
        << "(a child ended by signal " << SIGALRM << " did not finish within " << seconds << " s)";
}

// Streams of 16 GiB that hold nothing on disk (the file is cut to its size
// without writing): one whose count claims more records than the file
// holds is refused at once with the error of its first missing record, and
// one whose records are all there plays its frames reading only those. The
// memory taken stays a few records' worth however large the file.
TEST_F(Controllers, AHugeStreamCostsOnlyTheFramesPlayed)
{
    constexpr uint64_t kHugeBytes = uint64_t{16} << 30;
    constexpr size_t kMostHeapBytes = 256 << 10;
    constexpr uint32_t kFramesPlayed = 5000;
    struct Case {
        const char* what;
        uint32_t kind;
        uint32_t count;
        std::u16string error; // empty: the frames play
    };
    const std::u16string named = u" \"" + path("stream.bin") + u"\"";
    const Case cases[] = {
        {"a digital count that lies", 1, 0xFFFFFFFF, u"Error: [File::readU64] ファイル操作でエラーが発生しました。" + named},
        // 16 GiB is 16 bytes past a whole number of analog records.
        {"an analog count that lies", 2, 0xFFFFFFFF, u"Error: [File::readF32] ファイル操作でエラーが発生しました。" + named},
        {"a digital count the file holds", 1, static_cast<uint32_t>(kHugeBytes / 8), u""},
        {"an analog count the file holds", 2, static_cast<uint32_t>(kHugeBytes / 72), u""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        writeStream(StreamBytes{}.u32(c.kind).u32(c.count).bytes);
        std::filesystem::resize_file(temp / "stream.bin", 8 + kHugeBytes);
        expectWithinSeconds(5, [&]() -> std::string {
            const size_t before = heaptest::heapInUse();
            if (!c.error.empty()) {
                const std::u16string error = fatalText([&] { ControllerReplay replay(openStream()); });
                if (error != c.error)
                    return "refused with " + kovUtf16ToUtf8(error);
                return {};
            }
            ControllerReplay replay(openStream());
            for (uint32_t frame = 0; frame < kFramesPlayed; ++frame)
                replay.refresh();
            const size_t after = heaptest::heapInUse();
            if (after > before + kMostHeapBytes)
                return "took " + std::to_string(after - before) + " bytes of heap";
            return {};
        });
    }
}

TEST_F(Controllers, AnalogStreamsSetValuesDigitalOnesLeaveThemAtZero)
{
    StreamBytes analog;
    analog.u32(2).u32(1).u64(0x100000000u);
    for (int i = 0; i < 16; ++i)
        analog.f32(i / 16.0f);
    writeStream(analog.bytes);
    ControllerReplay replay(openStream());
    replay.refresh();
    EXPECT_TRUE(replay.getIntr(0));
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(replay.getValue(i), i / 16.0f);

    writeStream(StreamBytes{}.u32(1).u32(1).u64(0xFFFFFFFFFFFFu).bytes);
    ControllerReplay digital(openStream());
    digital.refresh();
    for (int i = 0; i < 16; ++i) {
        EXPECT_TRUE(digital.getEvent(i) && digital.getStatus(i) && digital.getIntr(i));
        EXPECT_EQ(digital.getValue(i), 0.0f);
    }
}

TEST_F(Controllers, ScriptAccessStaysInsideTheSixteenInputs)
{
    ControllerNone controller(HistoryKind::None);
    EXPECT_EQ(controller.getType(), ControllerType::None);
    EXPECT_FALSE(controller.isRecording());
    for (int i : {-1, 16, 1000}) {
        controller.setEvent(i, true);
        controller.setStatus(i, true);
        controller.setIntr(i, true);
        controller.setValue(i, 1.0f);
        EXPECT_FALSE(controller.getEvent(i) || controller.getStatus(i) || controller.getIntr(i));
        EXPECT_EQ(controller.getValue(i), 0.0f);
    }
    EXPECT_EQ(controller.state().flagMask(), 0u);
    setState(controller, stateOfFrame(5));
    controller.clear();
    EXPECT_EQ(controller.state().flagMask(), 0u);
    EXPECT_EQ(controller.state().value, (std::array<float, 16>{}));
}

// A pad of 20 inputs (more than a controller has): input 1 analog, the
// others digital; values are set per frame by the test.
struct TestPad {
    std::array<float, 20> values{};
    KOVRA_INPUT_DEVICE interface()
    {
        return {this, [](void*) {}, [](void*) { return 20u; }, [](void*, uint32_t i) { return i == 1 ? 1u : 0u; },
            [](void* d, uint32_t i) { return static_cast<TestPad*>(d)->values[i]; }};
    }
};

TEST_F(Controllers, DeviceControllerTakesTheTrackersFlags)
{
    TestPad pad;
    const KOVRA_INPUT_DEVICE device = pad.interface();
    auto tracker = kovInputCreate({&device, 20, 10});
    ControllerInput controller(HistoryKind::Digital, *tracker);
    EXPECT_EQ(controller.getType(), ControllerType::Device);

    // Frame 1: both inputs jump to full; input 0 is also within the
    // double-press window of creation.
    pad.values[0] = 1.0f;
    pad.values[1] = 1.0f;
    pad.values[17] = 1.0f;
    controller.refresh();
    EXPECT_TRUE(controller.getEvent(0) && controller.getStatus(0) && controller.getIntr(0));
    EXPECT_TRUE(controller.getEvent(1) && controller.getStatus(1) && controller.getIntr(1));
    EXPECT_EQ(controller.getValue(1), 1.0f);

    // Frame 2: input 0 released, input 1 held, input 2 pressed at part
    // travel (a double press too, so soon after creation).
    pad.values[0] = 0.0f;
    pad.values[2] = 0.6f;
    controller.refresh();
    EXPECT_FALSE(controller.getEvent(0) || controller.getStatus(0) || controller.getIntr(0));
    EXPECT_TRUE(!controller.getEvent(1) && controller.getStatus(1) && !controller.getIntr(1));
    EXPECT_TRUE(controller.getEvent(2) && controller.getStatus(2) && controller.getIntr(2));
    EXPECT_EQ(controller.getValue(2), 0.6f);

    File file;
    file.create(KOV_FILE_WRITE_ALT, path("stream.bin").c_str(), KOV_FILE_CREATE);
    controller.writeHistory(file);
    file.close();
    EXPECT_EQ(kovtest::readFile(temp / "stream.bin"),
        StreamBytes{}.u32(1).u32(2).u64(0x300030003u).u64(0x0000000400060004u).bytes);
}

TEST_F(Controllers, ReleaseDropsHistoryAndRecords)
{
    ControllerNone recorder(HistoryKind::Digital);
    recorder.refresh();
    recorder.release();
    EXPECT_FALSE(recorder.isRecording());

    writeStream(StreamBytes{}.u32(1).u32(1).u64(1).bytes);
    ControllerReplay replay(openStream());
    replay.release();
    EXPECT_EQ(fatalText([&] { replay.refresh(); }), u"Error: [ControllerReplay::refresh] リプレイ異常");
}

} // namespace
