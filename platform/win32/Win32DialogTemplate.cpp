/*
 * Serialises a DialogTemplate into the binary layout the dialog manager parses: one header, then
 * one record per item in the template's order. BuildDialogTemplateEx pushes the fields through a
 * CTemplateWriter, whose byte vector only grows, so the order of the calls is itself the format
 * and none can be moved or dropped. ControlStyle supplies the style bits that depend on the kind,
 * and Take hands the finished bytes over as DWORDs.
 */
#include "platform/win32/Win32DialogTemplate.h"

#include <cstring>
#include <string>

#include "system/WideText_win32.h"

namespace {

// Appends to a byte stream kept in DWORDs; items start on DWORD boundaries.
class CTemplateWriter {
public:
    void Word(WORD w) { Raw(&w, sizeof w); }
    void Dword(DWORD d) { Raw(&d, sizeof d); }
    void Short(short s) { Raw(&s, sizeof s); }
    void Byte(BYTE b) { Raw(&b, sizeof b); }
    // Writes UTF-16 units and a terminating zero; empty text is the zero word alone, which the
    // dialog manager reads as an empty string.
    void Text(std::string_view utf8) {
        const std::wstring wide = WideFromUtf8(utf8);
        for (wchar_t c : wide) {
            Word(static_cast<WORD>(c));
        }
        Word(0);
    }
    // Pads relative to the start of the stream: 70 bytes grow to 72, while 72 stay as they are.
    void AlignDword() {
        while (m_bytes.size() % 4 != 0) {
            m_bytes.push_back(0);
        }
    }
    // Padding first makes the division exact, so the copy fits: 70 bytes become 72, which is 18
    // DWORDs.
    std::vector<DWORD> Take() {
        AlignDword();
        std::vector<DWORD> out(m_bytes.size() / 4);
        std::memcpy(out.data(), m_bytes.data(), m_bytes.size());
        return out;
    }

private:
    void Raw(const void* p, size_t n) {
        const auto* b = static_cast<const BYTE*>(p);
        m_bytes.insert(m_bytes.end(), b, b + n);
    }
    std::vector<BYTE> m_bytes;
};

// Predefined window classes by ordinal; the trackbar by name.
constexpr WORD kButtonClass = 0x0080;
constexpr WORD kStaticClass = 0x0082;

// Clamps to the template's 16-bit coordinates: 40000 becomes 32767, where a bare cast would wrap
// to -25536.
short ToShort(int v) {
    return static_cast<short>(v < -32768 ? -32768 : (v > 32767 ? 32767 : v));
}

}  // namespace

DWORD ControlStyle(ControlKind kind) {
    switch (kind) {
        case ControlKind::DefPushButton:
            return BS_DEFPUSHBUTTON;
        case ControlKind::PushButton:
            return BS_PUSHBUTTON;
        case ControlKind::GroupBox:
            return BS_GROUPBOX;
        case ControlKind::Trackbar:
            return TBS_HORZ | TBS_BOTH | TBS_NOTICKS;
        case ControlKind::Static:
            return SS_LEFT;
        case ControlKind::StaticRight:
            return SS_RIGHT;
        case ControlKind::AutoCheckBox:
            return BS_AUTOCHECKBOX;
        case ControlKind::AutoRadioButton:
            return BS_AUTORADIOBUTTON;
    }
    return 0;
}

std::vector<DWORD> BuildDialogTemplateEx(const DialogTemplate& tmpl) {
    CTemplateWriter w;
    // DLGTEMPLATEEX header.
    w.Word(1);       // dlgVer
    w.Word(0xFFFF);  // signature: extended template
    w.Dword(0);      // helpID
    w.Dword(WS_EX_APPWINDOW);
    // DS_SHELLFONT includes DS_SETFONT, which obliges the header to end with the size, weight,
    // italic, charset and typeface fields.
    w.Dword(WS_POPUP | WS_CAPTION | DS_MODALFRAME | DS_SHELLFONT);
    w.Word(static_cast<WORD>(tmpl.items.size()));
    w.Short(0);  // placed at 0, 0; centred before it is first shown
    w.Short(0);
    w.Short(ToShort(tmpl.cx));
    w.Short(ToShort(tmpl.cy));
    w.Word(0);  // no menu
    w.Word(0);  // the predefined dialog class
    w.Text(tmpl.caption);
    w.Word(static_cast<WORD>(tmpl.fontPointSize));
    w.Word(FW_NORMAL);
    w.Byte(FALSE);  // italic
    w.Byte(DEFAULT_CHARSET);
    w.Text(tmpl.fontName);

    for (const DialogItemTemplate& item : tmpl.items) {
        // The strings before this point vary in length and may end off a boundary, but the dialog
        // manager looks for each record on one.
        w.AlignDword();
        DWORD style = WS_CHILD | WS_VISIBLE | ControlStyle(item.kind);
        if (item.bTabStop) {
            style |= WS_TABSTOP;
        }
        if (item.bGroup) {
            style |= WS_GROUP;
        }
        w.Dword(0);  // helpID
        w.Dword(0);  // exStyle
        w.Dword(style);
        w.Short(ToShort(item.x));
        w.Short(ToShort(item.y));
        w.Short(ToShort(item.cx));
        w.Short(ToShort(item.cy));
        w.Dword(static_cast<DWORD>(item.id));
        if (item.kind == ControlKind::Trackbar) {
            w.Text("msctls_trackbar32");
        } else {
            // 0xFFFF says that a class ordinal follows instead of a class name.
            w.Word(0xFFFF);
            const bool bStatic =
                item.kind == ControlKind::Static || item.kind == ControlKind::StaticRight;
            w.Word(bStatic ? kStaticClass : kButtonClass);
        }
        w.Text(item.text);
        w.Word(0);  // no creation data
    }
    return w.Take();
}
