#include "platform/qt/QtTermination.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <QApplication>
#include <QSocketNotifier>
#include <QWidget>
#include <atomic>
#include <cerrno>

#include "platform/qt/QtDialogBackend.h"

namespace {

int g_pipe[2] = {-1, -1};
std::atomic<int> g_nSignal{0};

extern "C" void OnTerminationSignal(int signo) {
    const int saved = errno;
    const unsigned char byte = static_cast<unsigned char>(signo);
    // A full pipe already holds a request; nothing else is safe to do here.
    [[maybe_unused]] const ssize_t n = write(g_pipe[1], &byte, 1);
    errno = saved;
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
