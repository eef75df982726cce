/*
 * Provides the tests' system helpers through POSIX calls, and counts frame posts that arrive on
 * another thread. Target hands out a port whose callback updates the count and last message under
 * a mutex. The queries take the same mutex, and WaitFor sleeps on the condition variable that each
 * post signals.
 */
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <condition_variable>
#include <cstdlib>
#include <mutex>

#include "platform/MessagePort.h"
#include "tests/support/TestSystem.h"

void SetEnv(const char* name, const char* value) {
    setenv(name, value, 1);
}

void UnsetEnv(const char* name) {
    unsetenv(name);
}

CPageGuardedBytes::CPageGuardedBytes(size_t size, Flush flush) {
    const auto page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    // Rounds up to whole pages: with 4096-byte pages, 1 becomes 4096, 4097 becomes 8192 and 0
    // stays 0.
    const size_t data = (size + page - 1) / page * page;
    void* base = mmap(nullptr, data + 2 * page, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (base == MAP_FAILED) {
        return;
    }
    // Recorded before the pages are opened, so the destructor unmaps them even if mprotect fails
    // and Data() stays null.
    m_pBase = base;
    m_nMapped = data + 2 * page;
    uint8_t* first = static_cast<uint8_t*>(base) + page;
    if (data == 0 || mprotect(first, data, PROT_READ | PROT_WRITE) == 0) {
        // With kEnd, 100 bytes in a 4096-byte page start at offset 3996 and end right at the upper
        // guard.
        m_pData = flush == Flush::kStart ? first : first + data - size;
    }
}

CPageGuardedBytes::~CPageGuardedBytes() {
    if (m_pBase != nullptr) {
        munmap(m_pBase, m_nMapped);
    }
}

std::string MakeTempDir() {
    std::string templ = ::testing::TempDir() + "zolv_cam_XXXXXX";
    // mkdtemp overwrites the X characters in place and returns a pointer into templ, hence the
    // copy.
    const char* dir = mkdtemp(templ.data());
    return dir != nullptr ? std::string(dir) : std::string();
}

bool RemoveDir(const std::string& dir) {
    return rmdir(dir.c_str()) == 0;
}

std::string CurrentDir() {
    char buf[4096];
    return getcwd(buf, sizeof buf) != nullptr ? std::string(buf) : std::string();
}

bool ChangeDir(const std::string& dir) {
    return chdir(dir.c_str()) == 0;
}

// Posts arrive on the library's worker thread.
struct CFramePostCounter::State {
    std::mutex mx;
    std::condition_variable cv;
    int nPosts = 0;
    unsigned int nLastMessage = 0;
    ZolvMessagePort port{this, &State::Post};

    static void Post(void* context, unsigned int message) {
        auto* self = static_cast<State*>(context);
        std::lock_guard<std::mutex> lock(self->mx);
        ++self->nPosts;
        self->nLastMessage = message;
        self->cv.notify_all();
    }
};

CFramePostCounter::CFramePostCounter() : m_pState(std::make_unique<State>()) {}

CFramePostCounter::~CFramePostCounter() = default;

void* CFramePostCounter::Target() {
    return &m_pState->port;
}

int CFramePostCounter::Posts() {
    std::lock_guard<std::mutex> lock(m_pState->mx);
    return m_pState->nPosts;
}

unsigned int CFramePostCounter::LastMessage() {
    std::lock_guard<std::mutex> lock(m_pState->mx);
    return m_pState->nLastMessage;
}

bool CFramePostCounter::WaitFor(int n, std::chrono::milliseconds deadline) {
    std::unique_lock<std::mutex> lock(m_pState->mx);
    // The count is tested before sleeping, so posts that arrived earlier satisfy the wait at once.
    return m_pState->cv.wait_for(lock, deadline, [&] { return m_pState->nPosts >= n; });
}
