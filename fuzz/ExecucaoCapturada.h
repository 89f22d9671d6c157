#pragma once

// One run of the batch command inside a fuzz target: its standard output caught whole, its
// messages dropped.

#include "Lote.h"

#include <QByteArray>
#include <QStringList>

#include <cstdio>
#include <cstdlib>

inline QByteArray executaCapturando(const QStringList &args, int &status)
{
#ifdef Q_OS_WIN
    // No memory streams in that C library: a scratch file, read back.
    std::FILE *out = std::tmpfile();
    std::FILE *err = std::fopen("NUL", "w");
    status = Lote::executa(args, out, err);
    std::fclose(err);
    QByteArray bytes;
    std::rewind(out);
    char bloco[65536];
    for (std::size_t n; (n = std::fread(bloco, 1, sizeof bloco, out)) > 0;)
        bytes.append(bloco, qsizetype(n));
    std::fclose(out);
    return bytes;
#else
    char *texto = nullptr;
    std::size_t tamanho = 0;
    std::FILE *out = ::open_memstream(&texto, &tamanho);
    std::FILE *err = std::fopen("/dev/null", "w");
    status = Lote::executa(args, out, err);
    std::fclose(out);
    std::fclose(err);
    QByteArray bytes(texto, qsizetype(tamanho));
    std::free(texto);
    return bytes;
#endif
}
