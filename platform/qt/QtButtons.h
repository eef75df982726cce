// Check boxes and radio buttons that respond anywhere in their rectangle, as the platform's
// buttons do, not only on the indicator and the text.
#pragma once

#include <QCheckBox>
#include <QRadioButton>

template <typename TButton>
class CWholeRectButton : public TButton {
public:
    using TButton::TButton;

protected:
    bool hitButton(const QPoint& pos) const override { return this->rect().contains(pos); }
};

using CDialogCheckBox = CWholeRectButton<QCheckBox>;
using CDialogRadioButton = CWholeRectButton<QRadioButton>;
