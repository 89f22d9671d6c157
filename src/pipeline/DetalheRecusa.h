#pragma once

#include "submission/Utf8LineReader.h"

#include <QString>

// Where and why a file was refused as not UTF-8 or as empty, in one line for the user, beside the
// refusal message: the line and column of the first bad byte, its byte offset (from 0), the bytes
// found in hexadecimal, a guess at what the file is when one is likely (Windows-1252/Latin-1,
// UTF-16, a file cut short, an empty file) and the fix in one sentence. The bytes are read again
// from caminho (a few, around the fault). Empty when the reading went through.
QString DetalheRecusa(const QString &caminho, const Utf8LineReader::Result &lido);
// Whether a refusal's detail is that of a file not in UTF-8 (not of an empty file).
bool DetalheDeNaoUtf8(const QString &detalhe);
