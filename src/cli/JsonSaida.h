#pragma once

#include <QString>

#include <string>
#include <string_view>

// Minimal JSON text building for the batch command's line-per-object output (UTF-8).
namespace Json {

void appendString(std::string &out, const QString &text);
// Windows-1252 bytes, written as UTF-8.
void appendWin1252String(std::string &out, std::string_view bytes);

} // namespace Json
