#include "ImageStructure.h"

#include <algorithm>

namespace images {

namespace {

quint32 bigEndian32(const QByteArray& data, qsizetype at)
{
    const auto byte = [&](qsizetype i) {
        return quint32(quint8(data[at + i]));
    };
    return byte(0) << 24 | byte(1) << 16 | byte(2) << 8 | byte(3);
}

// Walks the chunks after the signature; a file cut short or out of form ends the walk, and
// the reader reports it.
QString pngRefusal(const QByteArray& data)
{
    int texts = 0;
    qsizetype at = 8;
    while (at + 12 <= data.size()) {
        const quint32 length = bigEndian32(data, at);
        const QByteArray type = data.mid(at + 4, 4);
        const qsizetype body = at + 8;
        if (type == "zTXt")
            return QStringLiteral("The PNG image carries compressed text; it is not read.");
        // iTXt: keyword, NUL, then the compression flag.
        if (type == "iTXt") {
            const qsizetype end = std::min<qsizetype>(data.size(), body + qsizetype(length));
            const qsizetype nul = data.indexOf('\0', body);
            if (nul >= 0 && nul + 1 < end && data[nul + 1] != 0)
                return QStringLiteral("The PNG image carries compressed text; it is not read.");
        }
        if ((type == "tEXt" || type == "iTXt") && ++texts > kPngTextChunkLimit)
            return QStringLiteral("The PNG image carries more than %1 texts; it is not read.")
                .arg(kPngTextChunkLimit);
        if (type == "IEND" || length > quint32(data.size()))
            break;
        at = body + qsizetype(length) + 4;
    }
    return {};
}

// Counts start-of-scan markers, walking the marker segments and skipping each scan's
// entropy-coded data (where FF is always followed by 00 or a restart marker).
QString jpegRefusal(const QByteArray& data)
{
    int scans = 0;
    qsizetype at = 2;
    const qsizetype size = data.size();
    while (at + 1 < size) {
        if (quint8(data[at]) != 0xFF) {
            ++at; // stray byte: a tolerant reader skips it too
            continue;
        }
        const quint8 marker = quint8(data[at + 1]);
        if (marker == 0xFF) {
            ++at; // fill byte
            continue;
        }
        if (marker == 0xD9)
            break; // end of image
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8) || marker == 0x00) {
            at += 2; // markers without a segment
            continue;
        }
        if (at + 3 >= size)
            break;
        const qsizetype length = (qsizetype(quint8(data[at + 2])) << 8) | quint8(data[at + 3]);
        at += 2 + length;
        if (marker != 0xDA)
            continue;
        if (++scans > kJpegScanLimit)
            return QStringLiteral("The JPEG image has more than %1 scans; it is not read.")
                .arg(kJpegScanLimit);
        while (at + 1 < size) {
            if (quint8(data[at]) == 0xFF) {
                const quint8 next = quint8(data[at + 1]);
                if (next != 0x00 && !(next >= 0xD0 && next <= 0xD7) && next != 0xFF)
                    break;
            }
            ++at;
        }
    }
    return {};
}

int littleEndian16(const QByteArray& data, qsizetype at)
{
    return int(quint8(data[at])) | int(quint8(data[at + 1])) << 8;
}

// The farthest a GIF frame's edge can reach: its offset and its size, each of 16 bits.
constexpr int kGifFarthestEdge = 65535 + 65535;

// Bytes of the colour table a GIF's flags announce.
qsizetype gifTableSize(quint8 flags)
{
    return (flags & 0x80) ? qsizetype(3) << ((flags & 7) + 1) : 0;
}

} // namespace

QSize gifCanvas(const QByteArray& data)
{
    if (data.size() < 13)
        return {};
    int width = littleEndian16(data, 6);
    int height = littleEndian16(data, 8);
    qsizetype at = 13 + gifTableSize(quint8(data[10]));
    // Image descriptors and extensions, each followed by sub-blocks up to an empty one; the
    // trailer or a file cut short ends the walk.
    while (at < data.size()) {
        const quint8 block = quint8(data[at]);
        if (block == 0x3B)
            break;
        if (block == 0x2C) {
            if (at + 10 > data.size())
                break;
            width = std::max(width, littleEndian16(data, at + 1) + littleEndian16(data, at + 5));
            height = std::max(height, littleEndian16(data, at + 3) + littleEndian16(data, at + 7));
            at += 10 + gifTableSize(quint8(data[at + 9])) + 1; // and the LZW code size
        } else if (block == 0x21) {
            // The reader takes the first block of a graphic control or an application
            // extension whole, even an empty one, before it looks for the empty block that
            // ends the extension.
            const bool firstBlockWhole =
                at + 1 < data.size() && (quint8(data[at + 1]) == 0xF9 || quint8(data[at + 1]) == 0xFF);
            at += 2; // and its label
            if (firstBlockWhole && at < data.size())
                at += 1 + quint8(data[at]);
        } else {
            // Not a block: the walk has lost the reader's track, and any frame may follow.
            return QSize(kGifFarthestEdge, kGifFarthestEdge);
        }
        while (at < data.size()) {
            const int length = quint8(data[at]);
            at += 1 + length;
            if (length == 0)
                break;
        }
    }
    return QSize(width, height);
}

QString structureRefusal(const QByteArray& data, const QByteArray& format)
{
    if (format == "png")
        return pngRefusal(data);
    if (format == "jpeg")
        return jpegRefusal(data);
    return {};
}

} // namespace images
