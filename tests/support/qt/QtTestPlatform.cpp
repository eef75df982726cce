/*
 * Builds dialog backends paired with a Qt driver, and lets tests flush waiting Qt events.
 */
#include "tests/support/qt/QtTestPlatform.h"

#include <QCoreApplication>
#include <QEventLoop>

#include "tests/support/TestBackend.h"
#include "tests/support/qt/QtDialogDriver.h"

std::unique_ptr<CDialogBackend> CQtTestPlatform::CreateDialogBackend(CDialog& dlg,
                                                                     const DialogTemplate& tmpl) {
    // The backend returned here is destroyed at once; only whether it is null counts, and null
    // stops creation before the test backend is built.
    if (!CQtPlatform::CreateDialogBackend(dlg, tmpl)) {  // sets the toolkit up
        return nullptr;
    }
    return std::make_unique<CTestBackend<CQtDialogBackend, CQtDialogDriver>>(dlg, tmpl);
}

std::unique_ptr<CPlatform> MakeTestPlatform() {
    return std::make_unique<CQtTestPlatform>();
}

void ProcessPendingEvents() {
    // Does nothing before an application object exists.
    if (QCoreApplication::instance() != nullptr) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
}
