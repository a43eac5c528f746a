#pragma once

// Where JSON documents meet Qt text: documents are UTF-8, widgets and the engine use QString.

#include "JsonDocument.h"

#include <QString>

namespace json {

QString toQString(std::string_view utf8);
std::string toUtf8(const QString& text);
// Value::parse of the text's UTF-8 form.
std::optional<Value> parse(const QString& text);

} // namespace json
