// A trackbar that announces each paint before it draws, like a custom-draw trackbar: the
// dialog reads the position there, so a dragged thumb updates whatever depends on it.
#pragma once

#include <QSlider>
#include <functional>

class CCustomDrawSlider : public QSlider {
public:
    // onPrePaint runs at the start of every paint, with this slider.
    CCustomDrawSlider(QWidget* pParent, std::function<void(CCustomDrawSlider&)> onPrePaint);

protected:
    void paintEvent(QPaintEvent* pEvent) override;

private:
    std::function<void(CCustomDrawSlider&)> m_fnPrePaint;
};
