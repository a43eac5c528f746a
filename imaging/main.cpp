// The image helper: reads one task from standard input, writes one reply to standard output
// and ends. It runs under the memory cap and CPU limit the task names and ends with the
// console, whose process id is its one argument; the console kills it at its deadline.
// Windowless: it draws on the offscreen platform, which still finds fonts.

#include "ImageTask.h"
#include "ImageTaskRunner.h"
#include "ResourceCap.h"

#include <QFile>
#include <QGuiApplication>

#include <cstdio>

#if defined(Q_OS_WIN)
#include <fcntl.h>
#include <io.h>
#endif

namespace {

QByteArray readExactly(QFile& in, qsizetype size)
{
    QByteArray bytes;
    while (bytes.size() < size) {
        const QByteArray part = in.read(size - bytes.size());
        if (part.isEmpty())
            break;
        bytes += part;
    }
    return bytes;
}

} // namespace

int main(int argc, char** argv)
{
#if defined(Q_OS_WIN)
    _setmode(_fileno(stdin), _O_BINARY);
    _setmode(_fileno(stdout), _O_BINARY);
#endif
    // Before anything else: a helper that outlives its console draws for no one.
    if (!images::endWithParent(argc > 1 ? QByteArray(argv[1]).toLongLong() : 0))
        return 2;
    QFile in;
    QFile out;
    if (!in.open(stdin, QIODevice::ReadOnly) || !out.open(stdout, QIODevice::WriteOnly))
        return 2;
    qsizetype dataLength = 0;
    std::optional<images::TaskRequest> request =
        images::readRequestHeader(readExactly(in, images::kRequestHeaderSize), &dataLength);
    if (!request)
        return 2;
    // Also where the memory is not capped: a sanitizer slows the work, but whether this limit
    // or the console's deadline comes first (on several threads CPU time outruns the clock),
    // the console gives the same reason.
    if (request->cpuLimitSeconds > 0)
        images::capProcessCpuTime(request->cpuLimitSeconds);
#if !defined(IMAGE_HELPER_UNCAPPED)
    if (request->memoryCapMB > 0)
        images::capProcessMemory(request->memoryCapMB);
#endif
    request->data = readExactly(in, dataLength);
    if (request->data.size() != dataLength)
        return 2;

    // Whatever the console runs on, the helper has no window; the renderer's warnings about
    // hostile documents go nowhere.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qunsetenv("QT_QPA_PLATFORMTHEME");
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    QGuiApplication app(argc, argv);

    const QByteArray reply = images::writeReply(images::runTask(*request));
    return out.write(reply) == reply.size() && out.flush() ? 0 : 2;
}
