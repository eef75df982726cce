// The top-level widget behind a dialog: shows the client image and turns the window's own
// input (keys, mouse on its background, the window manager's close) into dialog messages.
#pragma once

#include <QWidget>

class CQtDialogBackend;

class CQtDialogWindow : public QWidget {
public:
    explicit CQtDialogWindow(CQtDialogBackend& backend);

    // Installed on every control so Enter and Esc act dialog-wide, whichever control has focus.
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override;

protected:
    void paintEvent(QPaintEvent* pEvent) override;
    void keyPressEvent(QKeyEvent* pEvent) override;
    void mousePressEvent(QMouseEvent* pEvent) override;
    void mouseMoveEvent(QMouseEvent* pEvent) override;
    void leaveEvent(QEvent* pEvent) override;
    void closeEvent(QCloseEvent* pEvent) override;

private:
    CQtDialogBackend& m_backend;
};
