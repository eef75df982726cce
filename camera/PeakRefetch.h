// The frame fetch's second ZOLV_GetPeakPos. The viewer's fetch (pipeline/FrameFetch) decides by
// this rule; a library that stands in the maker's place and has to tell that second fetch from
// the next frame's first (the recorder, the stand-in's playback) decides by the same one.
#pragma once

#include "camera/Records.h"

// Right after ZOLV_IsNearObject, the tracking record is fetched again exactly when the library
// says an object is near and the record first fetched has object 0 valid with its centre at
// y <= 0 (the overlay's near-object adjustment).
inline bool RefetchesPeak(int nearAnswer, const PeakInfo& first) {
    return nearAnswer != 0 && first.valid[0] != 0 && first.center[0].y <= 0.0f;
}
