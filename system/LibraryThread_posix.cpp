/*
 * Keeps a pthread in the object: Start passes the object to the new thread, whose entry calls
 * RunMain, and Join waits for the end and permits another Start.
 */
#include <pthread.h>

#include <cstring>

#include "system/LibraryThread.h"

static_assert(sizeof(pthread_t) <= sizeof(uintptr_t), "pthread_t is kept in a uintptr_t");

struct LibraryThreadEntry {
    static void* Run(void* self) {
        CLibraryThread::RunMain(*static_cast<const CLibraryThread*>(self));
        return nullptr;
    }
};

CLibraryThread::~CLibraryThread() = default;

bool CLibraryThread::Start(void (*fn)(void*), void* arg) {
    if (m_bJoinable) {
        return false;
    }
    // Stored before pthread_create, since the new thread reads both through this object.
    m_pfnMain = fn;
    m_pArg = arg;
    pthread_t thread{};
    if (pthread_create(&thread, nullptr, &LibraryThreadEntry::Run, this) != 0) {
        return false;
    }
    // Clears the bytes that a pthread_t narrower than uintptr_t would leave stale.
    m_hThread = 0;
    std::memcpy(&m_hThread, &thread, sizeof thread);
    m_bJoinable = true;
    return true;
}

void CLibraryThread::Join() {
    if (!m_bJoinable) {
        return;
    }
    pthread_t thread{};
    std::memcpy(&thread, &m_hThread, sizeof thread);
    pthread_join(thread, nullptr);
    m_bJoinable = false;
}
