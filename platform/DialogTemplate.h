// A dialog template as data: caption, size and controls in dialog units.
#pragma once

#include <span>
#include <string_view>

enum class ControlKind {
    DefPushButton,
    PushButton,
    GroupBox,
    Trackbar,  // horizontal, two-sided thumb, no tick marks
    Static,    // left-aligned static text
    StaticRight,
    AutoCheckBox,
    AutoRadioButton,
};

// Id of template items that are never addressed (several may share it).
inline constexpr int kUnaddressedItemId = -1;

struct DialogItemTemplate {
    int id;  // kUnaddressedItemId for texts that are never addressed
    ControlKind kind;
    std::string_view text;
    int x, y, cx, cy;  // dialog units
    bool bTabStop;
    bool bGroup;  // starts a group (radio buttons, static texts)
};

struct DialogTemplate {
    int id;
    std::string_view caption;
    int cx, cy;  // client size in dialog units
    std::string_view fontName;
    int fontPointSize;
    std::span<const DialogItemTemplate> items;  // creation and tab order
};

// Dialog units to pixels with the base units of an 8-point shell font at 96 DPI
// (6 x 13 pixels per 4 x 8 dialog units), rounded as MulDiv rounds.
constexpr int DialogUnitsToPixelsX(int du) {
    return (du * 6 + (du >= 0 ? 2 : -2)) / 4;
}
constexpr int DialogUnitsToPixelsY(int du) {
    return (du * 13 + (du >= 0 ? 4 : -4)) / 8;
}
static_assert(DialogUnitsToPixelsX(517) == 776);
static_assert(DialogUnitsToPixelsY(447) == 726);
