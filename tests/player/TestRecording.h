// A small recording for the player's tests, written into a new scratch folder: frames with a
// depth slope that moves, one tracked object moving right and down (none every seventh frame),
// a near-object frame whose record the fetch asks for again, both depth tables and a depth
// range set between two frames.
#pragma once

#include <string>

#include "camera/Records.h"

constexpr int kFrames = 30;
constexpr int kNearFrame = 20;  // a near object whose record the fetch asks for again
constexpr int kRangeFrame = 9;  // the first frame after the depth range was set to 1500 mm

// Whether frame i tracks an object (ZOLV_GetPeakPos gives a positive count).
bool Tracks(int i);
// The record ZOLV_GetPeakPos first gives for frame i, and the one it gives again.
PeakInfo FirstRecord(int i);
PeakInfo SecondRecord();
// The record the overlay draws for frame i: the second one for the near-object frame.
PeakInfo TrackedRecord(int i);

// The recording's folder; empty when it could not be written.
std::string WriteTestRecording();
