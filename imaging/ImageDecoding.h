#pragma once

// The rules for raster images that requests carry: format recognition and bounded decoding.
// The data comes from outside, so nothing here trusts it: decoding is size-bounded and every
// failure is a clear error, never a crash. Only the image helper runs them on request data.

#include "ImageTask.h"

#include <QByteArray>
#include <QImage>
#include <QString>

namespace images {

// Makes Qt's image readers refuse allocations above kAllocationLimitMB. Every decoder
// below calls it; call it before anything else hands outside data to Qt's readers
// (the SVG renderer decodes embedded images itself).
void applyAllocationLimit();

// Content recognition for CAPTCHA images: asks the TIFF, PPM/PGM/PBM, GIF and PNG readers
// in that order whether they accept the data, then takes data longer than 8 bytes that
// starts FF D8 as JPEG. Returns the Qt format name, or empty. BMP is never recognised,
// nor is TGA (whose reader has no signature to check and mishandles crafted headers).
QByteArray recognizeByContent(const QByteArray& data);

// Fixed header tests for token images, the first match wins: "BM" -> bmp, the PNG
// signature -> png, "GIF" -> gif, FF D8 -> jpeg. Returns empty when none matches.
QByteArray recognizeByHeader(const QByteArray& data);

// Bytes of the decoded image as the header of data in that format announces it, four a
// pixel at the least; a GIF by its canvas (images::gifCanvas) when that is larger. -1 when
// the header gives no size.
qint64 announcedBytes(const QByteArray& data, const QByteArray& format);

// Reads the first image of data with the reader of the given format only. Raises
// ImageError when the reader fails, the image is larger than the allocation limit or its
// structure is refused (images::structureRefusal).
QImage decodeImage(const QByteArray& data, const QByteArray& format);

} // namespace images
