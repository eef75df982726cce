#include "platform/qt/QtDialogStyle.h"

namespace {

// Size of the check box square and the radio button circle on the platform.
constexpr int kIndicatorSize = 13;

}  // namespace

int CDialogStyle::pixelMetric(PixelMetric metric, const QStyleOption* pOption,
                              const QWidget* pWidget) const {
    switch (metric) {
        case PM_IndicatorWidth:
        case PM_IndicatorHeight:
        case PM_ExclusiveIndicatorWidth:
        case PM_ExclusiveIndicatorHeight:
            return kIndicatorSize;
        default:
            return QProxyStyle::pixelMetric(metric, pOption, pWidget);
    }
}
