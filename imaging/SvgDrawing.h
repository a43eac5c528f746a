#pragma once

// An SVG document from a request drawn at a given size: sanitised, loaded and drawn,
// scaled to fit with its proportions kept and centred. Only the image helper runs it on
// request data.

#include "ImageTask.h"

#include <QByteArray>
#include <QRgb>
#include <QSize>

namespace images {

// A Picture of `size` pixels: `background` with the drawing over it (Format_RGB32 when the
// background is opaque, else Format_ARGB32_Premultiplied); or Refused with the reason the
// document cannot be drawn. droppedImages counts the embedded images left out.
TaskReply drawSvg(const QByteArray& utf8, QSize size, QRgb background);

} // namespace images
