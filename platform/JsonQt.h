#pragma once

// Where JSON documents meet Qt text: documents are UTF-8, widgets and the engine use QString.

#include "JsonDocument.h"

#include <QString>

namespace json {

QString toQString(std::string_view utf8);
std::string toUtf8(const QString& text);
// Value::parse of the text's UTF-8 form.
std::optional<Value> parse(const QString& text);

// Member `name` of a JSON object text in Value::text() form: empty when the text is no JSON
// object or the member is missing, null, or an empty object or array.
QString memberText(const QString& document, std::string_view name);

} // namespace json
