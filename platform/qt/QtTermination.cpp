#include "platform/qt/QtTermination.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <QApplication>
#include <QSocketNotifier>
#include <QWidget>
#include <atomic>
#include <cerrno>
#include <thread>

#include "platform/ExitWatchdog.h"
#include "platform/qt/QtDialogBackend.h"

namespace {

int g_pipe[2] = {-1, -1};
// To the thread that bounds the end: the event loop may never read g_pipe when the window
// thread is stuck in a library call.
int g_boundPipe[2] = {-1, -1};
std::atomic<int> g_nSignal{0};

extern "C" void OnTerminationSignal(int signo) {
    const int saved = errno;
    const unsigned char byte = static_cast<unsigned char>(signo);
    // A full pipe already holds a request; nothing else is safe to do here.
    [[maybe_unused]] const ssize_t n = write(g_pipe[1], &byte, 1);
    [[maybe_unused]] const ssize_t m = write(g_boundPipe[1], &byte, 1);
    errno = saved;
}

const char* WhyEnding(int signo) {
    switch (signo) {
        case SIGTERM:
            return "asked to end by SIGTERM";
        case SIGINT:
            return "asked to end by SIGINT";
        case SIGHUP:
            return "asked to end by SIGHUP";
        default:
            return "asked to end by a signal";
    }
}

// Waits for the first signal, then gives the normal end (the dialogs cancelled, the camera
// closed) a bound; past it the process ends anyway with the same status. Lives as long as the
// process, blocked in read.
void BoundTheEnd() {
    unsigned char byte = 0;
    ssize_t n = 0;
    while ((n = read(g_boundPipe[0], &byte, 1)) < 0 && errno == EINTR) {
    }
    if (n == 1) {
        EndProcessWithin(kEndBoundMs, 128 + byte, WhyEnding(byte));
    }
}

void OnTerminationReadable() {
    unsigned char bytes[16];
    ssize_t n = 0;
    while ((n = read(g_pipe[0], bytes, sizeof bytes)) > 0) {
        int expected = 0;
        g_nSignal.compare_exchange_strong(expected, bytes[0]);
    }
    // A message box in front of the dialog goes first, then every running dialog is cancelled.
    if (QWidget* pModal = QApplication::activeModalWidget()) {
        pModal->close();
    }
    CQtDialogBackend::CancelAllForTermination();
}

}  // namespace

void WatchTerminationSignals() {
    if (g_pipe[0] != -1 || pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        return;
    }
    // The reading end blocks, the writing end never does.
    if (pipe2(g_boundPipe, O_CLOEXEC) == 0) {
        fcntl(g_boundPipe[1], F_SETFL, fcntl(g_boundPipe[1], F_GETFL) | O_NONBLOCK);
        std::thread(&BoundTheEnd).detach();
    }
    auto* pNotifier = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, qApp);
    QObject::connect(pNotifier, &QSocketNotifier::activated, [] { OnTerminationReadable(); });
    struct sigaction sa {};
    sa.sa_handler = &OnTerminationSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    for (int signo : {SIGTERM, SIGINT, SIGHUP}) {
        sigaction(signo, &sa, nullptr);
    }
}

int TerminationSignal() {
    return g_nSignal.load();
}
