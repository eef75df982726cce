/*
 * Runs the stored callback, then QSlider's own painting, on a horizontal slider without ticks.
 */
#include "platform/qt/QtCustomDrawSlider.h"

#include <utility>

CCustomDrawSlider::CCustomDrawSlider(QWidget* pParent,
                                     std::function<void(CCustomDrawSlider&)> onPrePaint)
    : QSlider(Qt::Horizontal, pParent), m_fnPrePaint(std::move(onPrePaint)) {
    setTickPosition(QSlider::NoTicks);
}

void CCustomDrawSlider::paintEvent(QPaintEvent* pEvent) {
    // Calling an empty std::function would throw.
    if (m_fnPrePaint) {
        m_fnPrePaint(*this);
    }
    QSlider::paintEvent(pEvent);
}
