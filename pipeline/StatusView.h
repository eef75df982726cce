// The view's own state when it has no live picture to show: the last picture dimmed, with a
// short line of text in its middle.
#pragma once

#include <string_view>

#include "platform/DrawContext.h"
#include "platform/WinTypes.h"

// Dims everything inside view to 2/5 of its brightness and writes text (capital letters and
// spaces; anything else shows as a space) centred on it in white, each font pixel 3 x 3.
void DrawViewStatus(CDrawContext& dc, const RECT& view, std::string_view text);

// Width in view pixels that DrawViewStatus gives text.
int StatusTextWidth(std::string_view text);
