#pragma once

// Checks of an image file's structure made before any reader sees it: parts that cost a
// reader far more than the picture they belong to, and that no real request image carries.

#include <QByteArray>
#include <QSize>
#include <QString>

namespace images {

// Text chunks a PNG may carry, none of them compressed: each compressed one is inflated
// and kept whole by the reader.
inline constexpr int kPngTextChunkLimit = 16;
// Scans a JPEG may have: a progressive one has about ten; each scan is a pass over the
// whole image.
inline constexpr int kJpegScanLimit = 64;

// Why a file of this format ("png", "jpeg"; other formats pass) is refused, or empty.
QString structureRefusal(const QByteArray& data, const QByteArray& format);

// What a GIF reader draws the frames of `data` on: the logical screen, widened to every
// frame's far edge, its blocks followed as the reader follows them. The reader announces the
// first frame instead when the screen is far larger, but allocates the screen. Where a block
// should start and none does, what follows cannot be told: the farthest edge any frame can
// reach on each side. Empty when the data is too short for a screen.
QSize gifCanvas(const QByteArray& data);

} // namespace images
