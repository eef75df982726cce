// What code outside the dialog class needs of the dialog's controls, addressed by id.
#pragma once

#include <string_view>

class CDialogItems {
public:
    virtual ~CDialogItems() = default;
    virtual void SetDlgItemText(int id, std::string_view text) = 0;
    // Shows value as a signed decimal number.
    virtual void SetDlgItemInt(int id, int value) = 0;
    // 1 when the check box or radio button is checked, else 0.
    virtual int IsDlgButtonChecked(int id) const = 0;
};
