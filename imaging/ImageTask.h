#pragma once

// What the console and its image helper say to each other: one task in, one reply out, over
// the helper's standard input and output. Both sides read the other's bytes as untrusted: a
// reply that is out of form is no reply.

#include <QByteArray>
#include <QImage>
#include <QRgb>
#include <QSize>
#include <QString>

#include <optional>
#include <stdexcept>

namespace images {

// Raised when data that looks like an image cannot be read, or is too large to read.
class ImageError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// Largest decoded image, in megabytes, that a reader may allocate; also the most pixel data
// a reply may carry.
inline constexpr int kAllocationLimitMB = 64;
// Most bytes of image data a task may carry: no image file within the allocation limit
// needs more.
inline constexpr qsizetype kTaskDataLimit = qsizetype(kAllocationLimitMB) * 1024 * 1024;

enum class Task : quint8
{
    DecodeByContent = 1, // CAPTCHA images: recognised by their content
    DecodeByHeader = 2,  // token images: recognised by fixed header tests
    DrawSvg = 3,         // sanitised, loaded and drawn at `size` over `background`
};

struct TaskRequest
{
    Task task = Task::DecodeByContent;
    quint32 memoryCapMB = 0;     // the helper's memory cap; 0 for none
    quint32 cpuLimitSeconds = 0; // the CPU time the helper may use; 0 for no limit
    QSize size;                  // DrawSvg: the picture's size in pixels
    QRgb background = 0;         // DrawSvg: what the drawing lies on (transparent when alpha is 0)
    QByteArray data;             // the image file, or the SVG document as UTF-8
};

enum class Outcome : quint8
{
    Picture = 0,       // image holds what is to be shown
    NotRecognised = 1, // no format of the task's rules matched: nothing to show
    Refused = 2,       // recognised but unreadable or above a limit; reason says why
    Failed = 3,        // the helper could not finish (never sent: the console's own verdict)
};

struct TaskReply
{
    Outcome outcome = Outcome::Failed;
    QByteArray format;         // the format found ("png", "svg", ...)
    QString reason;            // for Refused and Failed
    quint32 droppedImages = 0; // DrawSvg: embedded images left out
    QImage image;              // for Picture: Format_RGB32 or Format_ARGB32_Premultiplied
};

// The fixed part of a request, before its data.
inline constexpr qsizetype kRequestHeaderSize = 4 + 1 + 4 * 6;

QByteArray writeRequest(const TaskRequest& request);
// The header's fields with `data` empty and its length in dataLength; nullopt when out of form
// or when the data would pass kTaskDataLimit.
std::optional<TaskRequest> readRequestHeader(const QByteArray& header, qsizetype* dataLength);

QByteArray writeReply(const TaskReply& reply);
// The reply, or nullopt when the bytes are not one whole reply in form (a picture's size and
// format checked against its pixel data and the allocation limit; Failed is never read).
std::optional<TaskReply> readReply(const QByteArray& bytes);
// Most bytes a reply in form can take.
qsizetype replySizeLimit();

} // namespace images
