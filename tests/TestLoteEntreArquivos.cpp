#include "fixtures/Csv.h"
#include "fixtures/ExecucaoLote.h"
#include "fixtures/LinhaRemessa.h"

#include "ColetaArquivo.h"
#include "CpfsEntreArquivos.h"
#include "LinhasDaTabela.h"
#include "Lote.h"
#include "support/Clock.h"
#include "support/InputFile.h"
#include "support/Txt.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <map>
#include <vector>

// The steps over every file of a run: the CPFs valid in more than one file (--entre-arquivos),
// the lists that carry them from one machine to another (--cpfs, --juntar-cpfs) and the run's
// summary table (--resumo).
namespace {

QString s(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

// The command as its own process, as another machine would run it.
int executaProcesso(const QStringList &args)
{
    QProcess processo;
    processo.start(QStringLiteral(CARTELIX_CLI), args);
    if (!processo.waitForFinished(60000) || processo.exitStatus() != QProcess::NormalExit)
        return -1;
    return processo.exitCode();
}

QByteArray leArquivo(const QString &caminho)
{
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A table as a spreadsheet reads it, after its byte order mark.
QList<QStringList> tabela(const QByteArray &bytes)
{
    if (!bytes.startsWith("\xEF\xBB\xBF"))
        return {{s("(sem BOM)")}};
    return Csv::parse(QString::fromUtf8(bytes.mid(3)), u';');
}

// A CPF list as a shape of input: each section's CPFs (bases for cpfComDigitos), one a line.
using Secoes = QList<QList<int>>;

QByteArray listaDe(const Secoes &secoes)
{
    QByteArray texto("cartelix-cpfs;1\n");
    int total = 0;
    for (qsizetype k = 0; k < secoes.size(); ++k) {
        texto += "arquivo;" + QByteArray::number(k + 1) + ";S" + QByteArray::number(k + 1) + ".txt\n";
        for (qsizetype i = 0; i < secoes[k].size(); ++i, ++total)
            texto += LinhaRemessa::cpfComDigitos(secoes[k][i]).toUtf8() + ';' + QByteArray::number(i + 1) + ";E" +
                     QByteArray::number(k + 1) + ";N" + QByteArray::number(k + 1) + '_' + QByteArray::number(i + 1) +
                     '\n';
    }
    return texto + "fim;" + QByteArray::number(secoes.size()) + ';' + QByteArray::number(total) + '\n';
}

// The table of a list, the plain way: every row of a CPF that two sections or more have, by CPF,
// then section, then line.
QList<QStringList> tabelaDe(const Secoes &secoes)
{
    std::map<QString, std::vector<std::pair<qsizetype, qsizetype>>> porCpf;
    for (qsizetype k = 0; k < secoes.size(); ++k) {
        for (qsizetype i = 0; i < secoes[k].size(); ++i)
            porCpf[LinhaRemessa::cpfComDigitos(secoes[k][i])].emplace_back(k + 1, i + 1);
    }
    QList<QStringList> linhas;
    for (const auto &[cpf, onde] : porCpf) {
        const qsizetype primeira = onde.front().first; // clang 14 captures no structured binding
        if (std::all_of(onde.begin(), onde.end(), [primeira](const auto &o) { return o.first == primeira; }))
            continue;
        for (const auto &[k, i] : onde) {
            const QString secao = QString::number(k);
            linhas.append({cpf, s("S") + secao + s(".txt"), QString::number(i), s("E") + secao,
                           s("N") + secao + u'_' + QString::number(i), secao});
        }
    }
    return linhas;
}

QString cpfErrado(int base)
{
    QString cpf = LinhaRemessa::cpfComDigitos(base);
    cpf[10] = QChar(u'0' + (cpf[10].unicode() - u'0' + 1) % 10);
    return cpf;
}

} // namespace

class TestLoteEntreArquivos : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_a, m_b, m_c, m_recusado, m_ausente;

    QString escreve(const QString &nome, const QList<LinhaRemessa> &linhas, const QByteArray &extra = {})
    {
        return escreveArquivo(m_dir, nome, juntaLinhas(linhas) + extra);
    }

    static LinhaRemessa aluno(const char *nome, const QString &cpf, const char *escola = "0456")
    {
        return LinhaRemessa().nome(nome).cpf(cpf.toUtf8().constData()).escola(escola);
    }

    // CPF X in three files, Y, V and Q in two (V on a record refused for its name, Q also twice in
    // one file), Z twice in one file only; a wrong and a blank CPF in two files; X again in a
    // refused file.
    QList<QStringList> esperada() const
    {
        const auto linha = [](int base, const QString &arquivo, const char *n, const char *escola, const char *nome,
                              const char *remessa) {
            return QStringList{LinhaRemessa::cpfComDigitos(base), arquivo, s(n), s(escola), s(nome), s(remessa)};
        };
        return {
            {s("cpf"), s("arquivo"), s("linha"), s("escola"), s("nome"), s("remessa")},
            linha(101, m_a, "1", "0456", "ANA UM", "1"),
            linha(101, m_b, "1", "0457", "ANA DOIS", "2"),
            linha(101, m_c, "2", "0458", "ANA TRES", "3"),
            linha(102, m_a, "2", "0456", "BRUNO;UM", "1"),
            linha(102, m_b, "2", "0457", "BRUNO DOIS", "2"),
            linha(105, m_a, "7", "0456", "", "1"),
            linha(105, m_b, "5", "0457", "'=VERA DOIS", "2"), // a formula neutralised
            linha(106, m_a, "8", "0456", "FABIO UM", "1"),
            linha(106, m_b, "6", "0457", "FABIO DOIS", "2"),
        };
    }

    QStringList arquivos() const { return {m_a, m_b, m_c, m_recusado, m_ausente}; }

private slots:
    void initTestCase()
    {
        Clock::setNowForTests(QDateTime(QDate(2026, 12, 12), QTime(10, 0)));
        Txt.SetRegionalDateSeparator(u'/');
        const QString x = LinhaRemessa::cpfComDigitos(101), y = LinhaRemessa::cpfComDigitos(102),
                      z = LinhaRemessa::cpfComDigitos(103), v = LinhaRemessa::cpfComDigitos(105),
                      q = LinhaRemessa::cpfComDigitos(106);
        m_a = escreve(s("A_B_C_0456_E_1.txt"),
                      {aluno("ANA UM", x), aluno("BRUNO;UM", y), aluno("CARLA UM", z), aluno("CARLA DE NOVO", z),
                       aluno("DIEGO UM", cpfErrado(104)), aluno("EVA UM", {}), aluno("", v), aluno("FABIO UM", q),
                       aluno("FABIO DE NOVO", q)});
        m_b = escreve(s("A_B_C_0457_E_2.txt"),
                      {aluno("ANA DOIS", x, "0457"), aluno("BRUNO DOIS", y, "0457"),
                       aluno("DIEGO DOIS", cpfErrado(104), "0457"), aluno("EVA DOIS", {}, "0457"),
                       aluno("=VERA DOIS", v, "0457"), aluno("FABIO DOIS", q, "0457"),
                       aluno("ZECA DOIS", s("00000000000"), "0457")});
        m_c = escreve(s("A_B_C_0458_E_3.txt"),
                      {aluno("GIL TRES", LinhaRemessa::cpfComDigitos(107), "0458"), aluno("ANA TRES", x, "0458")});
        m_recusado = escreve(s("A_B_C_0459_E_4.txt"), {aluno("ANA QUATRO", x, "0459")}, QByteArray("JOS\xC9\r\n"));
        m_ausente = m_dir.filePath(s("A_B_C_0460_E_5.txt"));
    }

    // One row per occurrence, grouped by CPF, each group in the files' order; the in-file
    // duplicate, wrong and blank CPFs and the refused file never listed; the same table, summaries
    // and status whatever --jobs.
    void crossFile_listsTheCpfsInMoreThanOneFile()
    {
        const QString saida = m_dir.filePath(s("entre.csv"));
        Execucao primeira;
        QByteArray tabelaPrimeira;
        for (const char *jobs : {"1", "2", "3"}) {
            QFile::remove(saida);
            const Execucao e =
                executa(QStringList{s("--json"), s("--jobs"), s(jobs), s("--entre-arquivos"), saida} + arquivos());
            QCOMPARE(e.status, 2); // the refused and the missing file, as without the option
            const QByteArray bytes = leArquivo(saida);
            QCOMPARE(tabela(bytes), esperada());
            if (primeira.status < 0) {
                primeira = e;
                tabelaPrimeira = bytes;
                continue;
            }
            QCOMPARE(e.out, primeira.out);
            QCOMPARE(e.err, primeira.err);
            QCOMPARE(bytes, tabelaPrimeira);
        }
        QList<int> contagens;
        QList<bool> recusados;
        for (const QByteArray &linha : primeira.out.split('\n')) {
            if (linha.isEmpty())
                continue;
            const QJsonObject o = QJsonDocument::fromJson(linha).object();
            contagens.append(o[u"cpfs_em_outros_arquivos"].toInt(-1));
            recusados.append(o[u"recusado"].toBool());
        }
        QCOMPARE(contagens, (QList<int>{4, 4, 1, 0, 0}));
        QCOMPARE(recusados, (QList<bool>{false, false, false, true, true}));
        QVERIFY(QString::fromUtf8(primeira.err).contains(s("Arquivo não encontrado: ") + m_ausente));
    }

    // Without the count, each summary is byte for byte what the run without the option prints.
    void crossFile_summariesGainOnlyTheCount_data()
    {
        QTest::addColumn<QStringList>("opcoes");
        QTest::addColumn<QString>("contagem");
        QTest::addColumn<int>("quantas");
        QTest::newRow("json") << QStringList{s("--json"), s("--celulas")} << s(R"re(,"cpfs_em_outros_arquivos":\d+)re")
                              << 5;
        // A missing file's text has no totals, nor this line.
        QTest::newRow("text") << QStringList{} << s(R"re(  CPFs também em outros arquivos: \d+\n)re") << 4;
    }
    void crossFile_summariesGainOnlyTheCount()
    {
        QFETCH(QStringList, opcoes);
        QFETCH(QString, contagem);
        QFETCH(int, quantas);
        const Execucao sem = executa(opcoes + arquivos());
        const Execucao com =
            executa(opcoes + QStringList{s("--entre-arquivos"), m_dir.filePath(s("e.csv"))} + arquivos());
        QCOMPARE(com.status, sem.status);
        QCOMPARE(com.err, sem.err);
        QString texto = QString::fromUtf8(com.out);
        QCOMPARE(texto.count(QRegularExpression(contagem)), quantas);
        texto.remove(QRegularExpression(contagem));
        if (opcoes.isEmpty())
            QCOMPARE(texto, QString::fromUtf8(sem.out));
        else
            QCOMPARE(texto.toUtf8(), sem.out);
    }

    // With "-" the table takes the standard output and the summaries go to the error stream.
    void crossFile_onTheStandardOutput()
    {
        const Execucao e = executa({s("--entre-arquivos"), s("-"), m_a, m_b, m_c});
        QCOMPARE(e.status, 1);
        QList<QStringList> esperadas = esperada();
        QCOMPARE(tabela(e.out), esperadas);
        QVERIFY(QString::fromUtf8(e.err).contains(s("  CPFs também em outros arquivos: 4\n")));
    }

    // The school and the name are read back from the line the load numbered, whatever ends the
    // lines (LF, a lone CR, CR LF), after a byte order mark, past characters of several bytes.
    void crossFile_readsBackTheLineTheLoadNumbered()
    {
        const QString x = LinhaRemessa::cpfComDigitos(201), y = LinhaRemessa::cpfComDigitos(202);
        const auto linhas = [&](const char *fim, const char *sufixo, int unico) {
            QByteArray bytes;
            const QList<LinhaRemessa> lista{aluno("JOÃO ÇÃ", LinhaRemessa::cpfComDigitos(unico)),
                                            LinhaRemessa().colunas(0),
                                            aluno((s("ÂNA ") + s(sufixo)).toUtf8().constData(), x),
                                            aluno((s("BIA ") + s(sufixo)).toUtf8().constData(), y)};
            for (const LinhaRemessa &l : lista)
                bytes += l.utf8() + fim;
            return bytes;
        };
        const QString lf = escreveArquivo(m_dir, s("F_B_C_0456_E_6.txt"), "\xEF\xBB\xBF" + linhas("\n", "LF", 203));
        const QString cr = escreveArquivo(m_dir, s("F_B_C_0456_E_7.txt"), linhas("\r", "CR", 204));
        const QString crlf = escreveArquivo(m_dir, s("F_B_C_0456_E_8.txt"), linhas("\r\n", "CRLF", 205).chopped(2));
        const Execucao e = executa({s("--entre-arquivos"), s("-"), lf, cr, crlf});
        QList<QStringList> nomes;
        for (const QStringList &linha : tabela(e.out).mid(1))
            nomes.append({linha[2], linha[4]});
        QCOMPARE(nomes, (QList<QStringList>{{s("3"), s("ANA LF")},
                                            {s("3"), s("ANA CR")},
                                            {s("3"), s("ANA CRLF")},
                                            {s("4"), s("BIA LF")},
                                            {s("4"), s("BIA CR")},
                                            {s("4"), s("BIA CRLF")}}));
    }

    // Lines read back from the middle of a long file, past many reads of it.
    void crossFile_readsBackAcrossChunks()
    {
        QList<LinhaRemessa> grande, pequeno;
        QList<QStringList> esperadas;
        for (int i = 1; i <= 3000; ++i) {
            const QByteArray nome = "ALUNO " + QByteArray::number(i);
            grande.append(aluno(nome.constData(), LinhaRemessa::cpfComDigitos(10000 + i)));
            if (i >= 2760 && i <= 2800) { // around byte 1,048,576 of lines of 377 bytes
                pequeno.append(aluno("OUTRO", LinhaRemessa::cpfComDigitos(10000 + i)));
                esperadas.append({QString::number(i), QString::fromLatin1(nome)});
            }
        }
        const QString a = escreve(s("G_B_C_0456_E_1.txt"), grande), b = escreve(s("G_B_C_0456_E_2.txt"), pequeno);
        const Execucao e = executa({s("--entre-arquivos"), s("-"), a, b});
        QList<QStringList> lidas;
        for (const QStringList &linha : tabela(e.out).mid(1)) {
            if (linha[1] == a)
                lidas.append({linha[2], linha[4]});
        }
        QCOMPARE(lidas, esperadas);
    }

    // Read back a few bytes at a time, from the marks the load kept: a line, a multi-byte character
    // and a CR LF cut by the reads, lines on either side of a mark and one on it, an empty line,
    // the last line without a line end. A file that no longer has the CPF on a listed line when it
    // is read back leaves the school and the name empty from that row on, and says so.
    void crossFile_readsBackInSmallReadsFromTheMarks()
    {
        Lote::blocoDeReleituraParaTestes(5);
        const auto volta = qScopeGuard([] { Lote::blocoDeReleituraParaTestes(8 << 10); });
        const char *const fins[] = {"\n", "\r", "\r\n"};
        const QList<int> listadas{1, 7, 8, 9, 10, 17, 19};
        QByteArray grande("\xEF\xBB\xBF");
        QList<LinhaRemessa> pequeno;
        QList<QStringList> esperadas;
        for (int i = 1; i <= 19; ++i) {
            const QByteArray nome = "JOÃO " + QByteArray::number(i);
            const LinhaRemessa linha =
                i == 12 ? LinhaRemessa().colunas(0) : aluno(nome.constData(), LinhaRemessa::cpfComDigitos(300 + i));
            grande += linha.utf8() + (i < 19 ? fins[i % 3] : "");
            if (listadas.contains(i)) {
                pequeno.append(aluno("OUTRO", LinhaRemessa::cpfComDigitos(300 + i)));
                esperadas.append({QString::number(i), s("JOAO ") + QString::number(i)});
            }
        }
        const QString a = escreveArquivo(m_dir, s("H_B_C_0456_E_1.txt"), grande);
        const QString b = escreve(s("H_B_C_0456_E_2.txt"), pequeno);
        const auto lidas = [&a](const Execucao &e) {
            QList<QStringList> linhas;
            for (const QStringList &linha : tabela(e.out).mid(1)) {
                if (linha[1] == a)
                    linhas.append({linha[2], linha[4]});
            }
            return linhas;
        };
        const Execucao e = executa({s("--entre-arquivos"), s("-"), a, b});
        QCOMPARE(e.status, 1); // the empty line
        QCOMPARE(lidas(e), esperadas);

        // Line 10 of the first file gets another CPF once its load is over (the second file's
        // check starts, one file at a time).
        Lote::aoComecarArquivoParaTestes([&](const QString &arquivo) {
            if (arquivo == b) {
                QByteArray mudado = grande;
                const QByteArray cpf = LinhaRemessa::cpfComDigitos(310).toUtf8();
                mudado.replace(mudado.indexOf(cpf), cpf.size(), LinhaRemessa::cpfComDigitos(399).toUtf8());
                escreveArquivo(m_dir, s("H_B_C_0456_E_1.txt"), mudado);
            }
        });
        const auto semGancho = qScopeGuard([] { Lote::aoComecarArquivoParaTestes({}); });
        const Execucao mudou = executa({s("--jobs"), s("1"), s("--entre-arquivos"), s("-"), a, b});
        QCOMPARE(mudou.status, 3);
        for (int i = 4; i < esperadas.size(); ++i) // the file is not read further
            esperadas[i][1].clear();
        QCOMPARE(lidas(mudou), esperadas);
        QVERIFY(QString::fromUtf8(mudou.err).contains(s("mudou durante a execução: a linha 10 ")));
    }

    // A submission handed over without line marks is read from its top, past a byte order mark, a
    // few bytes at a time.
    void crossFile_readsBackWithoutMarks()
    {
        Lote::blocoDeReleituraParaTestes(5);
        const auto volta = qScopeGuard([] { Lote::blocoDeReleituraParaTestes(8 << 10); });
        const QString x = LinhaRemessa::cpfComDigitos(601), y = LinhaRemessa::cpfComDigitos(602);
        const QString a =
            escreveArquivo(m_dir, s("I_B_C_0456_E_1.txt"),
                           "\xEF\xBB\xBF" + juntaLinhas({aluno("IVO UM", x), aluno("JOÃO UM", y)}).chopped(2));
        const QString b = escreve(s("I_B_C_0456_E_2.txt"), {aluno("IVO DOIS", x), aluno("JOÃO DOIS", y)});
        Lote::TCpfsEntreArquivos cpfs;
        for (const QString &arquivo : {a, b}) {
            InputFile lido(arquivo);
            QVERIFY(lido.openForReading());
            cpfs.adiciona(arquivo, 1,
                          {Lote::ChaveCpf::empacota(x.toULongLong(), 1), Lote::ChaveCpf::empacota(y.toULongLong(), 2)},
                          Lote::TOrigemCpfs{arquivo, -1, {}, lido.stamp()});
        }
        cpfs.junta();
        QByteArray bytes;
        const Feito gravada = cpfs.grava(
            [&bytes](std::string_view parte) {
                bytes.append(parte.data(), qsizetype(parte.size()));
                return Feito();
            },
            1);
        QVERIFY(gravada);
        QStringList nomes;
        for (const QStringList &linha : tabela(bytes).mid(1))
            nomes.append(linha[4]);
        QCOMPARE(nomes, (QStringList{s("IVO UM"), s("IVO DOIS"), s("JOAO UM"), s("JOAO DOIS")}));
    }

    // Two machines (two folders, two processes) each write the list of their files; merged in the
    // order of the files they hold, the lists give the table of one run over all the files.
    void cpfLists_mergedEqualOneRun()
    {
        QTemporaryDir maquina1, maquina2;
        const QString a = maquina1.filePath(s("A_B_C_0456_E_1.txt")), b = maquina1.filePath(s("A_B_C_0457_E_2.txt")),
                      c = maquina2.filePath(s("A_B_C_0458_E_3.txt"));
        QVERIFY(QFile::copy(m_a, a) && QFile::copy(m_b, b) && QFile::copy(m_c, c));
        const QString lista1 = maquina1.filePath(s("cpfs.txt")), lista2 = maquina2.filePath(s("cpfs.txt"));
        QCOMPARE(executaProcesso({s("--cpfs"), lista1, a, b}), 1);
        QCOMPARE(executaProcesso({s("--cpfs"), lista2, c}), 0);
        QVERIFY(leArquivo(lista1).startsWith("cartelix-cpfs;1\n"));
        QVERIFY(leArquivo(lista1).contains("BRUNO%3BUM\n"));

        const QString juntada = m_dir.filePath(s("juntada.csv")), umaSo = m_dir.filePath(s("uma-so.csv"));
        QCOMPARE(executaProcesso({s("--juntar-cpfs"), s("--entre-arquivos"), juntada, lista1, lista2}), 0);
        QCOMPARE(executa({s("--entre-arquivos"), umaSo, a, b, c}).status, 1);
        QVERIFY(leArquivo(umaSo).size() > 200);
        QCOMPARE(leArquivo(juntada), leArquivo(umaSo));

        // A list cut short is refused whole: no table.
        const QByteArray inteira = leArquivo(lista2);
        escreveArquivo(maquina2, s("cpfs.txt"), inteira.left(inteira.lastIndexOf("fim;")));
        const QString outra = m_dir.filePath(s("outra.csv"));
        const Execucao cortada = executa({s("--juntar-cpfs"), s("--entre-arquivos"), outra, lista1, lista2});
        QCOMPARE(cortada.status, 2);
        QVERIFY(QString::fromUtf8(cortada.err).contains(lista2));
        QVERIFY(!QFile::exists(outra));
    }

    // Shapes of input that once cost the merge far more than its keys: the table is the plain
    // one whatever --jobs, and whether its rows wait in memory or in many runs of a scratch file.
    void cpfLists_shapesMatchAReference_data()
    {
        QTest::addColumn<Secoes>("secoes");
        Secoes umPorSecao, todasIguais, seguidos, copias, semRepetidos;
        for (int k = 0; k < 400; ++k)
            umPorSecao.append(QList<int>{1000 + k * 7 % 150});
        for (int k = 0; k < 60; ++k)
            todasIguais.append(QList<int>{2000});
        todasIguais[3].append(2000); // twice in one section: every row of it
        for (int k = 0; k < 6; ++k) {
            seguidos.append(QList<int>());
            for (int i = 0; i < 50; ++i)
                seguidos[k].append(3000 + k * 40 + i); // ten shared with the section before
        }
        for (int k = 0; k < 5; ++k) {
            copias.append(QList<int>());
            for (int i = 0; i < 80; ++i)
                copias[k].append(5000 + i * 13);
        }
        for (int k = 0; k < 10; ++k)
            semRepetidos.append(QList<int>{7000 + k, 7100 + k});
        QTest::newRow("one CPF a section") << umPorSecao;
        QTest::newRow("every section the same CPF") << todasIguais;
        QTest::newRow("consecutive CPFs") << seguidos;
        QTest::newRow("copies: every CPF listed") << copias;
        QTest::newRow("no CPF in two sections") << semRepetidos;
    }
    void cpfLists_shapesMatchAReference()
    {
        QFETCH(Secoes, secoes);
        const QString lista = escreveArquivo(m_dir, s("forma.txt"), listaDe(secoes));
        const QList<QStringList> esperadas = tabelaDe(secoes);
        const auto volta = qScopeGuard([] { Lote::bytesPorRodadaParaTestes(std::size_t(2) << 20); });
        for (const std::size_t rodada : {std::size_t(2) << 20, std::size_t(64)}) {
            Lote::bytesPorRodadaParaTestes(rodada);
            for (const char *jobs : {"1", "3"}) {
                const Execucao e =
                    executa({s("--juntar-cpfs"), s("--jobs"), s(jobs), s("--entre-arquivos"), s("-"), lista});
                QCOMPARE(e.status, 0);
                QCOMPARE(tabela(e.out).mid(1), esperadas);
            }
        }
    }

    // A line far longer than the record is read back for its first 375 columns only: its cells,
    // and the lines after it, are those the load numbered, whether the bytes kept end inside a
    // character or not.
    void crossFile_readsBackALongLine()
    {
        Lote::blocoDeReleituraParaTestes(4096);
        const auto volta = qScopeGuard([] { Lote::blocoDeReleituraParaTestes(8 << 10); });
        const QString x = LinhaRemessa::cpfComDigitos(801), y = LinhaRemessa::cpfComDigitos(802),
                      z = LinhaRemessa::cpfComDigitos(803);
        const QByteArray longa = juntaLinhas({aluno("JOÃO UM", x)}) + aluno("LÍVIA LONGA", y).utf8() +
                                 QByteArray("\xC3\x87").repeated(300000) + "\r\n" + aluno("ZÉ TRÊS", z).utf8() +
                                 QByteArray("\xE2\x82\xAC").repeated(1000) + "\r\n";
        const QString a = escreveArquivo(m_dir, s("L_B_C_0456_E_1.txt"), longa);
        const QString b = escreve(s("L_B_C_0456_E_2.txt"), {aluno("OUTRO", x), aluno("OUTRA", y), aluno("MAIS", z)});
        const Execucao e = executa({s("--entre-arquivos"), s("-"), a, b});
        QCOMPARE(e.status, 1); // the long lines' column count
        QList<QStringList> lidas;
        for (const QStringList &linha : tabela(e.out).mid(1)) {
            if (linha[1] == a)
                lidas.append({linha[2], linha[4]});
        }
        QCOMPARE(lidas,
                 (QList<QStringList>{{s("1"), s("JOAO UM")}, {s("2"), s("LIVIA LONGA")}, {s("3"), s("ZE TRES")}}));
    }

    // A list written by hand may hold a CPF twice in one file: listed only when another file has it
    // too, and then every row of it.
    void cpfLists_twiceInOneFile()
    {
        const QByteArray a = LinhaRemessa::cpfComDigitos(501).toUtf8(), b = LinhaRemessa::cpfComDigitos(502).toUtf8();
        const QString lista =
            escreveArquivo(m_dir, s("a-mao.txt"),
                           "cartelix-cpfs;1\narquivo;1;X.txt\n" + a + ";1;E;N1\n" + a + ";2;E;N2\n" + b + ";3;E;N3\n" +
                               b + ";4;E;N4\narquivo;2;Y.txt\n" + b + ";5;E;N5\nfim;2;5\n");
        const Execucao e = executa({s("--juntar-cpfs"), s("--entre-arquivos"), s("-"), lista});
        QCOMPARE(e.status, 0);
        QList<QStringList> linhas;
        for (const QStringList &linha : tabela(e.out).mid(1))
            linhas.append(linha.mid(0, 5));
        const QString cpf = QString::fromLatin1(b);
        QCOMPARE(linhas, (QList<QStringList>{{cpf, s("X.txt"), s("3"), s("E"), s("N3")},
                                             {cpf, s("X.txt"), s("4"), s("E"), s("N4")},
                                             {cpf, s("Y.txt"), s("5"), s("E"), s("N5")}}));
    }

    // One row per file in the run's order (a refused and a missing file too), its records per
    // error code, then the totals; the summaries as without the option.
    void summaryTable_oneRowPerFileThenTotals()
    {
        const QString saida = m_dir.filePath(s("resumo.csv"));
        const QStringList entradas{m_a, m_recusado, m_ausente, m_c};
        const Execucao sem = executa(QStringList{s("--json")} + entradas);
        const Execucao com = executa(QStringList{s("--json"), s("--jobs"), s("2"), s("--resumo"), saida} + entradas);
        QCOMPARE(com.status, sem.status);
        QCOMPARE(com.out, sem.out);
        const QList<QStringList> linhas = tabela(leArquivo(saida));
        QCOMPARE(linhas.size(), 6);
        QStringList cabecalho{s("arquivo"), s("escola"), s("remessa"), s("total"), s("validos"), s("invalidos")};
        for (int c = 0; c < 18; ++c)
            cabecalho.append(s("codigo_") + QString::number(c));
        cabecalho << s("assinatura") << s("relatorio");
        QCOMPARE(linhas[0], cabecalho);
        const auto codigos = [](const QStringList &linha) { return linha.mid(6, 18).join(u','); };
        // The totals of each file's summary.
        const QJsonObject a = QJsonDocument::fromJson(sem.out.left(sem.out.indexOf('\n'))).object();
        const QString validos = QString::number(a[u"validos"].toInt()),
                      invalidos = QString::number(a[u"invalidos"].toInt());
        QCOMPARE(linhas[1].mid(0, 6), (QStringList{m_a, s("0456"), s("1"), s("9"), validos, invalidos}));
        QCOMPARE(codigos(linhas[1]), s("0,2,0,0,0,0,0,0,0,0,0,0,0,0,1,2,1,0"));
        QCOMPARE(linhas[1][24].size(), 49);
        QCOMPARE(linhas[1][25], m_dir.filePath(s("CRITICA_0456_A_B_C_0456_E_1.txt")));
        QCOMPARE(linhas[2].mid(0, 6), (QStringList{m_recusado, QString(), QString(), s("0"), s("0"), s("0")}));
        QCOMPARE(linhas[3].mid(0, 6), (QStringList{m_ausente, QString(), QString(), s("0"), s("0"), s("0")}));
        QCOMPARE(linhas[4].mid(0, 6), (QStringList{m_c, s("0458"), s("3"), s("2"), s("2"), s("0")}));
        QCOMPARE(linhas[4][25], QString());
        QCOMPARE(linhas[5].mid(0, 6), (QStringList{s("Total (4 arquivos)"), QString(), QString(), s("11"),
                                                   QString::number(validos.toInt() + 2), invalidos}));
        QCOMPARE(codigos(linhas[5]), codigos(linhas[1]));
    }

    void usage_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::newRow("merge without the table") << QStringList{s("--juntar-cpfs"), s("l.txt")};
        QTest::newRow("merge with json") << QStringList{s("--juntar-cpfs"), s("--json"), s("--entre-arquivos"),
                                                        s("t.csv"), s("l.txt")};
        QTest::newRow("merge writing a list")
            << QStringList{s("--juntar-cpfs"), s("--cpfs"), s("m.txt"), s("--entre-arquivos"), s("t.csv"), s("l.txt")};
        QTest::newRow("merge converting") << QStringList{s("--juntar-cpfs"), s("--converter-utf8"), s("c.txt"),
                                                         s("--entre-arquivos"), s("t.csv"), s("l.txt")};
        QTest::newRow("two tables on the standard output")
            << QStringList{s("--resumo"), s("-"), s("--entre-arquivos"), s("-"), s("a.txt")};
        QTest::newRow("list on the standard output") << QStringList{s("--cpfs"), s("-"), s("a.txt")};
    }
    void usage()
    {
        QFETCH(QStringList, args);
        const Execucao e = executa(args);
        QCOMPARE(e.status, 64);
        QVERIFY(e.err.contains("uso: cartelix-critica-cli"));
    }

    // A table that cannot be written is told before any file is checked: exit 3, nothing written.
    void unwritableTable_exitsThreeBeforeAnyFile_data() { tableOverAnInput_isBadUsage_data(); }
    void unwritableTable_exitsThreeBeforeAnyFile()
    {
        QFETCH(QString, opcao);
        const QString relatorio = m_dir.filePath(s("CRITICA_0456_A_B_C_0456_E_1.txt"));
        QFile::remove(relatorio);
        const Execucao e = executa({opcao, m_dir.filePath(s("nao-existe/tabela.csv")), m_a, m_b});
        QCOMPARE(e.status, 3);
        QVERIFY(QString::fromUtf8(e.err).startsWith(s("Não foi possível gravar")));
        QVERIFY(e.out.isEmpty());
        QVERIFY(!QFile::exists(relatorio));
    }

    // A table over a file the run reads is bad usage: nothing is written.
    void tableOverAnInput_isBadUsage_data()
    {
        QTest::addColumn<QString>("opcao");
        QTest::newRow("cross-file") << s("--entre-arquivos");
        QTest::newRow("summary") << s("--resumo");
        QTest::newRow("list") << s("--cpfs");
    }
    void tableOverAnInput_isBadUsage()
    {
        QFETCH(QString, opcao);
        const QByteArray antes = leArquivo(m_c);
        const Execucao e = executa({opcao, m_c, m_a, m_c});
        QCOMPARE(e.status, 64);
        QCOMPARE(leArquivo(m_c), antes);
    }
};

QTEST_GUILESS_MAIN(TestLoteEntreArquivos)
#include "TestLoteEntreArquivos.moc"
