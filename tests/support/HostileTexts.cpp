/*
 * Builds a trap that shows whether a widget fetched an image named in markup from outside, the
 * table of markup cases that name it, and the reading of what a label lays out. A PipeTrap makes
 * its pipe, then starts a watcher thread that polls the pipe until the destructor stops it and
 * joins it.
 */
#include "HostileTexts.h"

#include <QFile>
#include <QLabel>
#include <QTextDocument>

#include <chrono>
#include <stdexcept>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace HostileTexts {

PipeTrap::PipeTrap() : PipeTrap(QString()) {}

// m_dir is declared before m_path, so the folder already exists when the default path is taken
// from it.
PipeTrap::PipeTrap(const QString& path)
    : m_path(path.isEmpty() ? m_dir.filePath(QStringLiteral("trap")) : path)
{
    if (::mkfifo(QFile::encodeName(m_path).constData(), 0600) != 0)
        throw std::runtime_error("cannot make the named pipe of the trap");
    // The thread is started last, so the watcher never polls a pipe that does not exist yet.
    m_watcher = std::thread([this] { watch(); });
}

PipeTrap::~PipeTrap()
{
    m_stop = true;
    // The watcher checks the flag after each 2 ms sleep, so the join waits about one poll.
    m_watcher.join();
}

QString PipeTrap::path() const
{
    return m_path;
}

void PipeTrap::watch()
{
    const QByteArray name = QFile::encodeName(path());
    while (!m_stop) {
        // Opening for writing without blocking succeeds only while a reader has it open.
        const int fd = ::open(name.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd >= 0) {
            m_opened = true;
            ::close(fd);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

QList<Case> table(const PipeTrap& trap)
{
    const QByteArray svg = "<svg xmlns='http://www.w3.org/2000/svg' width='2000' height='2000'>"
                           "<rect width='2000' height='2000' fill='red'/></svg>";
    return {
        {"image naming a file", QStringLiteral("<img src=\"%1\">").arg(trap.path())},
        {"data: image",
         QStringLiteral("<img src=\"data:image/svg+xml;base64,%1\">").arg(QLatin1String(svg.toBase64()))},
        {"bold", QStringLiteral("<b>x</b>")},
    };
}

QString shownText(const QLabel& label)
{
    const QString text = label.text();
    // AutoText follows the label's own guess: the text is markup only when mightBeRichText says
    // so.
    switch (label.textFormat()) {
    case Qt::PlainText:
        return text;
    case Qt::AutoText:
        if (!Qt::mightBeRichText(text))
            return text;
        break;
    default:
        break;
    }
    QTextDocument document;
    if (label.textFormat() == Qt::MarkdownText)
        document.setMarkdown(text);
    else
        document.setHtml(text);
    return document.toPlainText();
}

} // namespace HostileTexts
