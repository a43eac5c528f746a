/*
 * Converts between QString and UTF-8 std::string, and gives Qt-text forms of parsing and
 * single-member lookup, each working on the text's UTF-8 form.
 */
#include "JsonQt.h"

#include <QByteArray>

namespace json {

QString toQString(std::string_view utf8)
{
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

std::string toUtf8(const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

std::optional<Value> parse(const QString& text)
{
    return Value::parse(toUtf8(text));
}

QString memberText(const QString& document, std::string_view name)
{
    const std::optional<Value> doc = parse(document);
    // A text that does not parse and a missing member both end as the empty QString.
    const Value* member = doc ? doc->find(name) : nullptr;
    return member ? toQString(member->text()) : QString();
}

} // namespace json
