/*
 * Draws a line of text with GDI into a bitmap in memory and copies it out as an RgbImage. The
 * constructor sets up device context, font and bitmap once; Render then clears and reuses the same
 * pixels on each call. If a setup step fails, m_pBits stays null, IsReady is false and Render
 * refuses, while the destructor frees whatever was created.
 */
#include "tests/e2e/DialogText.h"

#include <cstring>

CDialogTextRenderer::CDialogTextRenderer(const wchar_t* pszFace, int nPointSize) {
    m_hDc = CreateCompatibleDC(nullptr);
    if (m_hDc == nullptr) {
        return;
    }
    // As the dialog manager makes a template's font (DS_SETFONT).
    const int nPixels = MulDiv(nPointSize, GetDeviceCaps(m_hDc, LOGPIXELSY), 72);
    // A negative height asks for the character height without internal leading. 8 points at 96
    // dots per inch make 8 * 96 / 72, rounded to 11 pixels.
    m_hFont = CreateFontW(-nPixels, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, 0, 0,
                          PROOF_QUALITY, FF_DONTCARE, pszFace);
    BITMAPINFO bmi{};
    bmi.bmiHeader.biSize = sizeof bmi.bmiHeader;
    bmi.bmiHeader.biWidth = kWidth;
    bmi.bmiHeader.biHeight = -kHeight;  // top-down
    bmi.bmiHeader.biPlanes = 1;
    bmi.bmiHeader.biBitCount = 24;
    bmi.bmiHeader.biCompression = BI_RGB;
    void* pBits = nullptr;
    m_hBitmap = CreateDIBSection(m_hDc, &bmi, DIB_RGB_COLORS, &pBits, nullptr, 0);
    if (m_hFont == nullptr || m_hBitmap == nullptr || pBits == nullptr) {
        return;
    }
    m_hOldBitmap = SelectObject(m_hDc, m_hBitmap);
    m_hOldFont = SelectObject(m_hDc, m_hFont);
    SetBkMode(m_hDc, TRANSPARENT);
    SetTextColor(m_hDc, RGB(0, 0, 0));
    // Set last, so a non-null pointer means that everything is selected and ready. The memory
    // belongs to the bitmap and goes with it.
    m_pBits = static_cast<uint8_t*>(pBits);
}

CDialogTextRenderer::~CDialogTextRenderer() {
    if (m_hDc != nullptr) {
        // GDI objects must not be deleted while selected, so the old ones go back in first.
        if (m_hOldFont != nullptr) {
            SelectObject(m_hDc, m_hOldFont);
        }
        if (m_hOldBitmap != nullptr) {
            SelectObject(m_hDc, m_hOldBitmap);
        }
        DeleteDC(m_hDc);
    }
    if (m_hBitmap != nullptr) {
        DeleteObject(m_hBitmap);
    }
    if (m_hFont != nullptr) {
        DeleteObject(m_hFont);
    }
}

bool CDialogTextRenderer::Render(const std::string& text, RgbImage* pImage) {
    // The limit counts UTF-8 bytes, not characters.
    if (!IsReady() || text.empty() || text.size() > 64) {
        return false;
    }
    const int nChars = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(),
                                           static_cast<int>(text.size()), nullptr, 0);
    if (nChars <= 0) {
        return false;
    }
    std::wstring wide(static_cast<size_t>(nChars), L'\0');
    MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), static_cast<int>(text.size()),
                        wide.data(), nChars);

    constexpr size_t kStride = size_t{kWidth} * 3;  // a multiple of 4: rows need no padding
    static_assert(kStride % 4 == 0);
    std::memset(m_pBits, 0xFF, kStride * kHeight);
    RECT rc{4, 4, kWidth - 4, kHeight - 4};
    // DT_CALCRECT draws nothing but overwrites its rectangle, so it gets a copy.
    RECT rcNeeded = rc;
    DrawTextW(m_hDc, wide.c_str(), nChars, &rcNeeded,
              DT_LEFT | DT_SINGLELINE | DT_NOPREFIX | DT_CALCRECT);
    if (rcNeeded.right > rc.right || rcNeeded.bottom > rc.bottom) {
        return false;
    }
    DrawTextW(m_hDc, wide.c_str(), nChars, &rc, DT_LEFT | DT_TOP | DT_SINGLELINE | DT_NOPREFIX);
    // GDI may batch its drawing; the pixels can be read directly only after a flush.
    GdiFlush();

    pImage->width = kWidth;
    pImage->height = kHeight;
    pImage->rgb.resize(kStride * kHeight);
    for (size_t i = 0; i < size_t{kWidth} * kHeight; ++i) {
        pImage->rgb[i * 3] = m_pBits[i * 3 + 2];
        pImage->rgb[i * 3 + 1] = m_pBits[i * 3 + 1];
        pImage->rgb[i * 3 + 2] = m_pBits[i * 3];
    }
    return true;
}
