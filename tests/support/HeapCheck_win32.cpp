// Heap checking for the Windows test programs, which have no AddressSanitizer.
//
// The test prefix turns on the system's heap debugging for every process (GlobalFlag: tail
// check, free check, parameter validation; see tests/CMakeLists.txt): each block gets a guard
// pattern past its end and freed blocks are filled with one. After every test all of the
// process's heaps are validated, so a write past a live block or into a freed one is reported
// against the test that made it, and the program fails.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <string_view>

#include "platform/WinTypes.h"
#include "tests/support/HeapCheck.h"

namespace {

constexpr ULONG kTailCheck = 0x10;  // FLG_HEAP_ENABLE_TAIL_CHECK
constexpr ULONG kFreeCheck = 0x20;  // FLG_HEAP_ENABLE_FREE_CHECK

using PFN_RtlGetNtGlobalFlags = ULONG(WINAPI*)();

class CHeapCheckListener : public ::testing::EmptyTestEventListener {
public:
    void OnTestEnd(const ::testing::TestInfo& info) override {
        if (!m_bFound && !AllHeapsValid()) {
            m_bFound = true;
            std::fprintf(stderr, "heap check: a heap was damaged by the end of %s.%s\n",
                         info.test_suite_name(), info.name());
        }
    }
    bool Found() const { return m_bFound; }

private:
    bool m_bFound = false;
};

// Failures reported here count towards the program's result; a listener cannot fail a test.
class CHeapCheckEnvironment : public ::testing::Environment {
public:
    explicit CHeapCheckEnvironment(const CHeapCheckListener& listener) : m_listener(listener) {}
    void SetUp() override {
        if (HeapChecksRequired() && !HeapDebuggingOn()) {
            ADD_FAILURE() << "heap checks are required (ZOLV_HEAP_CHECKS=required) but the "
                             "system's heap debugging is off in this prefix";
        }
    }
    void TearDown() override {
        EXPECT_FALSE(m_listener.Found()) << "a heap was damaged (the first test is named above)";
        EXPECT_TRUE(AllHeapsValid()) << "a heap was damaged after the last test";
    }

private:
    const CHeapCheckListener& m_listener;
};

bool RegisterHeapCheck() {
    ::testing::TestEventListeners& listeners = ::testing::UnitTest::GetInstance()->listeners();
    auto* pListener = new CHeapCheckListener;  // owned by gtest from here on
    listeners.Append(pListener);
    ::testing::AddGlobalTestEnvironment(new CHeapCheckEnvironment(*pListener));
    return true;
}

const bool g_bHeapCheckRegistered = RegisterHeapCheck();

}  // namespace

bool AllHeapsValid() {
    // No allocation here: a check must not reuse the block it is looking at.
    std::array<HANDLE, 256> heaps{};
    const DWORD nHeaps = GetProcessHeaps(static_cast<DWORD>(heaps.size()), heaps.data());
    for (DWORD i = 0; i < nHeaps && i < heaps.size(); ++i) {
        if (!HeapValidate(heaps[i], 0, nullptr)) {
            return false;
        }
    }
    return true;
}

bool HeapDebuggingOn() {
    HMODULE hNtdll = GetModuleHandleW(L"ntdll.dll");
    auto pfn = hNtdll == nullptr ? nullptr
                                 : reinterpret_cast<PFN_RtlGetNtGlobalFlags>(reinterpret_cast<void*>(
                                       GetProcAddress(hNtdll, "RtlGetNtGlobalFlags")));
    return pfn != nullptr && (pfn() & (kTailCheck | kFreeCheck)) == (kTailCheck | kFreeCheck);
}

bool HeapChecksRequired() {
    char value[16] = {};
    const DWORD n = GetEnvironmentVariableA("ZOLV_HEAP_CHECKS", value, sizeof value);
    return n > 0 && n < sizeof value && std::string_view(value) == "required";
}
