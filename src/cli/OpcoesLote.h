#pragma once

#include "ArquivosDaExecucao.h"
#include "OutputStream.h"

#include "pipeline/CargaRemessa.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <array>
#include <cstdio>
#include <functional>
#include <thread>

// The batch command's options: one table from which the parser, the argument scan and the help
// text are all built (the manual page is checked against it by a test).
namespace Lote {

// Modo: a flag that changes what the other arguments are (--juntar-cpfs: they are CPF lists).
enum class TipoOpcao { Sinal, Valor, Modo, Ajuda, Versao };

// The gate an option's value passes: a number (leInteiro), or a file the run writes, declared to
// TArquivosDaExecucao before anything is done. Saida: an ordinary file (new or replaced whole);
// OuPadrao: or "-", the standard output (a name that leads to it counts as "-"); OuPasta: or an
// existing folder that takes one file per submission.
enum class Porta { Nenhuma, Numero, Saida, SaidaOuPadrao, SaidaPastaOuPadrao, SaidaOuPasta };

struct TDefinicaoOpcao
{
    const char *nome;  // without the dashes
    char curto;        // a one-letter alias, or 0
    const char *valor; // the value's name in the help, or null for an option without one
    const char *ajuda; // its lines in the help, separated by '\n'
    TipoOpcao tipo;
    bool pedePdf; // asks for the PDF module, loaded before the options are read
    Porta porta;
    const char *arquivo; // for an output: what it is, as a message names it ("o resumo")
};

// The table's rows, in the help's order.
enum class Opcao {
    Json,
    Celulas,
    Listagem,
    FolhaRosto,
    Jobs,
    Csv,
    Resumo,
    EntreArquivos,
    Cpfs,
    JuntarCpfs,
    ConverterUtf8,
    Ajuda,
    Versao,
    Quantas
};

const std::array<TDefinicaoOpcao, std::size_t(Opcao::Quantas)> &opcoes();
const TDefinicaoOpcao &definicao(Opcao opcao);

// The help text, as --help and every usage mistake print it.
const QByteArray &textoDeAjuda();

// The option's value in opcoes, for an option whose value names a file the run writes; else null.
QString *valorDeSaida(struct TOpcoesLote &opcoes, Opcao opcao);

// Whether the arguments ask for a PDF (before "--"): the module is loaded before they are read.
bool pedePdf(const QList<QByteArray> &args);

// A file argument: its bytes decoded; a name with bytes that are not UTF-8 cannot be opened
// under its text without opening another file, so it is refused.
struct TArgumento
{
    QString caminho;
    bool perdeBytes = false;
};

TArgumento argumento(const QByteArray &bytes);

struct TOpcoesLote
{
    bool json = false;
    bool celulas = false;
    QString listagem;   // PDF of the listing
    QString folhaRosto; // PDF of the cover sheet
    // The faults table: a file (one submission), a folder (one file per submission, named by
    // csvDe()) or "-" (standard output, one submission; the summary then goes to the error stream).
    QString csv;
    bool csvNaPasta = false;
    QString resumo;          // the run's summary table: a file or "-"
    QString entreArquivos;   // the CPFs valid in more than one file: a file or "-"
    QString cpfs;            // the list of every valid CPF, for --juntar-cpfs elsewhere
    bool juntarCpfs = false; // arquivos are CPF lists, merged into entreArquivos
    // Each file converted from Windows-1252 to UTF-8 first, the copy checked in its place: a file
    // (one submission) or a folder (one <name>_UTF8.txt per submission, named by convertidoDe()).
    QString converterUtf8;
    bool converterNaPasta = false;
    QList<TArgumento> arquivos;
    int jobs = int(std::thread::hardware_concurrency()) > 0 ? int(std::thread::hardware_concurrency()) : 1;
    // What the run reads and writes, as the system finds them: a report is checked against them
    // again once its name is known.
    TArquivosDaExecucao arquivosDaExecucao;
    // N jobs keep at most N processors busy: a file is read, decoded and hashed on helper threads
    // only when every file checked at once can have a second processor (a single file with the
    // default); otherwise files side by side fill the processors better.
    TCalculoAssinatura assinatura() const
    {
        return jobs >= 2 * arquivos.size() ? TCalculoAssinatura::Paralelo : TCalculoAssinatura::Sequencial;
    }
    bool exporta() const { return !listagem.isEmpty() || !folhaRosto.isEmpty(); }
    bool csvNaSaida() const { return csv == u"-"; }
    // Some table goes to the standard output; the summaries then go to the error stream.
    bool tabelaNaSaida() const { return csvNaSaida() || resumo == u"-" || entreArquivos == u"-"; }
};

enum class Pedido { Critica, Ajuda, Versao, Uso };

// The options, read in order; a mistake is told on err with the help.
Pedido analisa(const QList<QByteArray> &args, TOpcoesLote &opcoes, OutputStream &err);
// Before anything is written: --csv fits the files given, and no output of the run replaces a
// file it reads nor another of its outputs (see TArquivosDaExecucao). False: told on err.
bool validaSaidas(TOpcoesLote &opcoes, OutputStream &err);
// Where the faults table of a submission goes when --csv names a file or a folder.
QString csvDe(const TOpcoesLote &opcoes, const QString &arquivo);
// Each file's own output (its table, its copy) checked against the run's files: named opcao, or
// opcaoDoArquivo with the file's path in %1 when the outputs go to a folder.
Feito saidasPorArquivo(TOpcoesLote &opcoes, const QString &opcao, const QString &opcaoDoArquivo, bool naPasta,
                       const std::function<QString(const QString &)> &saidaDe);

} // namespace Lote
