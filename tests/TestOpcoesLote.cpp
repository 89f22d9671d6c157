#include "Lote.h"
#include "OpcoesLote.h"

#include <QFile>
#include <QRegularExpression>
#include <QTest>

#include <cstdio>

namespace {

struct Execucao
{
    int status = -1;
    QByteArray out;
};

Execucao executa(const QStringList &args)
{
    std::FILE *out = std::tmpfile();
    std::FILE *err = std::tmpfile();
    Execucao e;
    e.status = Lote::executa(args, out, err);
    std::rewind(out);
    char buffer[4096];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, out)) > 0)
        e.out.append(buffer, qsizetype(n));
    std::fclose(out);
    std::fclose(err);
    return e;
}

QByteArray leArquivo(const QString &caminho)
{
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The text of a roff fragment as a reader sees it: escapes out, lines joined.
QString semRoff(QString texto)
{
    texto.replace(QStringLiteral("\\-"), QStringLiteral("-"));
    texto.replace(u'"', QString());
    return texto.simplified();
}

struct OpcaoDoManual
{
    QString nome;
    QString valor;
    QString texto;
};

// The entries of the manual's options section: ".TP", the option line, then its text.
QList<OpcaoDoManual> opcoesDoManual(const QString &manual)
{
    const qsizetype inicio = manual.indexOf(QStringLiteral("\n.SH OPÇÕES\n"));
    const qsizetype fim = manual.indexOf(QStringLiteral("\n.SH "), inicio + 1);
    if (inicio < 0 || fim < 0)
        return {};
    QList<OpcaoDoManual> lista;
    const QStringList entradas = manual.mid(inicio, fim - inicio).split(QStringLiteral("\n.TP\n"));
    static const QRegularExpression linhaDaOpcao(QStringLiteral(R"re(^\.BI? \\-\\-(\S+)(?: "\s*(.*)")?$)re"));
    for (qsizetype i = 1; i < entradas.size(); ++i) {
        const qsizetype quebra = entradas[i].indexOf(u'\n');
        const QRegularExpressionMatch m = linhaDaOpcao.match(entradas[i].left(quebra));
        if (!m.hasMatch())
            return {};
        lista.append({semRoff(m.captured(1)), semRoff(m.captured(2)), semRoff(entradas[i].mid(quebra + 1))});
    }
    return lista;
}

QString textoDaTabela(const char *texto)
{
    return QString::fromUtf8(texto).replace(u'\n', u' ');
}

} // namespace

class TestOpcoesLote : public QObject
{
    Q_OBJECT

private slots:
    // The help, made from the table, is the one the command has always printed, byte for byte.
    void help_isTheGoldenOne()
    {
        const Execucao e = executa({QStringLiteral("--help")});
        QCOMPARE(e.status, 0);
        QCOMPARE(e.out, leArquivo(QStringLiteral(CARTELIX_TEST_DATA "/ajuda_lote.txt")));
    }

    // Every option of the table is one the parser takes (before --help, so it ends in the help
    // and not in a mistake) and the synopsis names; an option with a value refuses to go without.
    void everyOption_isParsedAndInTheSynopsis()
    {
        const QByteArray ajuda = Lote::textoDeAjuda();
        const QByteArray sinopse = ajuda.left(ajuda.indexOf("\nCarrega"));
        for (const Lote::TDefinicaoOpcao &d : Lote::opcoes()) {
            const QString nome = QStringLiteral("--") + QLatin1String(d.nome);
            QStringList args{nome};
            if (d.valor)
                args.append(QStringLiteral("x"));
            QVERIFY2(executa(args + QStringList{QStringLiteral("--help")}).status == 0, d.nome);
            if (d.valor)
                QVERIFY2(executa({QStringLiteral("a.txt"), nome}).status == 64, d.nome);
            if (d.tipo == Lote::TipoOpcao::Sinal || d.tipo == Lote::TipoOpcao::Valor)
                QVERIFY2(sinopse.contains("[" + nome.toLatin1() + (d.valor ? " " : "]")), d.nome);
            else if (d.tipo == Lote::TipoOpcao::Modo) // a form of its own, not an optional flag
                QVERIFY2(sinopse.contains(" " + nome.toLatin1() + " "), d.nome);
        }
    }

    // The manual lists the table's options, in its order, with their values and their texts, and
    // its synopsis names every option that is not help or version.
    void manualPage_listsTheTable()
    {
        const QString pagina = QString::fromUtf8(leArquivo(QStringLiteral(CARTELIX_MAN_PAGE)));
        const QString sinopse =
            semRoff(pagina.section(QStringLiteral("\n.SH SINOPSE\n"), 1, 1).section(QStringLiteral("\n.SH "), 0, 0));
        for (const Lote::TDefinicaoOpcao &d : Lote::opcoes()) {
            if (d.tipo == Lote::TipoOpcao::Sinal || d.tipo == Lote::TipoOpcao::Valor)
                QVERIFY2(sinopse.contains(QStringLiteral("[ --") + QLatin1String(d.nome)), d.nome);
            else if (d.tipo == Lote::TipoOpcao::Modo)
                QVERIFY2(sinopse.contains(QStringLiteral(" --") + QLatin1String(d.nome) + u' '), d.nome);
        }
        const QList<OpcaoDoManual> manual = opcoesDoManual(pagina);
        const auto &tabela = Lote::opcoes();
        QCOMPARE(manual.size(), qsizetype(tabela.size()));
        for (std::size_t i = 0; i < tabela.size(); ++i) {
            const Lote::TDefinicaoOpcao &d = tabela[i];
            const OpcaoDoManual &m = manual[qsizetype(i)];
            QCOMPARE(m.nome, QLatin1String(d.nome));
            // The manual may spell the value out more ("SAIDA.csv|PASTA|-").
            QVERIFY2(d.valor ? m.valor.startsWith(QLatin1String(d.valor)) : m.valor.isEmpty(), d.nome);
            QCOMPARE(m.texto, textoDaTabela(d.ajuda) + u'.');
        }
    }
};

QTEST_GUILESS_MAIN(TestOpcoesLote)
#include "TestOpcoesLote.moc"
