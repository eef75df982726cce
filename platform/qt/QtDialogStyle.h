// The toolkit's style with the platform's button metrics: check boxes and radio buttons are
// 13 pixels high in the dialog's layout, and a bigger indicator would be cut off.
#pragma once

#include <QProxyStyle>

class CDialogStyle : public QProxyStyle {
public:
    int pixelMetric(PixelMetric metric, const QStyleOption* pOption = nullptr,
                    const QWidget* pWidget = nullptr) const override;
};
