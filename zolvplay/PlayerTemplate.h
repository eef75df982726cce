// The player's window as data: the view, the timeline slider, the first, step, play and last
// buttons, the position, the peak and centre labels, in dialog units.
#pragma once

#include "platform/DialogTemplate.h"

inline constexpr int IDD_PLAYER = 200;
inline constexpr int IDC_PLAY_SLIDER = 2001;
inline constexpr int IDC_PLAY_BACK = 2002;
inline constexpr int IDC_PLAY_PAUSE = 2003;
inline constexpr int IDC_PLAY_FORWARD = 2004;
inline constexpr int IDC_PLAY_POSITION = 2005;
inline constexpr int IDC_PLAY_PEAK = 2006;
inline constexpr int IDC_PLAY_CENTER = 2007;
inline constexpr int IDC_PLAY_FIRST = 2008;
inline constexpr int IDC_PLAY_LAST = 2009;

// Where the view lies in the client area, pixels: above every control.
inline constexpr int kPlayerViewLeft = 8;
inline constexpr int kPlayerViewTop = 8;

const DialogTemplate& PlayerDialogTemplate();
