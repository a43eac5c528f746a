#pragma once

// Small request images that cost a reader or the SVG renderer far more than their size: one
// of each kind that reached the console's window before the image helper. The counts give
// the documents as they were found; the static limits let each of them through, or did.

#include <QByteArray>
#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>

namespace HostileImages {

// A dashed zigzag: the dashes grow with the segments, not with the elements.
QByteArray dashedZigzag(int segments);
// One stroked curve scaled far beyond the drawing area, drawn again by `uses` <use>s.
QByteArray scaledCurveCopies(int uses);
// Texts that each name a font family of their own that no system has, in several scripts.
QByteArray unknownFontFamilies(int texts);
// Descendant style rules, each matched against every group of a deep nest of groups.
QByteArray descendantStyleRules(int rules, int depth);
// A 1 x 1 PNG carrying compressed text chunks, each inflating to about a megabyte.
QByteArray pngWithCompressedTexts(int chunks);
// A progressive JPEG with that many empty scans more.
QByteArray jpegWithManyScans(int scans);
// An entity of the document's own type declaration, 4,000 characters, used 1,000 times.
QByteArray entityExpansion();
// <use>s in tiers of a hundred whose references start "x", not "#": the renderer drops the
// first character whatever it is, so each tier draws a hundred of the one before.
QByteArray referencesWithoutHash();
// The same tiers with their targets named by xml:id.
QByteArray targetsByXmlId();

// A GIF89a of a logical screen of `screen` with a table of two colours, then `blocks`, then
// the trailer.
QByteArray gif(QSize screen, const QByteArray& blocks);
// A frame covering `area` (no table of its own) whose data draws one pixel at its corner.
QByteArray gifFrame(QRect area);
// A GIF of 43 bytes: a logical screen of `screen` holding one frame of one pixel at `pixel`.
// The reader allocates the whole screen, whatever the frame.
QByteArray gifOnScreen(QSize screen, QPoint pixel);
// A GIF of 44 bytes: a screen of 4000 x 0, an extension with that label whose first block is
// empty and followed by one of four bytes, then a frame of 1 x 4000. The reader takes the
// first block of a graphic-control (0xF9) or application (0xFF) extension whole, empty or
// not, so it reaches the frame and allocates 4000 x 4000.
QByteArray gifWithEmptyFirstBlock(quint8 label);

// An SVG document showing `bytes` as an embedded image of that media type, `copies` times.
QByteArray svgEmbedding(const char* mediaType, const QByteArray& bytes, int copies = 1);

struct Case
{
    const char* name;
    QByteArray svg;
    // A fragment of the reason the helper gives when the static limits refuse the document;
    // null when only the helper's deadline or memory cap stops it.
    const char* refusal;
};

// One document of each kind, as a table.
QList<Case> svgTable();

} // namespace HostileImages
