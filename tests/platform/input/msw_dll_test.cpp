/*
 * Checks that _kovMswDllLoad makes kovMswD3D9 and kovMswDInput8 only when their library, entry
 * point and back end are present, and that _kovMswDllFree clears both. SetUp puts in fake input
 * and graphics drivers and a module-presence hook that consults missingLibrary and missingEntry;
 * TearDown frees the objects and takes the hooks out again. The last test calls the module
 * functions directly by name.
 */
#include "platform/d3d/direct3d9.h"
#include "platform/d3d/entry.h"
#include "platform/d3d/fake/fake_system.h"
#include "platform/input/dinput.h"
#include "platform/input/fake/fake_input_driver.h"
#include "platform/win/modules.h"
#include "platform/win/msw_dll.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

namespace {

// Which library or entry point the test makes missing ("" for none).
std::u16string missingLibrary;
std::string missingEntry;

// Asked about a library, entry null, or about one of its entry points. An empty missingEntry makes
// the named library itself missing: its null query gives false. A set missingEntry keeps the
// library and hides only that entry.
bool presence(const char16_t* library, const char* entry)
{
    if (missingLibrary != library)
        return true;
    return missingEntry.empty() ? entry != nullptr : !(entry && missingEntry == entry);
}

class MswDll : public ::testing::Test {
protected:
    void SetUp() override
    {
        dinput8::SelectInputDriver(std::make_shared<dinput8::FakeInputDriver>());
        // The factory builds a fake graphics driver over a fresh fake system on each call.
        d3d9::setDriverFactory([] { return d3d9::makeFakeDriver(std::make_shared<d3d9::FakeSystem>()); });
        missingLibrary.clear();
        missingEntry.clear();
        win::setModulePresence(presence);
    }

    void TearDown() override
    {
        // Freeing first clears the objects even when a test stops early.
        _kovMswDllFree();
        win::setModulePresence(nullptr);
        d3d9::setDriverFactory({});
        dinput8::SelectInputDriver(nullptr);
    }
};

TEST_F(MswDll, BothObjectsAreMadeWhenTheLibrariesArePresent)
{
    _kovMswDllLoad();
    EXPECT_NE(kovMswD3D9, nullptr);
    EXPECT_NE(kovMswDInput8, nullptr);
    _kovMswDllFree();
    EXPECT_EQ(kovMswD3D9, nullptr);
    EXPECT_EQ(kovMswDInput8, nullptr);
}

TEST_F(MswDll, AMissingLibraryOrEntryPointLeavesItsObjectEmpty)
{
    struct Case {
        const char16_t* library;
        const char* entry;
        bool graphics;
        bool input;
    };
    // Each case hides one library or entry point; only that library's object is missing and the
    // other is still made.
    const Case cases[] = {
        {u"d3d9.dll", "", false, true},
        {u"d3d9.dll", "Direct3DCreate9", false, true},
        {u"dinput8.dll", "", true, false},
        {u"dinput8.dll", "DirectInput8Create", true, false},
    };
    for (const Case& c : cases) {
        missingLibrary = c.library;
        missingEntry = c.entry;
        _kovMswDllLoad();
        EXPECT_EQ(kovMswD3D9 != nullptr, c.graphics) << std::string(c.entry);
        EXPECT_EQ(kovMswDInput8 != nullptr, c.input) << std::string(c.entry);
        // Freeing between cases makes each load start from empty objects.
        _kovMswDllFree();
    }
}

TEST_F(MswDll, AGraphicsLayerWithoutABackEndGivesNoObject)
{
    // With no graphics back end, only the graphics object is missing and input is still made.
    d3d9::setDriverFactory({});
    _kovMswDllLoad();
    EXPECT_EQ(kovMswD3D9, nullptr);
    EXPECT_NE(kovMswDInput8, nullptr);
}

TEST(Modules, LibrariesAndEntryPointsAreFoundByName)
{
    // The name is found in capitals, so library lookup ignores letter case.
    const HMODULE input = LoadLibraryExW(u"DINPUT8.DLL", nullptr, 0);
    ASSERT_NE(input, nullptr);
    EXPECT_EQ(GetProcAddress(input, "DirectInput8Create"), reinterpret_cast<FARPROC>(&DirectInput8Create));
    EXPECT_EQ(GetProcAddress(input, "Direct3DCreate9"), nullptr);
    // A null entry name finds nothing.
    EXPECT_EQ(GetProcAddress(input, nullptr), nullptr);
    EXPECT_TRUE(FreeLibrary(input));
    // Only known libraries load; user32.dll is not one of them.
    EXPECT_EQ(LoadLibraryExW(u"user32.dll", nullptr, 0), nullptr);
    EXPECT_EQ(LoadLibraryExW(nullptr, nullptr, 0), nullptr);
    EXPECT_NE(GetModuleHandleW(nullptr), nullptr);
    // The main module has a handle but exports no DirectInput8Create.
    EXPECT_EQ(GetProcAddress(GetModuleHandleW(nullptr), "DirectInput8Create"), nullptr);
}

} // namespace
