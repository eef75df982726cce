// The view as a picture file: the view's rectangle of the client image, overlays included,
// written as a PNG.
#pragma once

#include <string>

#include "platform/DrawContext.h"
#include "platform/WinTypes.h"

// Writes the part of image inside view (clipped to the image) to path as an 8-bit RGB PNG,
// replacing a file there; false with one line naming the file.
bool WriteViewPng(const CClientImage& image, const RECT& view, const std::string& path,
                  std::string* err);
