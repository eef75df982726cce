#include "platform/qt/QtDialogWindow.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QMouseEvent>

#include "platform/qt/QtDialogBackend.h"

CQtDialogWindow::CQtDialogWindow(CQtDialogBackend& backend) : QWidget(nullptr), m_backend(backend) {
    // The client image covers the whole window; nothing needs erasing first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

bool CQtDialogWindow::eventFilter(QObject* pWatched, QEvent* pEvent) {
    if (pEvent->type() == QEvent::KeyPress &&
        m_backend.OnDialogKey(static_cast<QKeyEvent*>(pEvent))) {
        return true;
    }
    return QWidget::eventFilter(pWatched, pEvent);
}

void CQtDialogWindow::paintEvent(QPaintEvent* pEvent) {
    m_backend.OnWindowPaint(pEvent);
}

void CQtDialogWindow::keyPressEvent(QKeyEvent* pEvent) {
    if (!m_backend.OnDialogKey(pEvent)) {
        QWidget::keyPressEvent(pEvent);
    }
}

void CQtDialogWindow::mousePressEvent(QMouseEvent* pEvent) {
    m_backend.OnWindowMousePress(pEvent);
}

void CQtDialogWindow::closeEvent(QCloseEvent* pEvent) {
    if (m_backend.OnCloseRequest()) {
        pEvent->accept();
    } else {
        pEvent->ignore();
    }
}
