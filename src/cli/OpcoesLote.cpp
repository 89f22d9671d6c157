#include "OpcoesLote.h"

#include "ConversaoLote.h"
#include "OutputStream.h"

#include "support/PathText.h"
#include "support/os/Files.h"

#include <QCommandLineParser>
#include <QFileInfo>

#include <algorithm>

namespace Lote {

namespace {

constexpr std::array<TDefinicaoOpcao, std::size_t(Opcao::Quantas)> kOpcoes{{
    {"json", 0, nullptr, "um objeto JSON por arquivo, uma linha cada", TipoOpcao::Sinal, false},
    {"celulas", 0, nullptr,
     "com --json: depois do objeto do arquivo, uma linha por registro com os 22 textos de célula", TipoOpcao::Sinal,
     false},
    {"listagem", 0, "SAIDA.pdf", "grava a listagem dos estudantes válidos em PDF (um só arquivo de remessa)",
     TipoOpcao::Valor, true},
    {"folha-rosto", 0, "SAIDA.pdf", "grava a folha de rosto em PDF (um só arquivo de remessa)", TipoOpcao::Valor, true},
    {"jobs", 0, "N",
     "ocupa até N processadores (1 a 1024): critica vários arquivos ao mesmo tempo (padrão: o\n"
     "número de processadores); a saída sai na ordem dos arquivos",
     TipoOpcao::Valor, false},
    {"csv", 0, "SAIDA.csv",
     "grava as falhas em CSV, uma linha por célula com falha (um só arquivo de\n"
     "remessa); com uma PASTA existente, um arquivo FALHAS_<nome da remessa>.csv\n"
     "por arquivo de remessa; com -, na saída padrão (um só arquivo de remessa; o\n"
     "resumo vai então para a saída de erros)",
     TipoOpcao::Valor, false},
    {"resumo", 0, "SAIDA.csv",
     "grava o resumo da execução em CSV: uma linha por arquivo (totais, registros\n"
     "por código de erro, assinatura, relatório) e uma linha de totais; com -, na\n"
     "saída padrão (o resumo de cada arquivo vai então para a saída de erros)",
     TipoOpcao::Valor, false},
    {"entre-arquivos", 0, "TABELA",
     "grava em CSV os CPFs válidos que aparecem em mais de um arquivo, uma linha\n"
     "por ocorrência (cpf;arquivo;linha;escola;nome;remessa), agrupadas por CPF;\n"
     "o resumo de cada arquivo conta os seus; com -, na saída padrão (o resumo de\n"
     "cada arquivo vai então para a saída de erros)",
     TipoOpcao::Valor, false},
    {"cpfs", 0, "LISTA",
     "grava a lista dos CPFs válidos de cada arquivo (com arquivo, linha, escola,\n"
     "nome e remessa), para juntar com as de outras máquinas por --juntar-cpfs",
     TipoOpcao::Valor, false},
    {"juntar-cpfs", 0, nullptr,
     "os argumentos são LISTAs gravadas por --cpfs: --entre-arquivos grava a tabela\n"
     "que uma só execução sobre todos os seus arquivos gravaria",
     TipoOpcao::Modo, false},
    {"converter-utf8", 0, "SAIDA",
     "converte cada arquivo de Windows-1252 para UTF-8 e critica a cópia convertida:\n"
     "grava o arquivo SAIDA (um só arquivo de remessa) ou, com uma PASTA existente,\n"
     "um <nome da remessa>_UTF8.txt por arquivo de remessa; o arquivo dado não muda",
     TipoOpcao::Valor, false},
    {"help", 'h', nullptr, "esta ajuda", TipoOpcao::Ajuda, false},
    {"version", 0, nullptr, "a versão", TipoOpcao::Versao, false},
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

void escreveAjuda(std::FILE *err)
{
    const QByteArray &ajuda = textoDeAjuda();
    std::fwrite(ajuda.constData(), 1, std::size_t(ajuda.size()), err);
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

// A file name given to an option: refused when its bytes are not UTF-8, like a submission's.
bool nomeDeSaida(const QString &latin1, const char *tipo, QString &nome, std::FILE *err)
{
    const TArgumento a = argumento(latin1.toLatin1());
    if (a.perdeBytes) {
        writeLine(err, QStringLiteral("O nome %1 não é UTF-8 válido; escolha outro nome para o %2.")
                           .arg(a.caminho, QString::fromLatin1(tipo)));
        return false;
    }
    nome = a.caminho;
    return true;
}

QString nomeDe(Opcao opcao)
{
    return QString::fromLatin1(definicao(opcao).nome);
}

// Digits only, in range: "+4", " 4", "4.0" or a number past the limit are mistakes, never read as
// something else.
bool leJobs(const QString &valor, int &jobs, std::FILE *err)
{
    bool ok = !valor.isEmpty() && valor.size() <= 9 &&
              std::all_of(valor.begin(), valor.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
    jobs = ok ? valor.toInt(&ok) : 0;
    if (ok && jobs >= 1 && jobs <= kMaxJobs)
        return true;
    writeLine(err, QStringLiteral("--jobs pede um número inteiro de 1 a %1, não %2.").arg(kMaxJobs).arg(valor));
    escreveAjuda(err);
    return false;
}

// The cross-file options among themselves: --juntar-cpfs takes only the cross-file table (and
// --jobs), the standard output takes one table, and a CPF list is a file.
bool combinacaoValida(const TOpcoesLote &opcoes, std::FILE *err)
{
    const auto recusa = [err](const QString &motivo) {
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
    const int naSaida = int(opcoes.csvNaSaida()) + int(opcoes.resumo == u"-") + int(opcoes.entreArquivos == u"-");
    if (naSaida > 1)
        return recusa(QStringLiteral("Só uma tabela pode ir para a saída padrão (-)."));
    return true;
}

// The values read, once the parser took every argument.
Pedido leValores(const QCommandLineParser &parser, TOpcoesLote &opcoes, std::FILE *err)
{
    for (const QString &arquivo : parser.positionalArguments())
        opcoes.arquivos.append(argumento(arquivo.toLatin1()));
    opcoes.json = parser.isSet(nomeDe(Opcao::Json));
    opcoes.celulas = parser.isSet(nomeDe(Opcao::Celulas));
    const std::tuple<Opcao, const char *, QString *> saidas[] = {{Opcao::Listagem, "PDF", &opcoes.listagem},
                                                                 {Opcao::FolhaRosto, "PDF", &opcoes.folhaRosto},
                                                                 {Opcao::Csv, "CSV", &opcoes.csv},
                                                                 {Opcao::Resumo, "resumo", &opcoes.resumo},
                                                                 {Opcao::EntreArquivos, "CSV", &opcoes.entreArquivos},
                                                                 {Opcao::Cpfs, "arquivo de CPFs", &opcoes.cpfs},
                                                                 {Opcao::ConverterUtf8, "TXT", &opcoes.converterUtf8}};
    for (const auto &[opcao, tipo, nome] : saidas) {
        if (parser.isSet(nomeDe(opcao)) && !nomeDeSaida(parser.value(nomeDe(opcao)), tipo, *nome, err))
            return Pedido::Uso;
    }
    if (parser.isSet(nomeDe(Opcao::Jobs)) && !leJobs(parser.value(nomeDe(Opcao::Jobs)), opcoes.jobs, err))
        return Pedido::Uso;
    opcoes.juntarCpfs = parser.isSet(nomeDe(Opcao::JuntarCpfs));
    if (!combinacaoValida(opcoes, err))
        return Pedido::Uso;
    if (opcoes.arquivos.isEmpty() || (opcoes.celulas && !opcoes.json) ||
        (opcoes.exporta() && opcoes.arquivos.size() > 1)) {
        escreveAjuda(err);
        return Pedido::Uso;
    }
    return Pedido::Critica;
}

// --csv: standard output takes one submission; several need a folder.
bool csvValido(TOpcoesLote &opcoes, std::FILE *err)
{
    if (opcoes.csv.isEmpty())
        return true;
    const auto recusa = [err](const QString &motivo) {
        writeLine(err, motivo);
        escreveAjuda(err);
        return false;
    };
    if (opcoes.csvNaSaida())
        return opcoes.arquivos.size() == 1 ||
               recusa(QStringLiteral("--csv - grava na saída padrão e vale com um só arquivo de remessa."));
    opcoes.csvNaPasta = QFileInfo(opcoes.csv).isDir();
    if (!opcoes.csvNaPasta && opcoes.arquivos.size() > 1)
        return recusa(QStringLiteral("Com vários arquivos de remessa, --csv deve indicar uma pasta existente: %1")
                          .arg(opcoes.csv));
    return true;
}

// Fails with the first clash between what the run reads and writes.
Feito semChoques(TOpcoesLote &opcoes)
{
    TArquivosDaExecucao &arquivos = opcoes.arquivosDaExecucao;
    for (const TArgumento &arquivo : opcoes.arquivos) {
        if (arquivo.perdeBytes) // such a name is refused unopened, nothing written
            continue;
        if (Feito livre = arquivos.entrada(arquivo.caminho); !livre)
            return livre;
    }
    const std::pair<QString, QString> saidas[] = {{opcoes.listagem, QStringLiteral("--listagem")},
                                                  {opcoes.folhaRosto, QStringLiteral("--folha-rosto")},
                                                  {opcoes.resumo, QStringLiteral("--resumo")},
                                                  {opcoes.entreArquivos, QStringLiteral("--entre-arquivos")},
                                                  {opcoes.cpfs, QStringLiteral("--cpfs")}};
    for (const auto &[saida, opcao] : saidas) {
        if (saida.isEmpty() || saida == u"-")
            continue;
        if (Feito livre = arquivos.saida(saida, opcao); !livre)
            return livre;
    }
    if (Feito livre = conversaoSemChoques(opcoes); !livre)
        return livre;
    if (!opcoes.csv.isEmpty() && !opcoes.csvNaSaida()) {
        const auto csv = [&opcoes](const QString &arquivo) { return csvDe(opcoes, arquivo); };
        if (Feito livre = saidasPorArquivo(opcoes, QStringLiteral("--csv"), QStringLiteral("--csv (falhas de %1)"),
                                           opcoes.csvNaPasta, csv);
            !livre)
            return livre;
    }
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

const QByteArray &textoDeAjuda()
{
    static const QByteArray ajuda = montaAjuda();
    return ajuda;
}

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
Pedido analisa(const QList<QByteArray> &args, TOpcoesLote &opcoes, std::FILE *err)
{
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

bool validaSaidas(TOpcoesLote &opcoes, std::FILE *err)
{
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
        const QString quem = naPasta ? opcaoDoArquivo.arg(PathText::absoluteAsGiven(arquivo.caminho)) : opcao;
        if (Feito livre = opcoes.arquivosDaExecucao.saida(saidaDe(arquivo.caminho), quem); !livre)
            return livre;
    }
    return {};
}

QString csvDe(const TOpcoesLote &opcoes, const QString &arquivo)
{
    if (!opcoes.csvNaPasta)
        return PathText::absoluteAsGiven(opcoes.csv);
    const QString nome =
        QStringLiteral("FALHAS_") + TrocaExtensao(QFileInfo(arquivo).fileName(), QStringLiteral(".csv"));
    const QString pasta = PathText::absoluteAsGiven(opcoes.csv);
    return pasta.endsWith(u'/') ? pasta + nome : pasta + u'/' + nome;
}

} // namespace Lote
