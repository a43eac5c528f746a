/*
 * Reads a plain-text editor's raw text, turning only paragraph separators into line feeds.
 */
#include "MemoText.h"

#include <QPlainTextEdit>
#include <QTextDocument>

QString MemoText(const QPlainTextEdit& memo)
{
    QString text = memo.document()->toRawText();
    text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    return text;
}
