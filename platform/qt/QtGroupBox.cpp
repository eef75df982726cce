#include "platform/qt/QtGroupBox.h"

#include <QPainter>

namespace {

// Title inset from the frame's left edge, and the gap kept clear on either side of it.
constexpr int kTitleInset = 8;
constexpr int kTitleGap = 2;

}  // namespace

void CDialogGroupBox::paintEvent(QPaintEvent* /*pEvent*/) {
    QPainter painter(this);
    const QFontMetrics fm(font());
    const QPalette& pal = palette();
    const QString strTitle = title();

    // The frame's top line runs through the middle of the title.
    const int nTop = fm.height() / 2;
    const QRect rcFrame(0, nTop, width() - 1, height() - nTop - 1);
    if (rcFrame.width() > 1 && rcFrame.height() > 1) {
        painter.setBrush(Qt::NoBrush);
        painter.setPen(pal.color(QPalette::Mid));
        painter.drawRect(rcFrame.adjusted(0, 0, -1, -1));
        painter.setPen(pal.color(QPalette::Light));
        painter.drawRect(rcFrame.adjusted(1, 1, 0, 0));
    }
    if (strTitle.isEmpty()) {
        return;
    }
    const int nTextWidth = fm.horizontalAdvance(strTitle);
    const QRect rcText(kTitleInset, 0, nTextWidth, fm.height());
    painter.fillRect(rcText.adjusted(-kTitleGap, 0, kTitleGap, 0), pal.color(QPalette::Window));
    painter.setPen(
        pal.color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
    painter.drawText(rcText, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, strTitle);
}
