#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/WinTypes.h"
#include "system/WideText_win32.h"
#include "tests/support/TestSystem.h"

void SetEnv(const char* name, const char* value) {
    // The C runtime's copy and the process environment both change, whichever one a library
    // reads.
    _putenv_s(name, value);
}

void UnsetEnv(const char* name) {
    _putenv_s(name, "");  // an empty value removes the variable
}

CPageGuardedBytes::CPageGuardedBytes(size_t size, Flush flush) {
    SYSTEM_INFO info;
    GetSystemInfo(&info);
    const size_t page = info.dwPageSize;
    const size_t data = (size + page - 1) / page * page;
    void* base = VirtualAlloc(nullptr, data + 2 * page, MEM_RESERVE, PAGE_NOACCESS);
    if (base == nullptr) {
        return;
    }
    m_pBase = base;
    m_nMapped = data + 2 * page;
    uint8_t* first = static_cast<uint8_t*>(base) + page;
    if (data == 0 || VirtualAlloc(first, data, MEM_COMMIT, PAGE_READWRITE) != nullptr) {
        m_pData = flush == Flush::kStart ? first : first + data - size;
    }
}

CPageGuardedBytes::~CPageGuardedBytes() {
    if (m_pBase != nullptr) {
        VirtualFree(m_pBase, 0, MEM_RELEASE);
    }
}

std::string MakeTempDir() {
    const std::wstring base = WideFromUtf8(::testing::TempDir());
    if (base.empty()) {
        return {};
    }
    // A name of its own: the process id and a counter, and a retry while the name is taken.
    static unsigned s_nCounter = 0;
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::wstring dir = base + L"zolv_cam_" + std::to_wstring(GetCurrentProcessId()) +
                                 L"_" + std::to_wstring(++s_nCounter);
        if (CreateDirectoryW(dir.c_str(), nullptr)) {
            return Utf8FromWide(dir);
        }
        if (GetLastError() != ERROR_ALREADY_EXISTS) {
            return {};
        }
    }
    return {};
}

bool RemoveDir(const std::string& dir) {
    return RemoveDirectoryW(WideFromUtf8(dir).c_str()) != FALSE;
}

std::string CurrentDir() {
    const DWORD n = GetCurrentDirectoryW(0, nullptr);
    if (n == 0) {
        return {};
    }
    std::wstring buf(n, L'\0');
    const DWORD got = GetCurrentDirectoryW(n, buf.data());
    if (got == 0 || got >= n) {
        return {};
    }
    buf.resize(got);
    return Utf8FromWide(buf);
}

bool ChangeDir(const std::string& dir) {
    return SetCurrentDirectoryW(WideFromUtf8(dir).c_str()) != FALSE;
}

// Posts land in the creating thread's queue; asking for the count takes them out of it, so a
// post that PostMessage has queued before a library call returned is counted by the next ask.
struct CFramePostCounter::State {
    HWND hWnd = nullptr;
    int nPosts = 0;
    unsigned int nLastMessage = 0;

    void Drain() {
        MSG msg;
        while (hWnd != nullptr && PeekMessageW(&msg, hWnd, 0, 0, PM_REMOVE)) {
            if (msg.message >= WM_USER) {
                ++nPosts;
                nLastMessage = msg.message;
            } else {
                DispatchMessageW(&msg);
            }
        }
    }
};

CFramePostCounter::CFramePostCounter() : m_pState(std::make_unique<State>()) {
    m_pState->hWnd = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                     GetModuleHandleW(nullptr), nullptr);
    EXPECT_NE(m_pState->hWnd, nullptr) << "message-only window: error " << GetLastError();
}

CFramePostCounter::~CFramePostCounter() {
    if (m_pState->hWnd != nullptr) {
        DestroyWindow(m_pState->hWnd);
    }
}

void* CFramePostCounter::Target() {
    return m_pState->hWnd;
}

int CFramePostCounter::Posts() {
    m_pState->Drain();
    return m_pState->nPosts;
}

unsigned int CFramePostCounter::LastMessage() {
    m_pState->Drain();
    return m_pState->nLastMessage;
}

bool CFramePostCounter::WaitFor(int n, std::chrono::milliseconds deadline) {
    const ULONGLONG end = GetTickCount64() + static_cast<ULONGLONG>(deadline.count());
    for (;;) {
        m_pState->Drain();
        if (m_pState->nPosts >= n) {
            return true;
        }
        const ULONGLONG now = GetTickCount64();
        if (now >= end) {
            return false;
        }
        // Wakes when anything waits in the queue, seen before or not.
        MsgWaitForMultipleObjectsEx(0, nullptr, static_cast<DWORD>(end - now), QS_ALLINPUT,
                                    MWMO_INPUTAVAILABLE);
    }
}
