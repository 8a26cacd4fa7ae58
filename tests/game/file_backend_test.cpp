/*
 * Tests the game's file backend over the kov layer: the DDataKovra stream over a kov file handle,
 * the LFmKovra override that lets the pack manager read mounted archives and disk files, and the
 * DDataKovraLog stream behind the framework log. Every test runs in a fixture that points the XDG
 * data and config homes into the temporary directory and initializes the kov base before the
 * shared game fixture. It also captures message-box text in a static list. Teardown closes the
 * debug stream and ends lerr, lfm and msw before the base, reversing the setup.
 */
#include "base/dbtl/ddata.h"
#include "base/dbtl/ddebug.h"
#include "base/kov/kovbase.h"
#include "base/kov/kovfile.h"
#include "base/kov/kovmodule.h"
#include "base/kov/kovmsw.h"
#include "base/lerr/lerr.h"
#include "base/pack/lfm.h"
#include "game/file/ddata_kovra.h"
#include "game/file/ddata_kovra_log.h"
#include "game/file/lfm_kovra.h"
#include "game_test_support.h"

#include <cstdlib>

namespace {

using gametest::Bytes;

class FileBackEnd : public gametest::GameTest {
protected:
    void SetUp() override
    {
        // Both homes sit under the temporary tree, so the module's log lands in temp/data where
        // logText reads it.
        setenv("XDG_DATA_HOME", (temp / "data").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (temp / "config").c_str(), 1);
        kovBaseInit();
        GameTest::SetUp();
        messages().clear();
        // Message boxes are recorded instead of shown, so tests can compare the exact error text.
        lErrSetMessageBoxHook([](const char* text, const char*) { messages().push_back(text); });
    }
    void TearDown() override
    {
        // The global debug stream may still point at the log override, so it is closed before msw
        // is terminated.
        dbtl::DDebug::Global().Close();
        lErrSetMessageBoxHook(nullptr);
        lErrTerm();
        lfmTerm();
        _kovMswTerm();
        GameTest::TearDown();
        kovBaseTerm();
    }

    // A function-local static lets the capture-less hook lambda reach the list.
    static std::vector<std::string>& messages()
    {
        static std::vector<std::string> shown;
        return shown;
    }

    std::string logText()
    {
        // Flushes buffered log output so the file on disk holds everything written so far.
        _kovMswLogFlush();
        const Bytes bytes = kovtest::readFile(temp / ("data/" + kovModuleFileName() + ".log"));
        return std::string(bytes.begin(), bytes.end());
    }

    static std::string readAll(dbtl::DData& stream)
    {
        // Sizes the buffer from GetSize and expects one Read to fill it; DData::Read takes the
        // count first, unlike DDataKovra::Read.
        std::string text(static_cast<size_t>(stream.GetSize()), '\0');
        EXPECT_EQ(stream.Read(static_cast<std::int64_t>(text.size()), text.data()), static_cast<std::int64_t>(text.size()));
        return text;
    }
};

// Eight bytes are written, then the position moves from the end (8-3=5) and back from the current
// one (5-2=3). SetEnd truncates at 3, so overwriting offset 1 leaves a, X, c. Reading this
// write-opened handle returns -1, a seek past the end fails and a negative write count is refused.
TEST_F(FileBackEnd, StreamOverAVirtualFile)
{
    KOVRA_FILE* handle = kovFileOpen(KOV_FILE_WRITE, path("stream.bin").c_str(), KOV_FILE_CREATE);
    ASSERT_NE(handle, nullptr);
    DDataKovra backend(handle);
    EXPECT_EQ(backend.Write("abcdefgh", 8), 8);
    EXPECT_EQ(backend.Tell(), 8);
    EXPECT_EQ(backend.GetSize(), 8);
    EXPECT_TRUE(backend.Seek(-3, dbtl::DDataOverride::kFromEnd));
    EXPECT_EQ(backend.Tell(), 5);
    EXPECT_TRUE(backend.Seek(-2, dbtl::DData::kCurrent));
    EXPECT_EQ(backend.Tell(), 3);
    EXPECT_TRUE(backend.SetEnd());
    EXPECT_TRUE(backend.Seek(1, dbtl::DDataOverride::kFromStart));
    EXPECT_EQ(backend.Write("X", 1), 1);
    EXPECT_TRUE(backend.Flush());
    EXPECT_EQ(kovtest::readFile(temp / "stream.bin"), (Bytes{'a', 'X', 'c'}));
    char byte;
    EXPECT_EQ(backend.Read(&byte, 1), -1);
    EXPECT_FALSE(backend.Seek(10, dbtl::DDataOverride::kFromStart));
    EXPECT_EQ(backend.Write("x", -1), -1);
}

// Mounts a scrambled archive holding chara/Body.l3d and registers LFmKovra as the override. The
// pack registered with an empty name then finds the entry under either slash and any letter case,
// and reads its five bytes back.
TEST_F(FileBackEnd, PacksReadArchivesThroughTheOverride)
{
    const Bytes data{'m', 'o', 'd', 'e', 'l'};
    kovtest::writeFile(temp / "res.dat", kovtest::ArchiveImage().add(u"chara/Body.l3d", data).scrambled());
    ASSERT_EQ(kovArchiveMount(path("res.dat").c_str()), KOV_OK);
    dbtl::rcptr<LFmOverride> override;
    override.Create<LFmKovra>();
    lfmRegistOverride(override);
    const int pack = lfmRegistPack("");

    EXPECT_TRUE(lfmIsPackDataExist(pack, "chara\\body.l3d"));
    EXPECT_TRUE(lfmIsPackDataExist(pack, "chara/body.l3d"));
    EXPECT_FALSE(lfmIsPackDataExist(pack, "chara\\arm.l3d"));
    for (const char* name : {"chara\\body.l3d", "chara/BODY.l3d"}) {
        dbtl::DData stream;
        lfmOpenPackData(pack, stream, name);
        EXPECT_EQ(readAll(stream), "model") << name;
    }
}

TEST_F(FileBackEnd, OpenDataWritesAndReadsDiskFiles)
{
    LFmKovra override;
    // A backslash separator in a disk path must resolve to temp/dir/saved.bin.
    const std::string name = (temp / "dir") + "\\saved.bin";
    kovtest::writeFile(temp / "dir/saved.bin", Bytes{'o', 'l', 'd', '!'});
    {
        dbtl::DData stream;
        // kCreateAlways truncates the four old bytes to the three written; leaving the block
        // closes the stream before the file is checked.
        EXPECT_TRUE(override.OpenData(name.c_str(), stream, dbtl::DData::kWrite | dbtl::DData::kCreateAlways));
        EXPECT_EQ(stream.Write(3, "new"), 3);
    }
    EXPECT_EQ(kovtest::readFile(temp / "dir/saved.bin"), (Bytes{'n', 'e', 'w'}));
    dbtl::DData stream;
    EXPECT_TRUE(override.OpenData(name.c_str(), stream, dbtl::DData::kRead));
    EXPECT_EQ(readAll(stream), "new");
}

TEST_F(FileBackEnd, OpenDataRefusesOneDispositionAloneAndMissingFiles)
{
    LFmKovra override;
    kovtest::writeFile(temp / "here.bin", Bytes{1});
    const std::string here = temp / "here.bin";
    const std::string missing = temp / "missing.bin";
    // Open-always and create-new are each refused with their own message, and reading a missing
    // file gives the cannot-open text. Each case throws LExceptGame, shows exactly one message and
    // leaves the stream closed.
    const std::vector<std::pair<std::string, unsigned>> cases{
        {"[LFmKovra::OpenData] 未サポート(ALWAYS)", dbtl::DData::kWrite | dbtl::DData::kOpenAlways},
        {"[LFmKovra::OpenData] 未サポート(NEW)", dbtl::DData::kWrite | dbtl::DData::kCreateNew},
        {"ファイル \"" + missing + "\" を開けませんでした。", dbtl::DData::kRead},
    };
    for (const auto& [message, mode] : cases) {
        messages().clear();
        dbtl::DData stream;
        // Write cases open an existing file so only the disposition can fail.
        const std::string& name = mode == dbtl::DData::kRead ? missing : here;
        EXPECT_THROW(override.OpenData(name.c_str(), stream, mode), LExceptGame) << message;
        EXPECT_EQ(messages(), std::vector<std::string>{message});
        EXPECT_FALSE(stream.IsOpen());
    }
}

TEST_F(FileBackEnd, LogTakesAtMost768BytesOnCharacterBoundaries)
{
    _kovMswInit();
    const std::string a = "\x82\xA0"; // one double-byte character in code page 932
    struct Case {
        std::string written;
        std::string logged;
    };
    // Each write is cut to 768 bytes on whole characters and converted from code page 932 to
    // UTF-8. 766 y plus the two-byte character fills 768 and becomes three UTF-8 bytes, but 767 w
    // leaves no room for it. A NUL ends the text, and a lone lead byte is dropped.
    const std::vector<Case> cases{
        {std::string(1000, 'x'), std::string(768, 'x')},
        {std::string(766, 'y') + a + "zz", std::string(766, 'y') + "\xE3\x81\x82"},
        {std::string(767, 'w') + a, std::string(767, 'w')},
        {std::string("cut\0after", 9), "cut"},
        {"half" + a.substr(0, 1), "half"},
    };
    // The log file begins with a UTF-8 byte order mark, and Write still reports the full input
    // size.
    std::string expected = "\xEF\xBB\xBF";
    for (const Case& c : cases) {
        const auto size = static_cast<std::int64_t>(c.written.size());
        EXPECT_EQ(DDataKovraLog::Global()->Write(c.written.data(), size), size);
        expected += c.logged;
    }
    EXPECT_EQ(logText(), expected);
}

TEST_F(FileBackEnd, DebugTextLandsInTheFrameworkLog)
{
    _kovMswInit();
    dbtl::DDebug& debug = dbtl::DDebug::Global();
    // Routes the debug stream named log into the log override; lErrFatal then writes an [Err] line
    // ending in CRLF before it throws.
    ASSERT_TRUE(debug.Stream().OpenOverride("log", DDataKovraLog::Global()));
    debug.SetEnabled(true);
    EXPECT_THROW(lErrFatal("[L3DDevice::Create] failed %d", 3), LExceptGame);
    EXPECT_EQ(logText(), "\xEF\xBB\xBF[Err] [L3DDevice::Create] failed 3\r\n");
    char buffer[4];
    // Reading from the log stream yields 0 bytes.
    EXPECT_EQ(DDataKovraLog::Global()->Read(buffer, 4), 0);
}

} // namespace
