// Decoded bitmaps as Qt images, for the devices that draw with Qt.
#pragma once

#include <QImage>
#include <QRect>
#include <memory>

#include "../drawing/DibDecoder.h"

// The picture as a Qt image with the same pixels: a 1-bit picture as
// Format_Mono and other indexed ones as Format_Indexed8, with the palette as
// colour table; true colour as Format_RGB32. A null image when Qt cannot
// hold it.
QImage AfxDibToQImage(const DECODEDDIB& dib);

// The part of the picture a drawing shows (in top-down pixel coordinates,
// filled with 0 where it reaches past the picture, as QImage::copy does),
// mirrored as asked. The last result is kept with its picture, so every page
// that draws the same form the same way costs no conversion at all.
QImage AfxDibImage(const std::shared_ptr<const DECODEDDIB>& dib, const QRect& source, bool bMirrorX, bool bMirrorY);
