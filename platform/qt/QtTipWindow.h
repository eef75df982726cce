// The tip beside the pointer: a tool-tip window of its own that follows where it is told, takes
// no input and never covers the pointer. Unlike the toolkit's shared tool tip it neither hides by
// itself after a while nor stays put when only its position changes.
#pragma once

#include <QLabel>

class CQtTipWindow : public QLabel {
public:
    // A tool-tip window of parent's (it goes with parent).
    explicit CQtTipWindow(QWidget* pParent);

    // Shows text beside the global point ptPointer: below and right of it, or on whichever side
    // keeps it on the pointer's screen.
    void ShowAt(const QPoint& ptPointer, const QString& text);

protected:
    void paintEvent(QPaintEvent* pEvent) override;
};
