#pragma once

// Texts from outside that Qt's automatic text format would read as markup, and the means to
// see that a widget shows them as written: a named pipe that tells whether anything opened it,
// and the characters a label lays out.

#include <QList>
#include <QString>
#include <QTemporaryDir>

#include <atomic>
#include <thread>

class QLabel;

namespace HostileTexts {

// A named pipe in a folder of its own. Nothing writes to it, so a reader would wait on its
// opening for ever: a watcher thread opens it for writing whenever a reader waits, notes that,
// and closes it again, so the reader reads an empty file and the test goes on to its failure.
class PipeTrap
{
public:
    PipeTrap();
    // The pipe at `path` (its folder must exist) rather than in a folder of its own.
    explicit PipeTrap(const QString& path);
    ~PipeTrap();
    PipeTrap(const PipeTrap&) = delete;
    PipeTrap& operator=(const PipeTrap&) = delete;

    QString path() const;
    // Whether anything opened the pipe for reading since the last call (or since it was set).
    bool wasOpened() { return m_opened.exchange(false); }

private:
    void watch();

    QTemporaryDir m_dir;
    QString m_path;
    std::atomic<bool> m_opened{false};
    std::atomic<bool> m_stop{false};
    std::thread m_watcher;
};

struct Case
{
    const char* name;
    QString text;
};

// Markup that names the trap in an <img>, an <img> of a data: URL (an SVG of 2000 x 2000
// pixels), and bold markup.
QList<Case> table(const PipeTrap& trap);

// The characters `label` lays out: its text when it reads it as plain text, else the text of
// the document it makes of it.
QString shownText(const QLabel& label);

} // namespace HostileTexts
