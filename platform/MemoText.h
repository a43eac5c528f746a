#pragma once

class QPlainTextEdit;
class QString;

// The text of a memo exactly as typed or pasted, with its paragraph breaks as line feeds.
// QPlainTextEdit::toPlainText also turns no-break spaces into spaces and line separators
// into line feeds, which changes what a JSON input says.
QString MemoText(const QPlainTextEdit& memo);
