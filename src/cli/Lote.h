#pragma once

#include <QByteArray>
#include <QList>
#include <QStringList>

#include <cstdio>
#include <functional>

// The batch command: for each file, what the desktop program does on F8 then F10 (the same
// load, the same critique report beside the file), with a summary per file on out.
namespace Lote {

enum Saida : int {
    SemFalhas = 0,       // every file loaded without faulty records
    ComFalhas = 1,       // some file had faulty records
    Recusado = 2,        // some file was refused or missing, or had no student to print
    RelatorioFalhou = 3, // a report or a PDF could not be written
    UsoIncorreto = 64,
    SaidaFalhou = 74, // the summary itself could not be written (EX_IOERR)
};

// args excludes the program name, as the bytes the system passed. Output is UTF-8.
int executa(const QList<QByteArray> &args, std::FILE *out, std::FILE *err);
// The same with texts (tests): each is passed as its file-name bytes.
int executa(const QStringList &args, std::FILE *out, std::FILE *err);

// Tests: called with each file's path as its check starts, on the thread that checks it, so that
// a test can make one file fail in any way (null: nothing is called).
void aoComecarArquivoParaTestes(std::function<void(const QString &)> gancho);

} // namespace Lote
