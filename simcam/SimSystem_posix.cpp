#include <dlfcn.h>
#include <pthread.h>

#include <cstdlib>
#include <cstring>

#include "simcam/SimSystem.h"

namespace simcam {

const char* const kLibraryName = "libzolvEYE_CAM";

bool PortFromWindowArg(void* window, ZolvMessagePort* port) {
    const auto* host = static_cast<const ZolvMessagePort*>(window);
    if (host == nullptr || host->post == nullptr) {
        *port = {};
        return false;
    }
    *port = *host;
    return true;
}

std::string LibraryFilePath() {
    // Any address inside this library names it: its own code is as good as any.
    Dl_info info{};
    if (dladdr(reinterpret_cast<const void*>(&LibraryFilePath), &info) == 0 ||
        info.dli_fname == nullptr) {
        return {};
    }
    return info.dli_fname;
}

const char* EnvironmentValue(const char* name) {
    return std::getenv(name);
}

bool WorkerKeepsLibraryLoaded() {
    return false;
}

static_assert(sizeof(pthread_t) <= sizeof(uintptr_t), "pthread_t is kept in a uintptr_t");

struct WorkerThreadEntry {
    static void* Run(void* self) {
        const auto* thread = static_cast<const CWorkerThread*>(self);
        thread->m_pfnMain(thread->m_pArg);
        return nullptr;
    }
};

CWorkerThread::~CWorkerThread() = default;

bool CWorkerThread::Start(void (*fn)(void*), void* arg) {
    if (m_bJoinable) {
        return false;
    }
    m_pfnMain = fn;
    m_pArg = arg;
    pthread_t thread{};
    if (pthread_create(&thread, nullptr, &WorkerThreadEntry::Run, this) != 0) {
        return false;
    }
    m_hThread = 0;
    std::memcpy(&m_hThread, &thread, sizeof thread);
    m_bJoinable = true;
    return true;
}

void CWorkerThread::Join() {
    if (!m_bJoinable) {
        return;
    }
    pthread_t thread{};
    std::memcpy(&thread, &m_hThread, sizeof thread);
    pthread_join(thread, nullptr);
    m_bJoinable = false;
}

}  // namespace simcam
