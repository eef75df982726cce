// CDialogItems for tests: remembers the last text each control was given and answers check
// states from a table.
#pragma once

#include <map>
#include <string>
#include <string_view>

#include "platform/DialogItems.h"

class CRecordingDialogItems : public CDialogItems {
public:
    void SetDlgItemText(int id, std::string_view text) override {
        m_texts[id] = std::string(text);
        ++m_nWrites;
    }
    void SetDlgItemInt(int id, int value) override {
        m_texts[id] = std::to_string(value);
        ++m_nWrites;
    }
    int IsDlgButtonChecked(int id) const override {
        ++m_nCheckReads;
        const auto it = m_checks.find(id);
        return it == m_checks.end() ? 0 : it->second;
    }

    void SetCheck(int id, int state) { m_checks[id] = state; }
    bool HasText(int id) const { return m_texts.count(id) != 0; }
    // Text of the control, empty when nothing was ever set.
    std::string Text(int id) const {
        const auto it = m_texts.find(id);
        return it == m_texts.end() ? std::string() : it->second;
    }
    int Writes() const { return m_nWrites; }
    int CheckReads() const { return m_nCheckReads; }

private:
    std::map<int, std::string> m_texts;
    std::map<int, int> m_checks;
    int m_nWrites = 0;
    mutable int m_nCheckReads = 0;
};
