#pragma once

#include <QString>

// Fills an optional error out-parameter.
inline void setError(QString *erro, const QString &text)
{
    if (erro)
        *erro = text;
}
