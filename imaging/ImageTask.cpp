/*
 * Serialises the request and reply between console and image helper as big-endian QDataStream
 * records, each opening with a four-byte magic. A request is a fixed header of kRequestHeaderSize
 * bytes, ending in the data's length, followed by the data, so the receiver can parse and bound
 * the header before reading any data. A reply carries the outcome, two length-prefixed texts, the
 * dropped count, the picture's width, height, format and pixel byte count, then rows without
 * padding. readReply rebuilds the image only when every field agrees with the others and the
 * stream ends exactly after the pixels.
 */
#include "ImageTask.h"

#include <QDataStream>
#include <QIODevice>

#include <algorithm>

namespace images {

namespace {

const QByteArray kRequestMagic("VIHQ");
const QByteArray kReplyMagic("VIHR");
// Reasons and format names are short texts of the helper's own.
constexpr qsizetype kTextLimit = 64 * 1024;

void prepare(QDataStream& stream)
{
    // Both sides pin version and byte order, so the integers encode the same whatever Qt's
    // defaults are.
    stream.setVersion(QDataStream::Qt_6_0);
    stream.setByteOrder(QDataStream::BigEndian);
}

bool readBlock(QDataStream& in, QByteArray& out, qsizetype limit)
{
    quint32 length = 0;
    in >> length;
    // The length is checked against the limit before resize, so a huge announced length allocates
    // nothing.
    if (in.status() != QDataStream::Ok || length > quint64(limit))
        return false;
    out.resize(length);
    // A short read, data cut off, also fails.
    return in.readRawData(out.data(), int(length)) == int(length);
}

void writeBlock(QDataStream& out, const QByteArray& bytes)
{
    out << quint32(bytes.size());
    out.writeRawData(bytes.constData(), int(bytes.size()));
}

} // namespace

QByteArray writeRequest(const TaskRequest& request)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    prepare(out);
    out.writeRawData(kRequestMagic.constData(), 4);
    // Written in the order readRequestHeader reads them; a negative width or height goes out as 0.
    // Magic 4 + task 1 + five quint32 + data length 4 = 29 bytes, which is kRequestHeaderSize.
    out << quint8(request.task) << request.memoryCapMB << request.cpuLimitSeconds
        << quint32(std::max(0, request.size.width())) << quint32(std::max(0, request.size.height()))
        << quint32(request.background);
    writeBlock(out, request.data);
    return bytes;
}

std::optional<TaskRequest> readRequestHeader(const QByteArray& header, qsizetype* dataLength)
{
    // Exactly the header is expected here, without the data.
    if (header.size() != kRequestHeaderSize || !header.startsWith(kRequestMagic))
        return std::nullopt;
    QDataStream in(header.sliced(4));
    prepare(in);
    quint8 task = 0;
    quint32 cap = 0, cpu = 0, width = 0, height = 0, background = 0, length = 0;
    in >> task >> cap >> cpu >> width >> height >> background >> length;
    // A task outside 1..3 is refused; width and height at most 0x7FFF fit an int and keep pixel
    // products small.
    if (in.status() != QDataStream::Ok || task < quint8(Task::DecodeByContent) ||
        task > quint8(Task::DrawSvg) || width > 0x7FFF || height > 0x7FFF || length > quint64(kTaskDataLimit))
        return std::nullopt;
    TaskRequest request;
    request.task = Task(task);
    request.memoryCapMB = cap;
    request.cpuLimitSeconds = cpu;
    request.size = QSize(int(width), int(height));
    request.background = background;
    *dataLength = qsizetype(length);
    return request;
}

QByteArray writeReply(const TaskReply& reply)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    prepare(out);
    out.writeRawData(kReplyMagic.constData(), 4);
    out << quint8(reply.outcome);
    writeBlock(out, reply.format.left(kTextLimit));
    // Cutting to kTextLimit / 4 UTF-16 units keeps the UTF-8 within kTextLimit, since a unit takes
    // at most three UTF-8 bytes.
    writeBlock(out, reply.reason.left(kTextLimit / 4).toUtf8());
    out << reply.droppedImages;
    const QImage& image = reply.image;
    // Other outcomes and a null image write zero width and height and Format_Invalid.
    const bool picture = reply.outcome == Outcome::Picture && !image.isNull();
    out << quint32(picture ? image.width() : 0) << quint32(picture ? image.height() : 0)
        << quint32(picture ? image.format() : QImage::Format_Invalid);
    if (picture) {
        // Rows without their padding, so the reader can check the size exactly.
        const qsizetype row = qsizetype(image.width()) * 4;
        out << quint32(row * image.height());
        for (int y = 0; y < image.height(); ++y)
            out.writeRawData(reinterpret_cast<const char*>(image.constScanLine(y)), int(row));
    } else {
        out << quint32(0);
    }
    return bytes;
}

qsizetype replySizeLimit()
{
    // Magic, outcome, two text blocks of length and text, five quint32 fields, and at most
    // kAllocationLimitMB of pixels.
    return 4 + 1 + 2 * (4 + kTextLimit) + 4 * 5 + qsizetype(kAllocationLimitMB) * 1024 * 1024;
}

std::optional<TaskReply> readReply(const QByteArray& bytes)
{
    // The size is bounded before any field is parsed.
    if (bytes.size() > replySizeLimit() || !bytes.startsWith(kReplyMagic))
        return std::nullopt;
    QDataStream in(bytes.sliced(4));
    prepare(in);
    TaskReply reply;
    quint8 outcome = 0;
    QByteArray reason;
    quint32 width = 0, height = 0, format = 0, pixelBytes = 0;
    in >> outcome;
    // Outcomes above Refused, Failed among them, are refused here.
    if (outcome > quint8(Outcome::Refused) || !readBlock(in, reply.format, kTextLimit) ||
        !readBlock(in, reason, kTextLimit))
        return std::nullopt;
    in >> reply.droppedImages >> width >> height >> format >> pixelBytes;
    if (in.status() != QDataStream::Ok)
        return std::nullopt;
    reply.outcome = Outcome(outcome);
    reply.reason = QString::fromUtf8(reason);

    const bool picture = reply.outcome == Outcome::Picture;
    const quint64 expected = quint64(width) * height * 4;
    // Width and height are nonzero exactly for a Picture, and pixelBytes must equal width * height
    // * 4: 10 x 5 needs exactly 200. The quint64 product cannot overflow.
    if (picture != (width > 0) || width > 0x7FFF || height > 0x7FFF || (picture && height == 0) ||
        expected != pixelBytes || expected > quint64(kAllocationLimitMB) * 1024 * 1024)
        return std::nullopt;
    if (picture) {
        // Only the two formats the console accepts; any other number is refused before a QImage is
        // made.
        if (format != QImage::Format_RGB32 && format != QImage::Format_ARGB32_Premultiplied)
            return std::nullopt;
        QImage image{QSize{int(width), int(height)}, QImage::Format(format)};
        if (image.isNull())
            return std::nullopt;
        for (int y = 0; y < image.height(); ++y) {
            // Read row by row into each scan line, with rows of width * 4 bytes as writeReply sent
            // them.
            if (in.readRawData(reinterpret_cast<char*>(image.scanLine(y)), int(width) * 4) != int(width) * 4)
                return std::nullopt;
        }
        reply.image = std::move(image);
    }
    // Bytes left after the pixels make the whole reply out of form.
    if (!in.atEnd())
        return std::nullopt;
    return reply;
}

} // namespace images
