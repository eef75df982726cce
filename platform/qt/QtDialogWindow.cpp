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
    // The pointer went onto a control that takes mouse input: it no longer moves over the
    // dialog itself, as a window's mouse tracking sees it.
    if (pEvent->type() == QEvent::Enter && pWatched != this) {
        const auto* pControl = qobject_cast<const QWidget*>(pWatched);
        if (pControl != nullptr && !pControl->testAttribute(Qt::WA_TransparentForMouseEvents)) {
            m_backend.OnWindowMouseLeave();
        }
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

void CQtDialogWindow::mouseMoveEvent(QMouseEvent* pEvent) {
    m_backend.OnWindowMouseMove(pEvent);
}

void CQtDialogWindow::leaveEvent(QEvent* pEvent) {
    m_backend.OnWindowMouseLeave();
    QWidget::leaveEvent(pEvent);
}

void CQtDialogWindow::closeEvent(QCloseEvent* pEvent) {
    if (m_backend.OnCloseRequest()) {
        pEvent->accept();
    } else {
        pEvent->ignore();
    }
}
