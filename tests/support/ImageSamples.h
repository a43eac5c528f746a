#pragma once

// Image files made by the tests themselves, and request texts that carry them.

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QRandomGenerator>
#include <QSize>
#include <QString>

namespace ImageSamples {

// A w x h image in `fill` with a 1-pixel black frame, so size and placement can be checked.
QImage framed(QSize size, QColor fill);

// The image written as a file of that Qt format ("png", "gif", "jpeg", "bmp", "tiff", ...).
QByteArray fileBytes(const QImage& image, const char* format);

// A valid PNG whose header announces w x h pixels (pixel data of a 1 x 1 image follows).
QByteArray pngAnnouncing(quint32 width, quint32 height);

// A minimal uncompressed true-colour TGA: no signature, so only a guessing reader takes it.
QByteArray tgaBytes();

// One PNG chunk: length, type, data and CRC.
QByteArray pngChunk(const QByteArray& type, const QByteArray& data);

// A 1 x 1 PNG with these chunks inserted after its header chunk.
QByteArray pngWithChunks(const QList<QByteArray>& chunks);

// A progressive JPEG of the image (about ten scans).
QByteArray progressiveJpeg(const QImage& image);

// The JPEG with `scans` more scans of no data before its end marker.
QByteArray jpegWithEmptyScans(const QByteArray& jpeg, int scans);

// An SVG CAPTCHA as generators draw them: a background, six rotated letters in the default
// font and eight noise curves, in a view box of 200 x 50.
QByteArray plainCaptchaSvg();

// What the SVG CAPTCHA prompt drew before the image helper: the document rendered straight
// onto `background`, fitted into `size` with its proportions kept and centred.
QImage svgDrawnInProcess(const QByteArray& svg, QSize size, QColor background);

// {"req": <req>} as compact JSON; `name` replaces the member name.
QString request(const QString& req, const QString& name = QStringLiteral("req"));

// The file's bytes as one unbroken Base64 text.
QString base64(const QByteArray& bytes);

// Flips, overwrites, inserts, deletes or truncates a few bytes.
QByteArray mutate(QByteArray bytes, QRandomGenerator& rng);

// Number of pixels of exactly this colour in the image.
int countPixels(const QImage& image, QColor color);

} // namespace ImageSamples
