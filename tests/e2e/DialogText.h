// Text drawn by Windows itself in a dialog's font, to read a label of the running viewer by its
// ink: the same font drawn by the same system leaves the same pixels, where OCR of the small
// dialog font under Wine is guesswork. Windows only.
#pragma once

#include <string>

#include "platform/WinTypes.h"
#include "tests/e2e/ScreenCheck.h"

class CDialogTextRenderer {
public:
    // The font a dialog template names, as the dialog manager makes it: the point size at the
    // screen's resolution, normal weight.
    CDialogTextRenderer(const wchar_t* pszFace, int nPointSize);
    ~CDialogTextRenderer();
    CDialogTextRenderer(const CDialogTextRenderer&) = delete;
    CDialogTextRenderer& operator=(const CDialogTextRenderer&) = delete;

    bool IsReady() const { return m_pBits != nullptr; }

    // One line of text in black on white; false when it cannot be drawn or does not fit.
    bool Render(const std::string& text, RgbImage* pImage);

private:
    static constexpr int kWidth = 512;
    static constexpr int kHeight = 64;

    HDC m_hDc = nullptr;
    HFONT m_hFont = nullptr;
    HBITMAP m_hBitmap = nullptr;
    HGDIOBJ m_hOldFont = nullptr;
    HGDIOBJ m_hOldBitmap = nullptr;
    uint8_t* m_pBits = nullptr;  // top-down, 24 bits, blue green red
};
