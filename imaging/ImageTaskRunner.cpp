/*
 * Runs one request inside the helper: recognition picks a format by the task's rules and decode
 * reads it, or the SVG drawer handles it. decode maps each result to an outcome: no format is
 * NotRecognised, an ImageError or a failed conversion is Refused with its reason, and anything
 * else is a Picture.
 */
#include "ImageTaskRunner.h"

#include "ImageDecoding.h"
#include "SvgDrawing.h"

namespace images {

namespace {

TaskReply decode(const QByteArray& data, QByteArray format)
{
    TaskReply reply;
    reply.format = std::move(format);
    if (reply.format.isEmpty()) {
        reply.outcome = Outcome::NotRecognised;
        return reply;
    }
    try {
        // decodeImage raises ImageError for every refusal, so the catch below covers structure,
        // size and read failures alike.
        const QImage image = decodeImage(data, reply.format);
        // The two formats a pixmap on screen ends up in; converting here costs the console nothing.
        reply.image = image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied
                                                                    : QImage::Format_RGB32);
        // Conversion can yield a null image, for instance when its allocation fails; that is
        // Refused, not a Picture.
        reply.outcome = reply.image.isNull() ? Outcome::Refused : Outcome::Picture;
        if (reply.image.isNull())
            reply.reason = QStringLiteral("The %1 image cannot be converted for display.")
                               .arg(QString::fromLatin1(reply.format).toUpper());
    } catch (const ImageError& e) {
        reply.outcome = Outcome::Refused;
        reply.reason = QString::fromStdString(e.what());
    }
    return reply;
}

} // namespace

TaskReply runTask(const TaskRequest& request)
{
    switch (request.task) {
    case Task::DecodeByContent:
        return decode(request.data, recognizeByContent(request.data));
    case Task::DecodeByHeader:
        return decode(request.data, recognizeByHeader(request.data));
    case Task::DrawSvg:
        return drawSvg(request.data, request.size, request.background);
    }
    // Reached only when request.task holds none of the three enumerators, since each case returns.
    TaskReply reply;
    reply.outcome = Outcome::Refused;
    reply.reason = QStringLiteral("Unknown task.");
    return reply;
}

} // namespace images
