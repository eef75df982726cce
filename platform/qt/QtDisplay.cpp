#include "platform/qt/QtDisplay.h"

#include <QCoreApplication>
#include <QString>
#include <QThread>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

#include "platform/Dialog.h"
#include "platform/EndProcess.h"
#include "platform/ExitWatchdog.h"
#include "platform/qt/QtDialogBackend.h"

namespace {

struct HeldMessage {
    QtMsgType type;
    QString text;
};

QtMessageHandler g_previous = nullptr;
std::atomic<bool> g_bConnecting{false};
std::atomic<bool> g_bLost{false};
// Toolkit threads may report while the window thread connects.
std::mutex g_heldMutex;
std::vector<HeldMessage> g_held;

void Forward(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (g_previous != nullptr) {
        g_previous(type, context, text);
        return;
    }
    std::fprintf(stderr, "%s\n", qFormatLogMessage(type, context, text).toLocal8Bit().constData());
}

// Which display the toolkit was asked for, as the user named it.
std::string DisplayName() {
    for (const char* name : {"WAYLAND_DISPLAY", "DISPLAY"}) {
        const char* value = std::getenv(name);
        if (value != nullptr && *value != '\0') {
            return std::string("\"") + value + "\" (" + name + ")";
        }
    }
    return "(neither DISPLAY nor WAYLAND_DISPLAY is set)";
}

// What Qt's platform plugins say right before they end the process on a broken connection.
bool SaysTheConnectionBroke(const QString& text) {
    return text.startsWith(QLatin1String("The X11 connection broke")) ||
           text.startsWith(QLatin1String("The Wayland connection broke")) ||
           text.startsWith(QLatin1String("The Wayland connection experienced a fatal error"));
}

void OnToolkitMessage(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (g_bConnecting.load()) {
        if (type == QtFatalMsg) {
            std::fprintf(stderr, "%s: cannot open the display %s\n", AppName().c_str(),
                         DisplayName().c_str());
            std::fflush(stderr);
            EndProcessNow(1);
        }
        const std::lock_guard<std::mutex> lock(g_heldMutex);
        g_held.push_back(HeldMessage{type, text});
        return;
    }
    // Only the window thread may tear its dialogs down; where a plugin reports from a thread
    // of its own, the process ends as the toolkit decides.
    if (SaysTheConnectionBroke(text) && QCoreApplication::instance() != nullptr &&
        QThread::currentThread() == QCoreApplication::instance()->thread() &&
        !g_bLost.exchange(true)) {
        Forward(type, context, text);
        const CBoundedTeardown bound;
        CQtDialogBackend::TearDownAllForLostDisplay();
        std::fprintf(stderr, "%s: the display went away; the camera was stopped and closed\n",
                     AppName().c_str());
        std::fflush(stderr);
        return;
    }
    Forward(type, context, text);
}

}  // namespace

void HoldToolkitMessagesWhileConnecting() {
    g_bConnecting.store(true);
    g_previous = qInstallMessageHandler(&OnToolkitMessage);
}

void WatchDisplayConnection() {
    g_bConnecting.store(false);
    std::vector<HeldMessage> held;
    {
        const std::lock_guard<std::mutex> lock(g_heldMutex);
        held.swap(g_held);
    }
    const QMessageLogContext context;
    for (const HeldMessage& message : held) {
        Forward(message.type, context, message.text);
    }
}
