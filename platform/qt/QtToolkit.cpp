#include "platform/qt/QtToolkit.h"

#include <QApplication>
#include <QStringList>

void PrepareToolkitEnvironment() {
    // The view is 640 x 480 screen pixels and mouse positions are compared with it in
    // pixels, so no scale factor may come between the two.
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    qunsetenv("QT_SCALE_FACTOR");
    qunsetenv("QT_SCREEN_SCALE_FACTORS");
    qunsetenv("QT_AUTO_SCREEN_SCALE_FACTOR");
}

void ConfigureApplication(QApplication& app) {
    app.setQuitOnLastWindowClosed(false);
    // Lets a Wayland compositor match the window to the installed menu entry, for its icon
    // and name in the task bar.
    QGuiApplication::setDesktopFileName(QStringLiteral(ZOLV_APP_ID));
}

QApplication& EnsureApplication() {
    if (auto* pApp = qobject_cast<QApplication*>(QCoreApplication::instance())) {
        return *pApp;
    }
    PrepareToolkitEnvironment();
    // QApplication keeps references to argc and argv for its whole life.
    static int s_nArgc = 1;
    static char s_szName[] = "zolvEYE";
    static char* s_argv[] = {s_szName, nullptr};
    // Lives until the process ends: tearing the toolkit down during static destruction
    // would race other static objects.
    static QApplication* s_pApp = new QApplication(s_nArgc, s_argv);
    ConfigureApplication(*s_pApp);
    return *s_pApp;
}

QFont DialogFont(const DialogTemplate& tmpl) {
    QFont font;
    // Arial-metric faces come closest to the shell dialog font's widths; the last ones are
    // fallbacks that are nearly always present.
    font.setFamilies(
        QStringList{"Liberation Sans", "Arimo", "Nimbus Sans", "DejaVu Sans", "Sans Serif"});
    const int nPoints = tmpl.fontPointSize > 0 && tmpl.fontPointSize < 72 ? tmpl.fontPointSize : 8;
    font.setPixelSize((nPoints * 96 + 36) / 72);
    font.setStyleHint(QFont::SansSerif);
    return font;
}

// Leak checking in sanitizer builds: the font configuration library that Qt uses keeps caches
// for the life of the process and never frees them; that is not ours to report. Only read by
// LeakSanitizer, and only when the program is built with it.
// NOLINTNEXTLINE(bugprone-reserved-identifier): the name LeakSanitizer looks up
extern "C" const char* __lsan_default_suppressions();
// NOLINTNEXTLINE(bugprone-reserved-identifier)
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}
