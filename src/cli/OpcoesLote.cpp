/*
 * Reads the batch command line into TOpcoesLote and checks it before any file is touched. Each
 * option is one row of a table indexed by Opcao, and the parser's options, the help text and the
 * output checks are all built from those rows. analisa hands the raw bytes to QCommandLineParser
 * as Latin-1, uses marcos to find where help, version or the first bad argument sit, and then
 * leValores fills the options and refuses bad combinations. validaSaidas runs afterwards: it
 * settles whether --csv names a folder, asks the conversion whether it accepts, and declares every
 * input and output so that a clash stops the run.
 */
#include "OpcoesLote.h"

#include "ConversaoLote.h"
#include "OutputStream.h"

#include "support/Numero.h"
#include "support/PathText.h"
#include "support/os/Files.h"

#include <QCommandLineParser>
#include <QFileInfo>

#include <algorithm>

namespace Lote {

namespace {

// The row order must follow enum Opcao, because definicao, nomeDe and the loops over Opcao(i)
// index this array by the enumerator's value.
constexpr std::array<TDefinicaoOpcao, std::size_t(Opcao::Quantas)> kOpcoes{{
    {"json", 0, nullptr, "um objeto JSON por arquivo, uma linha cada", TipoOpcao::Sinal, false, Porta::Nenhuma, nullptr},
    {"celulas", 0, nullptr,
     "com --json: depois do objeto do arquivo, uma linha por registro com os 22 textos de célula", TipoOpcao::Sinal,
     false, Porta::Nenhuma, nullptr},
    {"listagem", 0, "SAIDA.pdf", "grava a listagem dos estudantes válidos em PDF (um só arquivo de remessa)",
     TipoOpcao::Valor, true, Porta::Saida, "o PDF da listagem"},
    {"folha-rosto", 0, "SAIDA.pdf", "grava a folha de rosto em PDF (um só arquivo de remessa)", TipoOpcao::Valor, true,
     Porta::Saida, "o PDF da folha de rosto"},
    {"jobs", 0, "N",
     "ocupa até N processadores (1 a 1024): critica vários arquivos ao mesmo tempo (padrão: o\n"
     "número de processadores); a saída sai na ordem dos arquivos",
     TipoOpcao::Valor, false, Porta::Numero, nullptr},
    {"csv", 0, "SAIDA.csv",
     "grava as falhas em CSV, uma linha por célula com falha (um só arquivo de\n"
     "remessa); com uma PASTA existente, um arquivo FALHAS_<nome da remessa>.csv\n"
     "por arquivo de remessa; com -, na saída padrão (um só arquivo de remessa; o\n"
     "resumo vai então para a saída de erros)",
     TipoOpcao::Valor, false, Porta::SaidaPastaOuPadrao, "o arquivo de falhas"},
    {"resumo", 0, "SAIDA.csv",
     "grava o resumo da execução em CSV: uma linha por arquivo (totais, registros\n"
     "por código de erro, assinatura, relatório) e uma linha de totais; com -, na\n"
     "saída padrão (o resumo de cada arquivo vai então para a saída de erros)",
     TipoOpcao::Valor, false, Porta::SaidaOuPadrao, "o resumo"},
    {"entre-arquivos", 0, "TABELA",
     "grava em CSV os CPFs válidos que aparecem em mais de um arquivo, uma linha\n"
     "por ocorrência (cpf;arquivo;linha;escola;nome;remessa), agrupadas por CPF;\n"
     "o resumo de cada arquivo conta os seus; com -, na saída padrão (o resumo de\n"
     "cada arquivo vai então para a saída de erros)",
     TipoOpcao::Valor, false, Porta::SaidaOuPadrao, "a tabela de CPFs entre arquivos"},
    {"cpfs", 0, "LISTA",
     "grava a lista dos CPFs válidos de cada arquivo (com arquivo, linha, escola,\n"
     "nome e remessa), para juntar com as de outras máquinas por --juntar-cpfs",
     TipoOpcao::Valor, false, Porta::Saida, "a lista de CPFs"},
    {"juntar-cpfs", 0, nullptr,
     "os argumentos são LISTAs gravadas por --cpfs: --entre-arquivos grava a tabela\n"
     "que uma só execução sobre todos os seus arquivos gravaria",
     TipoOpcao::Modo, false, Porta::Nenhuma, nullptr},
    {"converter-utf8", 0, "SAIDA",
     "converte de Windows-1252 para UTF-8 cada arquivo que não está em UTF-8 e critica a\n"
     "cópia convertida (um arquivo já em UTF-8 é criticado como está): grava o arquivo SAIDA (um só\n"
     "arquivo de remessa) ou, com uma PASTA existente, um <nome da remessa>_UTF8.txt por arquivo de\n"
     "remessa; o arquivo dado não muda",
     TipoOpcao::Valor, false, Porta::SaidaOuPasta, "a cópia em UTF-8"},
    {"help", 'h', nullptr, "esta ajuda", TipoOpcao::Ajuda, false, Porta::Nenhuma, nullptr},
    {"version", 0, nullptr, "a versão", TipoOpcao::Versao, false, Porta::Nenhuma, nullptr},
}};

// More jobs than this would only be threads waiting for processors and open files.
constexpr int kMaxJobs = 1024;

constexpr const char *kCabecalho =
    "uso: cartelix-critica-cli [--json] [--celulas] [--jobs N] [--listagem SAIDA.pdf] [--folha-rosto SAIDA.pdf]\n"
    "                          [--csv SAIDA.csv|PASTA|-] [--resumo SAIDA.csv|-] [--entre-arquivos TABELA|-]\n"
    "                          [--cpfs LISTA] [--converter-utf8 SAIDA.txt|PASTA] ARQUIVO...\n"
    "       cartelix-critica-cli [--jobs N] --juntar-cpfs --entre-arquivos TABELA|- LISTA...\n"
    "Carrega e critica cada arquivo de remessa, como o programa faz com F8 e F10, e grava o relatório de\n"
    "crítica ao lado do arquivo quando algum registro tem falha.\n";

constexpr const char *kRodape =
    "Saída: 0 sem falhas; 1 algum arquivo com registros com falha; 2 algum arquivo recusado ou ausente, ou\n"
    "nenhum aluno para a listagem; 3 algum relatório, PDF ou CSV não pôde ser gravado; 64 uso incorreto; 74 a\n"
    "saída não pôde ser escrita.\n";

// Each row gives "  --name" plus the value's name when the option takes one, then its help. A text
// with several lines has an empty left column on its later lines.
QByteArray montaAjuda()
{
    QByteArray texto = kCabecalho;
    for (const TDefinicaoOpcao &d : kOpcoes) {
        QByteArray esquerda = QByteArray("  --") + d.nome;
        if (d.valor)
            esquerda += QByteArray(" ") + d.valor;
        // Two columns: a short option's text at 14, one with a long value's name at 27.
        const qsizetype coluna = esquerda.size() <= 12 ? 14 : 27;
        bool primeira = true;
        for (const QByteArray &linha : QByteArray(d.ajuda).split('\n')) {
            texto += (primeira ? esquerda : QByteArray()).leftJustified(coluna, ' ') + linha + '\n';
            primeira = false;
        }
    }
    return texto + kRodape;
}

void escreveAjuda(OutputStream &err)
{
    const QByteArray &ajuda = textoDeAjuda();
    err.write(std::string_view(ajuda.constData(), std::size_t(ajuda.size())));
}

// The row an argument names ("--nome" or "-c", without any "=value"), or null.
const TDefinicaoOpcao *definicaoDe(const QByteArray &nome)
{
    const auto it = std::find_if(kOpcoes.begin(), kOpcoes.end(), [&nome](const TDefinicaoOpcao &d) {
        return nome == QByteArray("--") + d.nome || (d.curto && nome == QByteArray("-") + d.curto);
    });
    return it == kOpcoes.end() ? nullptr : &*it;
}

// Where the parser meets what ends the reading: the first help or version request and the
// first argument it cannot take (an unknown option, a value after an option that takes none, an
// option whose value is missing); args.size() for none. QCommandLineParser tells none of these
// places, and they decide the answer: read in order, as they are met, "--help --xml" shows the
// help and "--xml --help" is a mistake, and the mistake is named with the bytes given.
struct Marcos
{
    qsizetype ajuda;
    qsizetype versao;
    qsizetype invalido;
};

// Scans the way the parser reads. A value option with no '=' takes the next argument as its value,
// even "-" or one starting with '-'. A flag or mode given "=value", an unknown option, and a value
// option at the very end all mark invalido and stop the scan. "--" stops the scan, and a bare "-"
// or a plain file name is skipped. Example: "--help --xml" gives ajuda 0 and invalido 1, while
// "--xml --help" gives invalido 0 and never reaches --help.
Marcos marcos(const QList<QByteArray> &args)
{
    const qsizetype n = args.size();
    Marcos m{n, n, n};
    for (qsizetype i = 0; i < n; ++i) {
        const QByteArray &a = args[i];
        if (a == "--")
            break;
        if (!a.startsWith('-') || a == "-")
            continue;
        const qsizetype igual = a.indexOf('=');
        const TDefinicaoOpcao *d = definicaoDe(igual < 0 ? a : a.left(igual));
        if (d && d->tipo == TipoOpcao::Valor) {
            if (igual >= 0)
                continue; // --csv=SAIDA.csv
            if (i + 1 < n) {
                ++i;
                continue;
            }
        } else if (d && igual < 0) {
            if (d->tipo == TipoOpcao::Ajuda)
                m.ajuda = qMin(m.ajuda, i);
            else if (d->tipo == TipoOpcao::Versao)
                m.versao = qMin(m.versao, i);
            continue;
        }
        m.invalido = i;
        break;
    }
    return m;
}

// A file name given to an option: refused when its bytes are not UTF-8, like a submission's; a name
// that leads to the standard output is "-" where the option takes it.
bool nomeDeSaida(const QString &latin1, const TDefinicaoOpcao &d, QString &nome, OutputStream &err)
{
    const TArgumento a = argumento(latin1.toLatin1());
    if (a.perdeBytes) {
        writeLine(err, QStringLiteral("O nome %1 não é UTF-8 válido; escolha outro nome para %2.")
                           .arg(a.caminho, QString::fromUtf8(d.arquivo)));
        return false;
    }
    const bool padrao = d.porta == Porta::SaidaOuPadrao || d.porta == Porta::SaidaPastaOuPadrao;
    // Only options that accept "-" have a name that Os::namesStandardOutput recognizes folded into
    // "-". For the others the name stays as given and is declared as an ordinary output.
    nome = padrao && a.caminho != u"-" && Os::namesStandardOutput(a.caminho) ? QStringLiteral("-") : a.caminho;
    return true;
}

QString nomeDe(Opcao opcao)
{
    return QString::fromLatin1(definicao(opcao).nome);
}

bool leJobs(const QString &valor, int &jobs, OutputStream &err)
{
    // leInteiro bounds the value to 1..kMaxJobs, so "0" and "2000" are both refused with the
    // message and the help.
    if (const std::optional<std::int64_t> n = leInteiro(valor, 1, kMaxJobs)) {
        jobs = int(*n);
        return true;
    }
    writeLine(err, QStringLiteral("--jobs pede um número inteiro de 1 a %1, não %2.").arg(kMaxJobs).arg(valor));
    escreveAjuda(err);
    return false;
}

// The cross-file options among themselves: --juntar-cpfs takes only the cross-file table (and
// --jobs), the standard output takes one table, and a CPF list is a file.
bool combinacaoValida(const TOpcoesLote &opcoes, OutputStream &err)
{
    const auto recusa = [&err](const QString &motivo) {
        writeLine(err, motivo);
        escreveAjuda(err);
        return false;
    };
    if (opcoes.juntarCpfs &&
        (opcoes.entreArquivos.isEmpty() || opcoes.json || opcoes.celulas || opcoes.exporta() || !opcoes.csv.isEmpty() ||
         !opcoes.resumo.isEmpty() || !opcoes.cpfs.isEmpty() || !opcoes.converterUtf8.isEmpty()))
        return recusa(QStringLiteral("--juntar-cpfs pede --entre-arquivos e aceita só --jobs além dele."));
    if (opcoes.cpfs == u"-")
        return recusa(QStringLiteral("--cpfs grava num arquivo, não na saída padrão."));
    // --listagem, --folha-rosto and --cpfs are never counted here, since none of them takes "-".
    // Example: "--csv - --resumo -" gives 2 and is refused.
    const int naSaida = int(opcoes.csvNaSaida()) + int(opcoes.resumo == u"-") + int(opcoes.entreArquivos == u"-");
    if (naSaida > 1)
        return recusa(QStringLiteral("Só uma tabela pode ir para a saída padrão (-)."));
    return true;
}

// The values read, once the parser took every argument.
Pedido leValores(const QCommandLineParser &parser, TOpcoesLote &opcoes, OutputStream &err)
{
    // In --juntar-cpfs mode these positional arguments are the CPF lists, not submissions.
    for (const QString &arquivo : parser.positionalArguments())
        opcoes.arquivos.append(argumento(arquivo.toLatin1()));
    opcoes.json = parser.isSet(nomeDe(Opcao::Json));
    opcoes.celulas = parser.isSet(nomeDe(Opcao::Celulas));
    for (std::size_t i = 0; i < kOpcoes.size(); ++i) {
        const TDefinicaoOpcao &d = kOpcoes[i];
        // valorDeSaida returns null for the options that do not name a file, so only the output
        // options are read as names here.
        QString *nome = valorDeSaida(opcoes, Opcao(i));
        if (nome && parser.isSet(QString::fromLatin1(d.nome)) &&
            !nomeDeSaida(parser.value(QString::fromLatin1(d.nome)), d, *nome, err))
            return Pedido::Uso;
    }
    if (parser.isSet(nomeDe(Opcao::Jobs)) && !leJobs(parser.value(nomeDe(Opcao::Jobs)), opcoes.jobs, err))
        return Pedido::Uso;
    opcoes.juntarCpfs = parser.isSet(nomeDe(Opcao::JuntarCpfs));
    if (!combinacaoValida(opcoes, err))
        return Pedido::Uso;
    // These last refusals print only the help: no files at all, --celulas without --json, or a PDF
    // export with more than one file.
    if (opcoes.arquivos.isEmpty() || (opcoes.celulas && !opcoes.json) ||
        (opcoes.exporta() && opcoes.arquivos.size() > 1)) {
        escreveAjuda(err);
        return Pedido::Uso;
    }
    return Pedido::Critica;
}

// --csv: standard output takes one submission; several need a folder.
bool csvValido(TOpcoesLote &opcoes, OutputStream &err)
{
    if (opcoes.csv.isEmpty())
        return true;
    const auto recusa = [&err](const QString &motivo) {
        writeLine(err, motivo);
        escreveAjuda(err);
        return false;
    };
    if (opcoes.csvNaSaida())
        return opcoes.arquivos.size() == 1 ||
               recusa(QStringLiteral("--csv - grava na saída padrão e vale com um só arquivo de remessa."));
    // csvNaPasta is decided once here, by whether the path is an existing folder now. With one
    // file and a folder, that file's CSV goes inside the folder.
    opcoes.csvNaPasta = QFileInfo(opcoes.csv).isDir();
    if (!opcoes.csvNaPasta && opcoes.arquivos.size() > 1)
        return recusa(QStringLiteral("Com vários arquivos de remessa, --csv deve indicar uma pasta existente: %1")
                          .arg(opcoes.csv));
    return true;
}

// Where the output of an option that writes one file per submission goes for arquivo.
QString saidaDoArquivo(const TOpcoesLote &opcoes, Opcao opcao, const QString &arquivo)
{
    // Only the two options declared per file reach this: --csv and --converter-utf8. Any other
    // value of opcao is treated as the conversion.
    return opcao == Opcao::Csv ? csvDe(opcoes, arquivo) : convertidoDe(opcoes, arquivo);
}

// Every file the run reads and writes declared, by the gate the option table names: fails with
// the first clash, or the first output that is not an ordinary file.
Feito semChoques(TOpcoesLote &opcoes)
{
    TArquivosDaExecucao &arquivos = opcoes.arquivosDaExecucao;
    // Inputs are declared first, as lists or as submissions depending on the mode, so every output
    // is checked against all of them.
    const auto tipo = opcoes.juntarCpfs ? TArquivosDaExecucao::TipoEntrada::ListaCpfs
                                        : TArquivosDaExecucao::TipoEntrada::Remessa;
    for (const TArgumento &arquivo : opcoes.arquivos) {
        if (arquivo.perdeBytes) // such a name is refused unopened, nothing written
            continue;
        if (Feito livre = arquivos.entrada(arquivo.caminho, tipo); !livre)
            return livre;
    }
    for (std::size_t i = 0; i < kOpcoes.size(); ++i) {
        const TDefinicaoOpcao &d = kOpcoes[i];
        const QString *valor = valorDeSaida(opcoes, Opcao(i));
        if (!valor || valor->isEmpty() || *valor == u"-")
            continue;
        // Unset outputs and "-" were already skipped above, so only names meant for the file
        // system are declared.
        const QString opcao = QStringLiteral("--") + QString::fromLatin1(d.nome);
        const bool porArquivo = d.porta == Porta::SaidaPastaOuPadrao || d.porta == Porta::SaidaOuPasta;
        // Example of how the label is built: the first arg fills %1 with the row's file text,
        // giving "--csv (o arquivo de falhas de %2)". saidasPorArquivo then fills %2 with each
        // input's absolute path.
        const Feito livre =
            porArquivo ? saidasPorArquivo(opcoes, opcao, opcao + QStringLiteral(" (%1 de %2)").arg(QString::fromUtf8(d.arquivo)),
                                          Opcao(i) == Opcao::Csv ? opcoes.csvNaPasta : opcoes.converterNaPasta,
                                          [&opcoes, i](const QString &arquivo) {
                                              return saidaDoArquivo(opcoes, Opcao(i), arquivo);
                                          })
                       : arquivos.saida(*valor, opcao);
        if (!livre)
            return livre;
    }
    // arquivos.conclui runs only after every input and output has been declared.
    return arquivos.conclui();
}

} // namespace

const std::array<TDefinicaoOpcao, std::size_t(Opcao::Quantas)> &opcoes()
{
    return kOpcoes;
}

const TDefinicaoOpcao &definicao(Opcao opcao)
{
    return kOpcoes[std::size_t(opcao)];
}

QString *valorDeSaida(TOpcoesLote &opcoes, Opcao opcao)
{
    switch (opcao) {
    case Opcao::Listagem:
        return &opcoes.listagem;
    case Opcao::FolhaRosto:
        return &opcoes.folhaRosto;
    case Opcao::Csv:
        return &opcoes.csv;
    case Opcao::Resumo:
        return &opcoes.resumo;
    case Opcao::EntreArquivos:
        return &opcoes.entreArquivos;
    case Opcao::Cpfs:
        return &opcoes.cpfs;
    case Opcao::ConverterUtf8:
        return &opcoes.converterUtf8;
    default:
        return nullptr;
    }
}

const QByteArray &textoDeAjuda()
{
    // A function-local static, so the help is assembled once, on first use, and every later call
    // returns the same bytes.
    static const QByteArray ajuda = montaAjuda();
    return ajuda;
}

// Looks before "--" for any argument whose name, cut at '=', is a row marked pedePdf, so
// "--listagem=x.pdf" counts too. It only reads the table, without running the parser.
bool pedePdf(const QList<QByteArray> &args)
{
    for (const QByteArray &arg : args) {
        if (arg == "--")
            return false;
        const qsizetype igual = arg.indexOf('=');
        const TDefinicaoOpcao *d = definicaoDe(igual < 0 ? arg : arg.left(igual));
        if (d && d->pedePdf)
            return true;
    }
    return false;
}

TArgumento argumento(const QByteArray &bytes)
{
    // The name is accepted only when encoding it again gives the same bytes. Otherwise caminho is
    // kept only for messages: ASCII bytes stay as they are and the others appear as \xHH in upper
    // case, e.g. bytes 'a', 0xE9 show as "a\xE9".
    TArgumento a{Os::nameFromBytes(bytes), false};
    if (Os::nameBytes(a.caminho) == bytes)
        return a;
    a.perdeBytes = true;
    a.caminho.clear();
    for (const char c : bytes) { // shown with the bytes that do not decode written out
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x80)
            a.caminho += QChar(char16_t(b));
        else
            a.caminho += QStringLiteral("\\x") + QString::number(b, 16).toUpper();
    }
    return a;
}

// Through QCommandLineParser, its options made from the table. The arguments go in as Latin-1, one
// character per byte, so that every file name comes back as the exact bytes given; only the option
// names, which are ASCII, are compared.
Pedido analisa(const QList<QByteArray> &args, TOpcoesLote &opcoes, OutputStream &err)
{
    // Each row becomes a QCommandLineOption, with its one-letter name put first when it has one.
    // The value's name is passed only for options that take a value.
    QCommandLineParser parser;
    for (const TDefinicaoOpcao &d : kOpcoes) {
        QStringList nomes{QString::fromLatin1(d.nome)};
        if (d.curto)
            nomes.prepend(QString(QLatin1Char(d.curto)));
        parser.addOption(QCommandLineOption(nomes, QString(), d.valor ? QString::fromLatin1(d.valor) : QString()));
    }
    QStringList lista{QStringLiteral("cartelix-critica-cli")};
    for (const QByteArray &arg : args)
        lista.append(QString::fromLatin1(arg));
    const bool lido = parser.parse(lista);

    const Marcos m = marcos(args);
    // When parsing succeeds, help or version anywhere before "--" wins. When it fails, they win
    // only if they come before the first bad argument.
    const qsizetype fim = lido ? args.size() : m.invalido;
    if (qMin(m.ajuda, m.versao) < fim)
        return m.ajuda < m.versao ? Pedido::Ajuda : Pedido::Versao;
    if (!lido) {
        const QString qual =
            m.invalido < args.size() ? argumento(args[m.invalido]).caminho : parser.unknownOptionNames().value(0);
        writeLine(err, QStringLiteral("Opção desconhecida: ") + qual);
        escreveAjuda(err);
        return Pedido::Uso;
    }
    return leValores(parser, opcoes, err);
}

bool validaSaidas(TOpcoesLote &opcoes, OutputStream &err)
{
    // csvValido must come first: it sets csvNaPasta, which semChoques reads through csvDe.
    if (!csvValido(opcoes, err))
        return false;
    if (Feito aceita = conversaoAceita(opcoes); !aceita) {
        writeLine(err, aceita.falha().mensagem);
        escreveAjuda(err);
        return false;
    }
    const Feito livres = semChoques(opcoes);
    if (livres)
        return true;
    writeLine(err, livres.falha().mensagem + QStringLiteral(" Nada foi gravado."));
    escreveAjuda(err);
    return false;
}

Feito saidasPorArquivo(TOpcoesLote &opcoes, const QString &opcao, const QString &opcaoDoArquivo, bool naPasta,
                       const std::function<QString(const QString &)> &saidaDe)
{
    for (const TArgumento &arquivo : opcoes.arquivos) {
        if (arquivo.perdeBytes) // such a name is refused unopened, nothing written
            continue;
        // Outside a folder each input's output is labelled just with the option's name. Inside a
        // folder the label also names the input, so a clash report tells which submission's output
        // clashed.
        const QString quem = naPasta ? opcaoDoArquivo.arg(PathText::absoluteAsGiven(arquivo.caminho)) : opcao;
        if (Feito livre = opcoes.arquivosDaExecucao.saida(saidaDe(arquivo.caminho), quem); !livre)
            return livre;
    }
    return {};
}

QString csvDe(const TOpcoesLote &opcoes, const QString &arquivo)
{
    // Without a folder every call gives the same absolute path. csvValido allows that only with a
    // single submission.
    if (!opcoes.csvNaPasta)
        return PathText::absoluteAsGiven(opcoes.csv);
    const QString nome =
        QStringLiteral("FALHAS_") + TrocaExtensao(QFileInfo(arquivo).fileName(), QStringLiteral(".csv"));
    const QString pasta = PathText::absoluteAsGiven(opcoes.csv);
    // Checking for a trailing '/' keeps a folder given as "out/" from turning into
    // "out//FALHAS_...".
    return pasta.endsWith(u'/') ? pasta + nome : pasta + u'/' + nome;
}

} // namespace Lote
