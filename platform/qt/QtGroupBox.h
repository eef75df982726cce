// A group box that draws only its etched frame and its title: the inside stays untouched, so
// the client image (the live view) shows through. Styles that tint the inside would veil it.
#pragma once

#include <QGroupBox>

class CDialogGroupBox : public QGroupBox {
public:
    using QGroupBox::QGroupBox;

protected:
    void paintEvent(QPaintEvent* pEvent) override;
};
