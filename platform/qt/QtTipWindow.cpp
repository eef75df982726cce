#include "platform/qt/QtTipWindow.h"

#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QToolTip>

namespace {

// Where the toolkit puts its own tips on this platform: clear of the arrow pointer's image.
constexpr int kOffsetX = 2;
constexpr int kOffsetY = 16;
// Gap to the pointer when the tip goes to its left or above it.
constexpr int kGap = 4;

}  // namespace

CQtTipWindow::CQtTipWindow(QWidget* pParent)
    : QLabel(pParent, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowTransparentForInput |
                          Qt::WindowDoesNotAcceptFocus) {
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setTextFormat(Qt::PlainText);
    setFocusPolicy(Qt::NoFocus);
    // Looks like the toolkit's tool tips.
    setPalette(QToolTip::palette());
    setFont(QToolTip::font());
    setForegroundRole(QPalette::ToolTipText);
    setBackgroundRole(QPalette::ToolTipBase);
    setMargin(1 + style()->pixelMetric(QStyle::PM_ToolTipLabelFrameWidth, nullptr, this));
    setIndent(1);
}

void CQtTipWindow::ShowAt(const QPoint& ptPointer, const QString& text) {
    if (text != this->text()) {
        setText(text);
        adjustSize();
    }
    QPoint pt = ptPointer + QPoint(kOffsetX, kOffsetY);
    if (const QScreen* pScreen = QGuiApplication::screenAt(ptPointer)) {
        const QRect rcScreen = pScreen->availableGeometry();
        if (pt.x() + width() > rcScreen.right() + 1) {
            pt.setX(ptPointer.x() - kGap - width());
        }
        if (pt.y() + height() > rcScreen.bottom() + 1) {
            pt.setY(ptPointer.y() - kGap - height());
        }
    }
    if (pos() != pt) {
        move(pt);
    }
    // A tool-tip window comes up over everything of its own accord.
    if (!isVisible()) {
        show();
    }
}

void CQtTipWindow::paintEvent(QPaintEvent* pEvent) {
    {
        QPainter painter(this);
        QStyleOptionFrame opt;
        opt.initFrom(this);
        style()->drawPrimitive(QStyle::PE_PanelTipLabel, &opt, &painter, this);
    }
    QLabel::paintEvent(pEvent);
}
