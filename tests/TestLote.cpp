/*
 * Tests the batch critique command, run in-process through executa and Lote::executa and in a few
 * cases as the real program. The tests cover argument parsing and the exit statuses they expect: 0
 * clean, 1 faults found, 2 a file refused or missing, 3 an output not written or an unexpected
 * error, 64 bad usage, 74 standard output not writable. They also check the JSON summary and its
 * fields, the critique report, the CSV fault tables, PDF export, and --jobs runs that must match a
 * one-job run byte for byte. Further cases cover how paths are taken and reported, the escaping of
 * control characters, and the refusal of any output that would land on an input. Submissions are
 * built from LinhaRemessa records in one temporary folder shared by every test, so each test uses
 * its own file names. initTestCase fixes the clock and the date separator once.
 */
#include "fixtures/Csv.h"
#include "fixtures/ExecucaoLote.h"
#include "fixtures/LinhaRemessa.h"
#include "fixtures/Plataforma.h"

#include "Lote.h"
#include "OrderedJobs.h"
#include "PdfModuleLoader.h"
#include "pipeline/CargaRemessa.h"
#include "support/Clock.h"
#include "support/Txt.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <limits>
#include <new>
#include <numeric>
#include <stdexcept>
#include <thread>
#include <vector>

#include <cerrno>
#include <cstring>

#ifndef Q_OS_WIN
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace {

// Decodes literals as UTF-8 so accented names and messages compare as written.
QString s(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

// Runs the batch command in-process with its two streams captured.
} // namespace

// m_dir lives as long as the test object, so files from earlier tests are still there; tests that
// copy the sample remove it first because QFile::copy does not overwrite.
class TestLote : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    QString write(const QString &name, const QList<LinhaRemessa> &lines, const QByteArray &extra = {})
    {
        // extra is appended raw after the joined records, which is how tests add bytes that are
        // not UTF-8 or a truncated sequence.
        return escreveArquivo(m_dir, name, juntaLinhas(lines) + extra);
    }

private slots:
    void initTestCase()
    {
        // Set once for the whole class, so dates in reports and signatures do not depend on when
        // or where the tests run.
        Clock::setNowForTests(QDateTime(QDate(2026, 12, 12), QTime(10, 0)));
        // Fixes the date separator so dates written in reports do not depend on the machine's
        // regional settings.
        Txt.SetRegionalDateSeparator(u'/');
    }

    void usage_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("status");
        // Every usage error must give 64. --jobs accepts 1 to 1024: the rows check 0, text, 1025,
        // values past int and past 64 bits, a negative value and an explicit '+' sign.
        QTest::newRow("no file") << QStringList{} << 64;
        QTest::newRow("unknown option") << QStringList{s("--xml"), s("a.txt")} << 64;
        QTest::newRow("cells without json") << QStringList{s("--celulas"), s("a.txt")} << 64;
        QTest::newRow("no job") << QStringList{s("--jobs"), s("0"), s("a.txt")} << 64;
        QTest::newRow("jobs not a number") << QStringList{s("--jobs"), s("dois"), s("a.txt")} << 64;
        QTest::newRow("jobs past the limit") << QStringList{s("--jobs"), s("1025"), s("a.txt")} << 64;
        QTest::newRow("jobs past int") << QStringList{s("--jobs"), s("2147483648"), s("a.txt")} << 64;
        QTest::newRow("jobs past 64 bits") << QStringList{s("--jobs"), s("99999999999999999999"), s("a.txt")} << 64;
        QTest::newRow("jobs negative") << QStringList{s("--jobs=-1"), s("a.txt")} << 64;
        QTest::newRow("jobs with a sign") << QStringList{s("--jobs"), s("+4"), s("a.txt")} << 64;
        QTest::newRow("help") << QStringList{s("--help")} << 0;
        QTest::newRow("version") << QStringList{s("--version")} << 0;
        // Options are taken in order: help seen first wins with 0, and a mistake seen first wins
        // with 64.
        QTest::newRow("help before a mistake") << QStringList{s("--help"), s("--xml")} << 0;
        QTest::newRow("mistake before help") << QStringList{s("--xml"), s("--help")} << 64;
        QTest::newRow("value missing") << QStringList{s("a.txt"), s("--csv")} << 64;
        // A single CSV destination, whether standard output or a file name, can take only one
        // submission; a folder can take several (see csvFolder_oneTablePerSubmission).
        QTest::newRow("csv on standard output, two files")
            << QStringList{s("--csv"), s("-"), s("a.txt"), s("b.txt")} << 64;
        QTest::newRow("csv file, two files")
            << QStringList{s("--csv"), s("nao-e-pasta.csv"), s("a.txt"), s("b.txt")} << 64;
    }
    void usage()
    {
        QFETCH(QStringList, args);
        QFETCH(int, status);
        const Execucao e = executa(args);
        QCOMPARE(e.status, status);
        // Success prints to standard output and a failure explains itself on standard error;
        // either way something must be printed.
        QVERIFY(!(status == 0 ? e.out : e.err).isEmpty());
    }

    // An option the command does not take is named as it was given.
    void unknownOption_isNamedAsGiven_data()
    {
        // The last row is an option at the end of the arguments with its value missing.
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("option");
        QTest::newRow("long") << QStringList{s("--xml"), s("a.txt")} << s("--xml");
        QTest::newRow("single dash") << QStringList{s("-json"), s("a.txt")} << s("-json");
        QTest::newRow("value to a switch") << QStringList{s("--json=1"), s("a.txt")} << s("--json=1");
        QTest::newRow("value missing") << QStringList{s("a.txt"), s("--listagem")} << s("--listagem");
    }
    void unknownOption_isNamedAsGiven()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, option);
        const Execucao e = executa(args);
        QCOMPARE(e.status, 64);
        QVERIFY(e.out.isEmpty());
        // The first line of standard error names the option exactly as typed, "=1" included, and
        // the usage text follows.
        QCOMPARE(QString::fromUtf8(e.err.left(e.err.indexOf('\n'))), s("Opção desconhecida: ") + option);
        QVERIFY(e.err.contains("uso: cartelix-critica-cli"));
    }

    void validFile_exitsZeroAndWritesNoReport()
    {
        // Two valid records: no faults, so exit 0 and no report.
        const QString path = write(s("A_B_C_0456_E_7.txt"), {LinhaRemessa(), LinhaRemessa().cpfValido(2)});
        const Execucao e = executa({s("--json"), path});
        QCOMPARE(e.status, 0);
        const QList<QJsonObject> objects = e.json();
        QCOMPARE(objects.size(), 1);
        const QJsonObject o = objects[0];
        QCOMPARE(o[u"arquivo"].toString(), path);
        QCOMPARE(o[u"recusado"].toBool(), false);
        QVERIFY(o[u"mensagem"].isNull());
        QCOMPARE(o[u"total"].toInt(), 2);
        QCOMPARE(o[u"validos"].toInt(), 2);
        QCOMPARE(o[u"invalidos"].toInt(), 0);
        // remessa and cod_esc match the file name's last and fourth fields here; the faulty sample
        // shows the report's code comes from elsewhere.
        QCOMPARE(o[u"remessa"].toInt(), 7);
        QCOMPARE(o[u"cod_esc"].toString(), s("0456"));
        // The signature is 49 characters long; refused files get one too (see
        // refusedAndMissingFiles_exitTwo).
        QCOMPARE(o[u"assinatura"].toString().size(), 49);
        QVERIFY(o[u"relatorio"].isNull());
        QCOMPARE(o[u"linhas_com_erro"].toArray().size(), 0);
        QVERIFY(!QFile::exists(m_dir.filePath(s("CRITICA_0456_A_B_C_0456_E_7.txt"))));
    }

    // The report of the faulty sample, byte for byte as kept in the fixture.
    void faultySample_reportIsTheGoldenOne()
    {
        // The sample's name says 0456 but its report is CRITICA_0767_…, so the report's code is
        // not taken from the file name.
        const QString sample = s("QLDO_REMESSA_2026_0456_FALHAS_8.txt");
        const QString path = m_dir.filePath(sample);
        // The folder is shared, and QFile::copy fails if the target already exists.
        QFile::remove(path);
        QVERIFY(QFile::copy(s(CARTELIX_TEST_DATA "/../../samples/") + sample, path));
        const Execucao e = executa({path});
        QCOMPARE(e.status, 1);
        QFile report(m_dir.filePath(s("CRITICA_0767_") + sample));
        QVERIFY(report.open(QIODevice::ReadOnly));
        QFile golden(s(CARTELIX_TEST_DATA "/critica_amostra_falhas.txt"));
        QVERIFY(golden.open(QIODevice::ReadOnly));
        QCOMPARE(report.readAll(), golden.readAll());
    }

    // Files checked side by side give the very bytes of one file after the other on one thread
    // (--jobs 16: each file with a hashing thread too): summaries and messages in the order of the
    // arguments, the same reports, signatures and cells, and the highest exit status.
    void jobs_sameOutputInTheOrderGiven_data()
    {
        // Each row repeats the whole comparison in one output mode: text, JSON, and JSON with
        // cells.
        QTest::addColumn<QStringList>("opcoes");
        QTest::newRow("text") << QStringList{};
        QTest::newRow("json") << QStringList{s("--json")};
        QTest::newRow("json with cells") << QStringList{s("--json"), s("--celulas")};
    }
    void jobs_sameOutputInTheOrderGiven()
    {
        QFETCH(QStringList, opcoes);
        const QString sample = s("QLDO_REMESSA_2026_0456_FALHAS_8.txt");
        QFile::remove(m_dir.filePath(sample));
        QVERIFY(QFile::copy(s(CARTELIX_TEST_DATA "/../../samples/") + sample, m_dir.filePath(sample)));
        QList<LinhaRemessa> many;
        // Four records in five carry an accented name and are faulty; CPF numbers cycle from 1 to
        // 700.
        for (int i = 0; i < 1200; ++i) // past a read chunk
            many.append(LinhaRemessa().nome(i % 5 ? "JOÃO" : "ANA").cpfValido(i % 700 + 1));
        // One faulty sample, one large faulty file, one ending in an invalid byte and one in a
        // truncated sequence (both refused), a missing file, and one small valid file. Only the
        // first two get reports, and the worst status is 2.
        const QStringList files{
            m_dir.filePath(sample),
            write(s("A_B_C_0111_E_1.txt"), many),
            write(s("A_B_C_0222_E_2.txt"), many, QByteArray("FIM\xFF")),
            m_dir.filePath(s("nao-existe.txt")),
            write(s("A_B_C_0333_E_3.txt"), {LinhaRemessa(), LinhaRemessa().cpfValido(2)}),
            write(s("A_B_C_0444_E_4.txt"), many, QByteArray("\xC3")),
        };
        const QStringList reports{m_dir.filePath(s("CRITICA_0767_") + sample),
                                  m_dir.filePath(s("CRITICA_0456_A_B_C_0111_E_1.txt"))};
        // Reports are deleted before each run, so a stale one cannot hide a run that failed to
        // write; a missing report reads as "(none)".
        const auto run = [&](const char *jobs) {
            QList<QByteArray> written;
            for (const QString &r : reports)
                QFile::remove(r);
            const Execucao e = executa(opcoes + QStringList{s("--jobs"), s(jobs)} + files);
            for (const QString &r : reports) {
                QFile f(r);
                written.append(f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(none)"));
            }
            return std::pair{e, written};
        };
        const auto [one, reportsOne] = run("1");
        QCOMPARE(one.status, 2);
        QVERIFY(!reportsOne.contains(QByteArray("(none)")));
        // 1024 is the largest --jobs accepted. Each run must give the same status, the same bytes
        // on both streams and the same report bytes as the one-job run.
        for (const char *jobs : {"2", "3", "16", "1024"}) {
            const auto [side, reportsSide] = run(jobs);
            QCOMPARE(side.status, one.status);
            QCOMPARE(side.out, one.out);
            QCOMPARE(side.err, one.err);
            QCOMPARE(reportsSide, reportsOne);
        }
        if (opcoes.contains(s("--json"))) {
            QList<QString> order;
            // With --celulas, cell objects carry no "arquivo", so only summaries give the file
            // order.
            for (const QJsonObject &o : one.json()) {
                if (o.contains(u"arquivo"))
                    order.append(o[u"arquivo"].toString());
            }
            QCOMPARE(order, files);
        }
    }

    void faultyFile_writesReportAndListsLines()
    {
        // Record 1 has an accented name, record 2 is valid, and record 3 has 376 columns.
        const QString path = write(s("A_B_C_0456_E_8.txt"), {LinhaRemessa().nome("JOÃO"), LinhaRemessa().cpfValido(2),
                                                             LinhaRemessa().cpfValido(3).colunas(376)});
        const Execucao e = executa({s("--json"), s("--celulas"), path});
        QCOMPARE(e.status, 1);
        const QList<QJsonObject> objects = e.json();
        // One summary object plus one object per record: 1 + 3 = 4.
        QCOMPARE(objects.size(), 4);
        const QString report = m_dir.filePath(s("CRITICA_0456_A_B_C_0456_E_8.txt"));
        QCOMPARE(objects[0][u"relatorio"].toString(), report);
        QVERIFY(QFile::exists(report));
        // Record 1 is listed among the lines with errors yet counted valid (validos 2, valido
        // true): its marked name cell does not make it invalid.
        QCOMPARE(objects[0][u"linhas_com_erro"].toArray(), (QJsonArray{1, 3}));
        QCOMPARE(objects[0][u"validos"].toInt(), 2);
        QCOMPARE(objects[1][u"linha"].toInt(), 1);
        QCOMPARE(objects[1][u"valido"].toBool(), true);
        const QJsonArray cells = objects[1][u"celulas"].toArray();
        QCOMPARE(cells.size(), 22);
        // The name cell is stored without the accent, padded to 50 columns (4 + 46), and followed
        // by its fault marker.
        QCOMPARE(cells[1].toString(), s("JOAO") + QString(46, u' ') + s("(-01-)"));
        QCOMPARE(cells[2].toString(), s("MARIA DA SILVA"));
        // Each record has 22 cells; the last one holds the column count and code 17.
        QCOMPARE(objects[3][u"celulas"].toArray()[21].toString(), s("376(-17-)"));
        QCOMPARE(objects[3][u"valido"].toBool(), false);
    }

    void refusedAndMissingFiles_exitTwo()
    {
        // A record followed by a line with a single non-UTF-8 byte makes the whole file refused.
        const QString latin1 = write(s("latin1.txt"), {LinhaRemessa()}, QByteArray("JOS\xC9\r\n"));
        const QString missing = m_dir.filePath(s("nao-existe.txt"));
        const Execucao e = executa({s("--json"), latin1, missing});
        QCOMPARE(e.status, 2);
        const QList<QJsonObject> objects = e.json();
        QCOMPARE(objects.size(), 2);
        QCOMPARE(objects[0][u"recusado"].toBool(), true);
        // The path follows the message directly, with no separator.
        QCOMPARE(objects[0][u"mensagem"].toString(), s("Este sistema suporta apenas arquivo no formato UTF8") + latin1);
        // A refused file still gets its 49-character signature, with no record counted.
        QCOMPARE(objects[0][u"assinatura"].toString().size(), 49);
        QCOMPARE(objects[0][u"total"].toInt(), 0);
        QCOMPARE(objects[1][u"recusado"].toBool(), true);
        // A missing file is refused too, and standard error names the reason.
        QVERIFY(QString::fromUtf8(e.err).contains(s("não encontrado")));
        QVERIFY(!QFile::exists(m_dir.filePath(s("CRITICA_0456_latin1.txt"))));
    }

    // Beside the refusal message, where and why: a JSON field and a line of the text.
    void refusedFile_saysWhereAndWhy()
    {
        const QString latin1 = write(s("D_B_C_0456_E_1.txt"), {LinhaRemessa()}, QByteArray("JOS\xC9\r\n"));
        const Execucao j = executa({s("--json"), latin1});
        QCOMPARE(j.status, 2);
        const QString detalhe = j.json().at(0)[u"detalhe"].toString();
        // The detail gives line, column, byte offset, the bytes found, a guess at the encoding
        // with the character it would be, and what to do.
        QCOMPARE(detalhe,
                 s("Linha 2, coluna 4 (deslocamento 380): bytes C9 0D; parece Windows-1252/Latin-1: 'É'. Salve o "
                   "arquivo como UTF-8."));
        const Execucao t = executa({latin1});
        QCOMPARE(t.status, 2);
        QVERIFY2(QString::fromUtf8(t.out).contains(s("\n  Detalhe: ") + detalhe + u'\n'), t.out.constData());
        const Execucao ok = executa({s("--json"), write(s("D_B_C_0456_E_2.txt"), {LinhaRemessa()})});
        // Files that are not refused carry no "detalhe" key at all, not even a null one.
        QVERIFY(!ok.json().at(0).contains(u"detalhe"));
    }

    // The faults table of the faulty sample holds, record by record, the cells the critique report
    // marks; on the standard output it is the same bytes, the summary going to the error stream.
    void csv_holdsTheCellsTheReportMarks()
    {
        const QString sample = s("QLDO_REMESSA_2026_0456_FALHAS_8.txt");
        const QString path = m_dir.filePath(sample);
        QFile::remove(path);
        QVERIFY(QFile::copy(s(CARTELIX_TEST_DATA "/../../samples/") + sample, path));
        const QString csvPath = m_dir.filePath(s("falhas_amostra.csv"));
        const Execucao e = executa({s("--json"), s("--csv"), csvPath, path});
        QCOMPARE(e.status, 1);
        const QJsonObject o = e.json().at(0);
        QCOMPARE(o[u"csv"].toString(), csvPath);
        QFile csvFile(csvPath);
        QVERIFY(csvFile.open(QIODevice::ReadOnly));
        const QByteArray bytes = csvFile.readAll();
        // The table starts with a UTF-8 byte-order mark, which is stripped before parsing.
        QVERIFY(bytes.startsWith("\xEF\xBB\xBF"));

        QList<QStringList> rows = Csv::parse(QString::fromUtf8(bytes.mid(3)), u';');
        // Drops the header row.
        rows.removeFirst();
        QList<int> linhas;
        QList<QList<int>> codigosCsv;
        for (const QStringList &row : rows) {
            QCOMPARE(row.size(), 8);
            // Rows are grouped by record number (column 0), and a new group starts when the number
            // changes; each row's fault code is in column 5.
            if (linhas.isEmpty() || linhas.last() != row[0].toInt()) {
                linhas.append(row[0].toInt());
                codigosCsv.append(QList<int>());
            }
            codigosCsv.last().append(row[5].toInt());
        }
        QList<int> comErro;
        for (const QJsonValue &v : o[u"linhas_com_erro"].toArray())
            comErro.append(v.toInt());
        // The records that have rows must be exactly the lines with errors, in the same order.
        QCOMPARE(linhas, comErro);

        QFile report(m_dir.filePath(s("CRITICA_0767_") + sample));
        QVERIFY(report.open(QIODevice::ReadOnly));
        static const QRegularExpression marcador(s("\\(-(\\d\\d)-\\)"));
        QList<QList<int>> codigosRelatorio;
        int reguas = 0;
        // Only ASCII markers are looked for, so decoding the report as Latin-1 loses nothing.
        for (const QByteArray &line : report.readAll().split('\n')) {
            if (line.startsWith("-----")) {
                ++reguas;
            } else if (reguas == 3) { // the records lie between the third ruler and the fourth
                QList<int> codigos;
                for (const QRegularExpressionMatch &m : marcador.globalMatch(QString::fromLatin1(line)))
                    codigos.append(m.captured(1).toInt());
                codigosRelatorio.append(codigos);
            }
        }
        // Codes within a record are sorted before comparing, since the table and the report may
        // list them in different orders.
        for (QList<int> &codigos : codigosCsv)
            std::sort(codigos.begin(), codigos.end());
        for (QList<int> &codigos : codigosRelatorio)
            std::sort(codigos.begin(), codigos.end());
        // Requires enough marked records that the comparison proves something.
        QVERIFY(codigosRelatorio.size() > 10);
        QCOMPARE(codigosCsv, codigosRelatorio);

        report.close(); // the run replaces it: a file held open cannot be replaced on Windows
        const Execucao saida = executa({s("--csv"), s("-"), path});
        QCOMPARE(saida.status, 1);
        // With "-" the table goes to standard output byte for byte the same as the file, and the
        // summary moves to standard error.
        QCOMPARE(saida.out, bytes);
        QVERIFY(QString::fromUtf8(saida.err).contains(s("Total de registros.: ")));
    }

    // Several submissions: one table each in the folder given, none for a refused file; a table
    // never lands on a submission.
    // --converter-utf8: the Windows-1252 file is copied in UTF-8 and the copy checked in its place;
    // the file given stays as it was.
    void converterUtf8_checksTheCopy()
    {
        // Comments above: a table never lands on a submission; with --converter-utf8 the converted
        // copy is checked and the given file is left as it was.
        QVERIFY(QDir(m_dir.path()).mkpath(s("utf8")));
        const QString pasta = m_dir.filePath(s("utf8"));
        // Puts a single non-UTF-8 byte into the name field, so the file is refused unless it is
        // converted.
        const QByteArray win1252 = LinhaRemessa().nome("JOSE LIMA").utf8().replace("JOSE", "JOS\xC9") + "\r\n";
        const QString a = escreveArquivo(m_dir, s("W_B_C_0456_1.txt"), win1252);
        const QString b = write(s("W_B_C_0456_2.txt"), {LinhaRemessa().curso("")});
        QCOMPARE(executa({a}).status, 2);
        const Execucao e = executa({s("--json"), s("--converter-utf8"), pasta, a, b});
        QCOMPARE(e.status, 1);
        const QList<QJsonObject> objects = e.json();
        QCOMPARE(objects.size(), 2);
        // Converting into a folder writes <base>_UTF8.txt there, and the summary reports the
        // copy's path, not the file given.
        QCOMPARE(objects[0][u"arquivo"].toString(), pasta + s("/W_B_C_0456_1_UTF8.txt"));
        // The file status is 1 only because of b's empty course; the converted copy has no invalid
        // record.
        QCOMPARE(objects[0][u"invalidos"].toInt(), 0);
        QFile copia(pasta + s("/W_B_C_0456_1_UTF8.txt"));
        QVERIFY(copia.open(QIODevice::ReadOnly));
        // The copy differs only in that byte, now replaced by its two-byte UTF-8 form.
        QCOMPARE(copia.readAll(), QByteArray(win1252).replace("JOS\xC9", "JOS\xC3\x89"));
        QFile dado(a);
        QVERIFY(dado.open(QIODevice::ReadOnly));
        QCOMPARE(dado.readAll(), win1252);

        const QString saida = m_dir.filePath(s("convertido.txt"));
        // A file name as the destination takes exactly one submission.
        QCOMPARE(executa({s("--converter-utf8"), saida, a}).status, 0);
        QVERIFY(QFile::exists(saida));
        QCOMPARE(executa({s("--converter-utf8"), saida, a, b}).status, 64); // a file takes one submission
        QCOMPARE(executa({s("--converter-utf8"), a, a}).status, 64);        // never over the file given
        // A missing input is a refusal (2), not a usage error.
        QCOMPARE(executa({s("--converter-utf8"), saida, m_dir.filePath(s("nao-existe.txt"))}).status, 2);
    }

    void csvFolder_oneTablePerSubmission()
    {
        QVERIFY(QDir(m_dir.path()).mkpath(s("tabelas")));
        const QString pasta = m_dir.filePath(s("tabelas"));
        // a has a fault, b has none, and c ends in an invalid byte and is refused.
        const QString a = write(s("T_B_C_0456_E_1.txt"), {LinhaRemessa().curso("")});
        const QString b = write(s("T_B_C_0456_E_2.txt"), {LinhaRemessa()});
        const QString c = write(s("T_B_C_0456_E_3.txt"), {LinhaRemessa()}, QByteArray("\xC9\r\n"));
        const Execucao e = executa({s("--json"), s("--csv"), pasta, a, b, c});
        QCOMPARE(e.status, 2);
        const QList<QJsonObject> objects = e.json();
        QCOMPARE(objects.size(), 3);
        QCOMPARE(objects[0][u"csv"].toString(), pasta + s("/FALHAS_T_B_C_0456_E_1.csv"));
        QCOMPARE(objects[1][u"csv"].toString(), pasta + s("/FALHAS_T_B_C_0456_E_2.csv"));
        QVERIFY(objects[2][u"csv"].isNull());
        QCOMPARE(QDir(pasta).entryList(QDir::Files | QDir::Hidden),
                 (QStringList{s("FALHAS_T_B_C_0456_E_1.csv"), s("FALHAS_T_B_C_0456_E_2.csv")}));
        QFile primeira(pasta + s("/FALHAS_T_B_C_0456_E_1.csv"));
        QVERIFY(primeira.open(QIODevice::ReadOnly));
        // One CRLF per row: the header and the single faulty cell's row.
        QCOMPARE(primeira.readAll().count("\r\n"), 2); // header and the course's row

        QFile submissao(a);
        QVERIFY(submissao.open(QIODevice::ReadOnly));
        const QByteArray antes = submissao.readAll();
        submissao.close();
        // A table path equal to the submission itself is bad usage, and the submission is left
        // untouched.
        const Execucao sobre = executa({s("--csv"), a, a});
        QCOMPARE(sobre.status, 64);
        QVERIFY(submissao.open(QIODevice::ReadOnly));
        QCOMPARE(submissao.readAll(), antes);
    }

    // A table that cannot be written fails the file with exit 3; the report is still written.
    void unwritableCsv_exitsThree()
    {
        // Comment above: a table that cannot be written makes the exit status 3 while the report
        // is still written.
        const QString path = write(s("U_B_C_0456_E_1.txt"), {LinhaRemessa().curso("")});
        // The parent folder does not exist, so the table cannot be created.
        const QString csv = m_dir.filePath(s("nao-existe/falhas.csv"));
        const Execucao e = executa({s("--json"), s("--csv"), csv, path});
        QCOMPARE(e.status, 3);
        QVERIFY(e.json().at(0)[u"csv"].isNull());
        QVERIFY(!e.json().at(0)[u"relatorio"].isNull());
        // Standard error names the table path that failed.
        QVERIFY2(QString::fromUtf8(e.err).contains(csv), e.err.constData());
    }

    void unwritableReport_exitsThree()
    {
        const QString path = write(s("A_B_C_0456_E_9.txt"), {LinhaRemessa().curso("")});
        // A folder where the report should go: the rename cannot replace it.
        QVERIFY(QDir(m_dir.path()).mkpath(s("CRITICA_0456_A_B_C_0456_E_9.txt")));
        const Execucao e = executa({path, write(s("ok.txt"), {LinhaRemessa()})});
        QCOMPARE(e.status, 3);
        QVERIFY(!e.err.isEmpty());
        QVERIFY(QFileInfo(m_dir.filePath(s("CRITICA_0456_A_B_C_0456_E_9.txt"))).isDir());
        // The report is written under a hidden .CRITICA_ name first; none may be left behind when
        // the rename fails.
        const QStringList leftovers = QDir(m_dir.path()).entryList({s(".CRITICA_*")}, QDir::Files | QDir::Hidden);
        QVERIFY2(leftovers.isEmpty(), qPrintable(leftovers.join(u' ')));
    }

    // Without its PDF module the export alone fails: named with the reason, the report and the
    // summary as always.
    void pdfModuleUnloadable_exitsThreeAndStillCritiques_data()
    {
        // Each row is a module file that cannot be loaded: one that does not exist and one that
        // holds plain text.
        QTest::addColumn<QString>("modulo");
        QTest::newRow("missing") << s("nao-existe/modulo.so");
        QTest::newRow("not a library") << s("modulo-de-texto.so");
    }
    void pdfModuleUnloadable_exitsThreeAndStillCritiques()
    {
        QFETCH(QString, modulo);
        QFile texto(m_dir.filePath(s("modulo-de-texto.so")));
        QVERIFY(texto.open(QIODevice::WriteOnly) && texto.write("texto\n") > 0);
        texto.close();
        const QString arquivo = m_dir.filePath(modulo);
        // The loader is pointed at the row's file only for this run and reset right after it,
        // before any check that could return early.
        PdfModuleLoader::useFileForTests(arquivo);
        const QString path = write(s("M_B_C_0456_E_1.txt"), {LinhaRemessa(), LinhaRemessa().curso("")});
        const QString pdf = m_dir.filePath(s("lista.pdf"));
        const Execucao e = executa({s("--json"), s("--listagem"), pdf, path});
        PdfModuleLoader::useFileForTests({});
        QCOMPARE(e.status, 3);
        const QString err = QString::fromUtf8(e.err);
        QVERIFY2(err.startsWith(s("Não foi possível carregar o módulo de exportação em PDF ") + arquivo + s(": ")),
                 qPrintable(err));
        // Standard error is a single line: the message, the module path, then the reason after ":
        // ".
        QCOMPARE(err.count(u'\n'), 1);
        QVERIFY(!QFileInfo::exists(pdf));
        // The report and the summary are produced as usual even though the PDF export failed.
        QCOMPARE(e.json().at(0)[u"relatorio"].toString(), m_dir.filePath(s("CRITICA_0456_M_B_C_0456_E_1.txt")));
        QVERIFY(QFile::exists(m_dir.filePath(s("CRITICA_0456_M_B_C_0456_E_1.txt"))));
    }

    // A NUL in the school code would cut the report's name short and hit another file.
    void nulInSchoolCode_failsTheReport()
    {
        // The school code is given as "ABXC", and the byte overwritten below sits inside it, so
        // the code becomes "AB", a NUL, then "C".
        const QString path = write(s("A_B_C_0456_E_11.txt"), {LinhaRemessa().escola("ABXC").curso("")});
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadWrite));
        file.seek(2);
        file.write(QByteArray(1, '\0'));
        file.close();
        // The file a report name cut at the NUL would hit.
        const QString victim = m_dir.filePath(s("CRITICA_AB"));
        QVERIFY(escreveArquivo(m_dir, s("CRITICA_AB"), "intacto") == victim);
        const Execucao e = executa({path});
        QCOMPARE(e.status, 3);
        QFile kept(victim);
        QVERIFY(kept.open(QIODevice::ReadOnly));
        // The victim keeps its contents, so the NUL never became the end of the report's name.
        QCOMPARE(kept.readAll(), QByteArray("intacto"));
    }

    void pathIsTakenAsGiven()
    {
#ifdef Q_OS_WIN
        // Windows drops trailing blanks from names, so "R.txt " would open R.txt.
        QSKIP("there the system drops a name's trailing blanks: \"R.txt \" is R.txt");
#endif
        write(s("R.txt"), {LinhaRemessa()});
        // "R.txt " (with a trailing blank) does not exist, so the file is missing (2), and it is
        // reported with the blank kept.
        const Execucao e = executa({s("--json"), m_dir.filePath(s("R.txt "))});
        QCOMPARE(e.status, 2);
        QCOMPARE(e.json().at(0)[u"arquivo"].toString(), m_dir.filePath(s("R.txt ")));
    }

    // "link/../f.txt" names the file beside link's target; cleaning the text would check another.
    void pathThroughALink_checksTheFileTheSystemOpens()
    {
#ifdef Q_OS_WIN
        QSKIP("no symbolic links for ordinary users there");
#else
        // visto/ligacao points at real/alvo, so the system resolves "visto/ligacao/.." to real/.
        // The file there is faulty (1), while the one in visto is valid (0), so the status shows
        // which file was read.
        QDir dir(m_dir.path());
        QVERIFY(dir.mkpath(s("real/alvo")) && dir.mkpath(s("visto")));
        write(s("real/L_B_C_0456_E_1.txt"), {LinhaRemessa().curso("")});
        write(s("visto/L_B_C_0456_E_1.txt"), {LinhaRemessa()});
        QVERIFY(QFile::link(m_dir.filePath(s("real/alvo")), m_dir.filePath(s("visto/ligacao"))));
        const QString given = m_dir.filePath(s("visto/ligacao/../L_B_C_0456_E_1.txt"));
        const Execucao e = executa({s("--json"), given});
        QCOMPARE(e.status, 1);
        QCOMPARE(e.json().at(0)[u"arquivo"].toString(), given);
        // The report goes beside the file actually opened, though the given spelling is kept in
        // "arquivo".
        QVERIFY(QFile::exists(m_dir.filePath(s("real/CRITICA_0456_L_B_C_0456_E_1.txt"))));
        QVERIFY(!QFile::exists(m_dir.filePath(s("visto/CRITICA_0456_L_B_C_0456_E_1.txt"))));
#endif
    }

    // A name whose bytes are not UTF-8 cannot be shown nor reopened as text: refused, never swapped.
    void nameThatIsNotUtf8_isRefused()
    {
#ifdef Q_OS_WIN
        QSKIP("names there are UTF-16: every one has a text");
#else
        // Built with fopen on raw bytes, since a QString path could not hold a byte that is not
        // UTF-8.
        QVERIFY(QDir(m_dir.path()).mkpath(s("latin")));
        const QByteArray name = QFile::encodeName(m_dir.filePath(s("latin"))) + "/N_B_C_0456_E_\xE9.txt";
        std::FILE *f = std::fopen(name.constData(), "wb");
        QVERIFY(f);
        const QByteArray line = LinhaRemessa().curso("").utf8();
        std::fwrite(line.constData(), 1, std::size_t(line.size()), f);
        std::fclose(f);
        std::FILE *out = std::tmpfile();
        std::FILE *err = std::tmpfile();
        // The in-process entry point takes the raw argument bytes and two C streams; tmpfile
        // streams capture what it prints.
        const int status = Lote::executa(QList<QByteArray>{"--json", name}, out, err);
        QCOMPARE(status, 2);
        const QJsonObject o = QJsonDocument::fromJson(lerTudo(out)).object();
        QCOMPARE(o[u"recusado"].toBool(), true);
        // The byte is shown as the text "\xE9" and never swapped for another character.
        QVERIFY(o[u"arquivo"].toString().endsWith(s("N_B_C_0456_E_\\xE9.txt")));
        QVERIFY(QString::fromUtf8(lerTudo(err)).contains(s("não é UTF-8")));
        QVERIFY(QDir(m_dir.filePath(s("latin"))).entryList({s("CRITICA_*")}).isEmpty());
        ::unlink(name.constData()); // QDir cannot name it to remove it
#endif
    }

    void unwritableOutput_isAFailure()
    {
#ifdef Q_OS_WIN
        QSKIP("no always-full device there");
#else
        const QString path = write(s("A_B_C_0456_E_12.txt"), {LinhaRemessa()});
        // Every write to /dev/full fails with ENOSPC, so the summary cannot be printed.
        std::FILE *full = std::fopen("/dev/full", "w");
        QVERIFY(full);
        std::FILE *err = std::tmpfile();
        // A failed standard output gives SaidaFalhou, even though the file itself was checked.
        QCOMPARE(Lote::executa({s("--json"), path}, full, err), int(Lote::SaidaFalhou));
        std::fclose(full);
        QVERIFY(!lerTudo(err).isEmpty());
#endif
    }

    // A reader that closes the pipe does not stop the run: every report is still written.
    void closedPipe_writesEveryReportAndExits74()
    {
#ifdef Q_OS_WIN
        QSKIP("no fork there; the pipe case is the same write failure");
#else
        // Both files are faulty, so each must get a report even though nothing can be printed.
        const QString a = write(s("P_B_C_0456_E_1.txt"), {LinhaRemessa().curso("")});
        const QString b = write(s("P_B_C_0456_E_2.txt"), {LinhaRemessa().curso("")});
        int fds[2];
        QVERIFY(::pipe(fds) == 0);
        ::close(fds[0]); // nobody reads
        const pid_t child = ::fork();
        QVERIFY(child >= 0);
        if (child == 0) {
            ::dup2(fds[1], 1);
            ::execl(CARTELIX_CLI, CARTELIX_CLI, QFile::encodeName(a).constData(), QFile::encodeName(b).constData(),
                    static_cast<char *>(nullptr));
            ::_exit(127);
        }
        ::close(fds[1]);
        int status = 0;
        QCOMPARE(::waitpid(child, &status, 0), child);
        // The program must exit on its own and not be ended by the broken pipe's signal.
        QVERIFY2(WIFEXITED(status), "killed by a signal");
        QCOMPARE(WEXITSTATUS(status), 74);
        QVERIFY(QFile::exists(m_dir.filePath(s("CRITICA_0456_P_B_C_0456_E_1.txt"))));
        QVERIFY(QFile::exists(m_dir.filePath(s("CRITICA_0456_P_B_C_0456_E_2.txt"))));
#endif
    }

    // A full device: exit 74 with the system's reason, for the help and version texts too.
    void fullDevice_exits74WithTheReason_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::newRow("help") << QStringList{s("--help")};
        QTest::newRow("version") << QStringList{s("--version")};
        // Only the summary row gets a submission file; the rows are told apart by argument count.
        QTest::newRow("summary") << QStringList{s("--json"), s("--celulas")};
    }
    void fullDevice_exits74WithTheReason()
    {
#ifdef Q_OS_WIN
        QSKIP("no always-full device there");
#else
        QFETCH(QStringList, args);
        if (args.size() > 1)
            args.append(write(s("A_B_C_0456_E_12.txt"), {LinhaRemessa()}));
        std::FILE *full = std::fopen("/dev/full", "w");
        QVERIFY(full);
        std::FILE *err = std::tmpfile();
        QCOMPARE(Lote::executa(args, full, err), int(Lote::SaidaFalhou));
        std::fclose(full);
        const QString message = QString::fromUtf8(lerTudo(err));
        // The message must contain the system's own text for ENOSPC, decoded from the local
        // encoding.
        QVERIFY2(message.contains(QString::fromLocal8Bit(std::strerror(ENOSPC))), qPrintable(message));
#endif
    }

    // A name with accents and with characters outside any Windows code page opens, is reported as
    // given, and gets its report beside it; through the real program too (its command line).
    void nameOutsideTheCodePage_opensAndGetsItsReport()
    {
        QTemporaryDir dir;
        // Accented, Greek and Chinese characters, some of them outside any Windows single-byte
        // code page.
        QVERIFY(QDir(dir.path()).mkpath(s("Relação ΩΔ 中文")));
        const QString nome = s("Relação ΩΔ 中文/Ç_Ω_中_0456_E_1.txt");
        const QString path = escreveArquivo(dir, nome, juntaLinhas({LinhaRemessa().curso("")}));
        const QString relatorio = dir.filePath(s("Relação ΩΔ 中文/CRITICA_0456_Ç_Ω_中_0456_E_1.txt"));
        const Execucao e = executa({s("--json"), path});
        QCOMPARE(e.status, 1);
        QCOMPARE(e.json().at(0)[u"arquivo"].toString(), path);
        QCOMPARE(e.json().at(0)[u"relatorio"].toString(), relatorio);
        QVERIFY(QFile::exists(relatorio));
        // The in-process run's report is removed, so the next check proves the real program wrote
        // its own.
        QVERIFY(QFile::remove(relatorio));

        QProcess cli;
        // The real program decodes its own command line, which the in-process run does not
        // exercise.
        cli.start(s(CARTELIX_CLI), {s("--json"), path});
        QVERIFY(cli.waitForFinished(60000));
        QCOMPARE(cli.exitCode(), 1);
        const QJsonObject o = QJsonDocument::fromJson(cli.readAllStandardOutput()).object();
        QCOMPARE(o[u"arquivo"].toString(), path);
        QVERIFY(QFile::exists(relatorio));
    }

    // Control characters of a school code or a name never reach the terminal raw.
    void controlCharacters_areEscapedInText()
    {
#ifdef Q_OS_WIN
        QSKIP("names there cannot hold control characters");
#endif
        // The literal is split after \x1B because a hex escape would otherwise take the 'B' that
        // follows as another digit. The file name holds an escape sequence, and the school code
        // holds an escape and a bell.
        const QString path = write(s("E_B_C_0456_E_\x1B[2J.txt"), {LinhaRemessa()
                                                                       .escola("A\x1B"
                                                                               "B\x07")
                                                                       .curso("")});
        const Execucao e = executa({path});
        QCOMPARE(e.status, 1);
        // Every byte of the text output is printable or a newline.
        for (const char c : e.out)
            QVERIFY2(static_cast<unsigned char>(c) >= 0x20 || c == '\n', e.out.constData());
        // The escape appears as the text \x1B in both the code and the file name, and the trailing
        // bell is trimmed from the code.
        QVERIFY(e.out.contains("CRITICA_A\\x1BB_E_B_C_0456_E_\\x1B[2J.txt")); // the code is trimmed
        const Execucao j = executa({s("--json"), path});
        // JSON keeps the escape character itself and drops the bell; the literal is split for the
        // same reason as above.
        QCOMPARE(j.json().at(0)[u"cod_esc"].toString(), s("A\x1B"
                                                          "B"));
    }

    // The ordered runner: deliveries in index order whatever the number of jobs (the largest
    // int included), and a task short of a resource runs again alone, nothing else running.
    void orderedRunner_deliversInOrderAndRetriesAlone_data()
    {
        // The largest int checks that a huge job count is accepted as is.
        QTest::addColumn<int>("jobs");
        QTest::newRow("1") << 1;
        QTest::newRow("3") << 3;
        QTest::newRow("64") << 64;
        QTest::newRow("largest int") << std::numeric_limits<int>::max();
    }
    void orderedRunner_deliversInOrderAndRetriesAlone()
    {
        QFETCH(int, jobs);
        // Counts tasks running right now; others is how many were already running when a task
        // started.
        std::atomic<int> running{0};
        std::atomic<int> aloneWithOthers{0};
        std::vector<int> delivered;
        // Atomics cannot be copied, so the vector is built with its 40 counters already in place.
        std::vector<std::atomic<int>> runs(40);
        runOrdered(
            40, jobs,
            [&](int i, bool alone) {
                const int others = running++;
                runs[std::size_t(i)]++;
                if (alone && others != 0)
                    ++aloneWithOthers;
                std::this_thread::yield();
                --running;
                // Returning false asks for the task to run again alone. Indices 3, 10, 17, 24, 31
                // and 38 fail unless alone.
                return alone || i % 7 != 3; // these ran short beside the others
            },
            [&](int i) { delivered.push_back(i); });
        std::vector<int> order(40);
        std::iota(order.begin(), order.end(), 0);
        // Delivery must be in index order, 0 to 39, whatever order the tasks ran in.
        QCOMPARE(delivered, order);
        // No task may see another running while it runs alone.
        QCOMPARE(aloneWithOthers.load(), 0);
        for (int i = 0; i < 40; ++i)
            QCOMPARE(runs[std::size_t(i)].load(), jobs > 1 && i % 7 == 3 ? 2 : 1);
    }

    // Whatever fails while one file is checked is that file's alone: an unexpected error is its
    // error (exit 3) with its message, every other file gets its line in order; a file that ran
    // short of memory beside the others is checked again alone and gets its real result.
    void failureInOneFile_isThatFilesAlone_data()
    {
        QTest::addColumn<QString>("jobs");
        QTest::newRow("one job") << s("1");
        QTest::newRow("three jobs") << s("3");
    }
    void failureInOneFile_isThatFilesAlone()
    {
        QFETCH(QString, jobs);
        QStringList files;
        for (int i = 1; i <= 5; ++i)
            files.append(write(s("W_B_C_0456_E_%1.txt").arg(i), {LinhaRemessa().curso(i == 5 ? "" : "ENSINO MEDIO")}));
        std::atomic<int> semMemoria{0};
        // The hook runs as each file starts. The second file throws a standard exception, the
        // third runs out of memory only on its first try, and the fourth throws something that is
        // not an exception type.
        Lote::aoComecarArquivoParaTestes([&](const QString &arquivo) {
            if (arquivo == files[1])
                throw std::runtime_error("falha de teste\nforjada");
            if (arquivo == files[2] && semMemoria++ == 0)
                throw std::bad_alloc();
            if (arquivo == files[3])
                throw 42;
        });
        const Execucao e = executa({s("--json"), s("--jobs"), jobs, files[0], files[1], files[2], files[3], files[4]});
        // Reset before any check can return early, so later tests run without the hook.
        Lote::aoComecarArquivoParaTestes({});
        QCOMPARE(e.status, 3);
        const QList<QJsonObject> objects = e.json();
        QCOMPARE(objects.size(), 5);
        for (int i = 0; i < 5; ++i)
            QCOMPARE(objects[i][u"arquivo"].toString(), files[i]);
        QCOMPARE(objects[0][u"recusado"].toBool(), false);
        // A standard exception's text goes into the JSON as is, newline included; the other
        // exception gets a fixed message ending with a period.
        QCOMPARE(objects[1][u"mensagem"].toString(),
                 s("Erro inesperado ao criticar o arquivo %1: falha de teste\nforjada").arg(files[1]));
        QCOMPARE(objects[3][u"mensagem"].toString(), s("Erro inesperado ao criticar o arquivo %1.").arg(files[3]));
        QCOMPARE(objects[4][u"invalidos"].toInt(), 1);
        const QString err = QString::fromUtf8(e.err);
        // On standard error the same newline is written as \x0A, so it cannot start a line.
        QVERIFY2(err.contains(s("falha de teste\\x0Aforjada\n")), qPrintable(err));
        // With one job the file was already alone, so running out of memory refuses it.
        if (jobs == u"1") { // alone already: the file fails
            QCOMPARE(objects[2][u"recusado"].toBool(), true);
            QCOMPARE(objects[2][u"mensagem"].toString(), MensagemSemMemoria(files[2]));
        } else { // checked again alone
            // With three jobs the hook saw the third file twice: the failed try, then the second
            // run alone that succeeded.
            QCOMPARE(semMemoria.load(), 2);
            QCOMPARE(objects[2][u"recusado"].toBool(), false);
            QCOMPARE(objects[2][u"total"].toInt(), 1);
            QVERIFY(!err.contains(MensagemSemMemoria(files[2])));
        }
    }

    // A line end in a file name is written out: no line of the summary or of the messages can be
    // forged ("\n  Nenhuma falha encontrada: ...").
    void lineEndInAName_forgesNoLine()
    {
#ifdef Q_OS_WIN
        QSKIP("names there cannot hold line ends");
#endif
        // The name embeds a newline, a fake summary line, a carriage return and a Unicode line
        // separator. It has an empty course, so the report is written.
        const QString forjado = s("F_B_C_0456_E_1.txt\n  Nenhuma falha encontrada: nenhum relatório\r\u2028.txt");
        const QString path = write(forjado, {LinhaRemessa().curso("")});
        const QString ausente = m_dir.filePath(s("nao\nexiste.txt"));
        const Execucao e = executa({path, ausente});
        QCOMPARE(e.status, 2);
        const QList<QByteArray> linhas = e.out.split('\n');
        for (const QByteArray &linha : linhas) {
            // Every output line is empty, a path starting with '/', or an indented line of the
            // summary.
            QVERIFY2(linha.isEmpty() || linha.startsWith('/') || linha.startsWith("  "), e.out.constData());
            QVERIFY2(!linha.startsWith("  Nenhuma falha"), e.out.constData()); // the report was written
        }
        QVERIFY(
            e.out.contains("F_B_C_0456_E_1.txt\\x0A  Nenhuma falha encontrada: nenhum relatório\\x0D\\u2028.txt\n"));
        QVERIFY(e.out.contains("Relatório de crítica: "));
        // The missing file gives one line of error, with its newline escaped.
        QCOMPARE(e.err.count('\n'), 1);
        QVERIFY2(e.err.contains("nao\\x0Aexiste.txt\n"), e.err.constData());
    }

    // Every output of a run is checked, before anything is written, against every file it reads
    // and every other output, by the file the system would open (a link, a hard link or another
    // spelling of the path included): a clash is bad usage and nothing is written.
    void outputOverAnInput_isBadUsageWritingNothing_data()
    {
        QTest::addColumn<QStringList>("args"); // %1 the submission, %2 another file's path
        QTest::newRow("listing over the file") << QStringList{s("--listagem"), s("%1"), s("%1")};
        QTest::newRow("cover sheet over the file") << QStringList{s("--folha-rosto=%1"), s("%1")};
#ifndef Q_OS_WIN // a shortcut there is a file of its own, not a link the system follows
        QTest::newRow("cover sheet through a link") << QStringList{s("--folha-rosto"), s("%D/ligacao.pdf"), s("%1")};
#endif
        // The hard link is another name for the submission itself, so writing to it would
        // overwrite the submission.
        QTest::newRow("listing on a hard link") << QStringList{s("--listagem"), s("%D/duro.pdf"), s("%1")};
        QTest::newRow("listing spelled otherwise")
            << QStringList{s("--listagem"), s("%D/sub/../X_B_C_0456_E_1.txt"), s("%1")};
        QTest::newRow("listing and cover sheet")
            << QStringList{s("--listagem"), s("%D/mesmo.pdf"), s("--folha-rosto"), s("%D/mesmo.pdf"), s("%1")};
        QTest::newRow("csv named like the report")
            << QStringList{s("--csv"), s("%D/CRITICA_0456_X_B_C_0456_E_1.txt"), s("%1")};
        QTest::newRow("listing named like the report")
            << QStringList{s("--listagem"), s("%D/sub/../CRITICA_0456_X_B_C_0456_E_1.txt"), s("%1")};
        QTest::newRow("csv and listing") << QStringList{s("--csv"), s("%D/f.csv"), s("--listagem"), s("%D/f.csv"),
                                                        s("%1")};
        // The older report named as a second input would be overwritten by the first file's
        // report.
        QTest::newRow("an older report among the files") << QStringList{s("%1"), s("%2")};
        // The same file spelled two ways must be caught as the same file.
        QTest::newRow("a file given twice") << QStringList{s("%1"), s("%D/sub/../X_B_C_0456_E_1.txt")};
    }
    void outputOverAnInput_isBadUsageWritingNothing()
    {
        QFETCH(QStringList, args);
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkpath(s("sub")));
        const QByteArray conteudo = juntaLinhas({LinhaRemessa().curso(""), LinhaRemessa().cpfValido(2)});
        // Two faulty records, so a run that went ahead would write a report.
        const QString path = escreveArquivo(dir, s("X_B_C_0456_E_1.txt"), conteudo);
        // A report left over from an earlier run, with the same bytes as the submission, so any
        // overwrite shows.
        const QString antigo = escreveArquivo(dir, s("CRITICA_0456_X_B_C_0456_E_1.txt"), conteudo);
#ifndef Q_OS_WIN
        QVERIFY(QFile::link(path, dir.filePath(s("ligacao.pdf"))));
#endif
        // duro.pdf is another name for the submission's own file, not a copy.
        QVERIFY(plataforma::ligacaoDura(path, dir.filePath(s("duro.pdf"))));
        // The folder listing, hidden entries included, is taken before the run so any leftover or
        // new file shows.
        const QStringList antes = QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        for (QString &arg : args)
            arg = arg.replace(s("%1"), path).replace(s("%2"), antigo).replace(s("%D"), dir.path());
        const Execucao e = executa(args);
        QCOMPARE(e.status, 64);
        QVERIFY(e.out.isEmpty());
        // The message must state that nothing was written.
        QVERIFY2(e.err.contains("Nada foi gravado."), e.err.constData());
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), antes);
        for (const QString &arquivo : {path, antigo}) {
            QFile f(arquivo);
            QVERIFY(f.open(QIODevice::ReadOnly));
            QCOMPARE(f.readAll(), conteudo);
        }
    }

    // The report's name comes from the school code read: checked again once known. A report that
    // would land on the submission itself (a hard link of it) is refused, and nothing of the
    // file is written.
    void reportOverTheSubmission_isRefusedWhenItsNameIsKnown()
    {
        QTemporaryDir dir;
        const QByteArray conteudo = juntaLinhas({LinhaRemessa().curso("")});
        const QString path = escreveArquivo(dir, s("Y_B_C_0456_E_1.txt"), conteudo);
        const QString relatorio = dir.filePath(s("CRITICA_0456_Y_B_C_0456_E_1.txt"));
        // The report's name is another name for the submission, which is only known once the
        // school code has been read.
        QVERIFY(plataforma::ligacaoDura(path, relatorio));
        const QString csv = dir.filePath(s("falhas.csv"));
        const Execucao e = executa({s("--json"), s("--csv"), csv, path});
        QCOMPARE(e.status, 64);
        QVERIFY2(e.err.contains("CRITICA_0456_Y_B_C_0456_E_1.txt"), e.err.constData());
        // No report is given, and the CSV requested is not created either.
        QVERIFY(e.json().at(0)[u"relatorio"].isNull());
        QVERIFY(!QFile::exists(csv));
        // The submission keeps its size and bytes, so nothing was written through the hard link.
        QCOMPARE(QFileInfo(path).size(), conteudo.size());
        QFile ligado(relatorio);
        QVERIFY(ligado.open(QIODevice::ReadOnly));
        QCOMPARE(ligado.readAll(), conteudo);
    }

    // A desktop platform in the environment (cron, ssh from a desktop profile) and no display:
    // the batch command still writes its PDFs.
    void desktopPlatformWithoutDisplay_stillWritesThePdf_data()
    {
        QTest::addColumn<QString>("plataforma");
        QTest::newRow("xcb") << s("xcb");
        QTest::newRow("wayland") << s("wayland");
        QTest::newRow("xcb with a theme") << s("xcb:gtk3");
    }
    void desktopPlatformWithoutDisplay_stillWritesThePdf()
    {
        QFETCH(QString, plataforma);
        QTemporaryDir dir;
        const QString path = escreveArquivo(dir, s("Z_B_C_0456_E_1.txt"), juntaLinhas({LinhaRemessa()}));
        const QString pdf = dir.filePath(s("lista.pdf"));
        QProcess cli;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Removes every way to reach a display, so a desktop platform plugin would find none.
        for (const char *nome : {"DISPLAY", "WAYLAND_DISPLAY", "XDG_RUNTIME_DIR"})
            env.remove(QString::fromLatin1(nome));
        // The part before ':' is the platform and the part after it, if any, is the theme.
        env.insert(s("QT_QPA_PLATFORM"), plataforma.section(u':', 0, 0));
        if (plataforma.contains(u':'))
            env.insert(s("QT_QPA_PLATFORMTHEME"), plataforma.section(u':', 1));
        cli.setProcessEnvironment(env);
        cli.start(s(CARTELIX_CLI), {s("--listagem"), pdf, path});
        QVERIFY(cli.waitForFinished(60000));
        QCOMPARE(cli.exitStatus(), QProcess::NormalExit);
        QCOMPARE(cli.exitCode(), 0);
        // A PDF over 1000 bytes was written; standard error is shown if not.
        QVERIFY2(QFileInfo(pdf).size() > 1000, cli.readAllStandardError().constData());
    }

    // Thousands of records: the cell lines go through the temporary file and come back whole.
    void manyRecordsWithCells_comeBackInOrder()
    {
        QList<LinhaRemessa> lines;
        // Records with an odd i have an empty course, so 1500 of the 3000 are faulty.
        for (int i = 0; i < 3000; ++i)
            lines.append(LinhaRemessa().cpfValido(100 + i).curso(i % 2 ? "" : "ENSINO MEDIO"));
        const QString path = write(s("M_B_C_0456_E_1.txt"), lines);
        const Execucao e = executa({s("--json"), s("--celulas"), path});
        QCOMPARE(e.status, 1);
        const QList<QJsonObject> objects = e.json();
        QCOMPARE(objects.size(), 3001);
        QCOMPARE(objects[0][u"linhas_com_erro"].toArray().size(), 1500);
        // The last faulty line is record 3000, from i = 2999, which is odd.
        QCOMPARE(objects[0][u"linhas_com_erro"].toArray().last().toInt(), 3000);
        QCOMPARE(objects[3000][u"linha"].toInt(), 3000);
        // objects[2999] is record 2999 (i = 2998, even), whose course cell keeps its text.
        QCOMPARE(objects[2999][u"celulas"].toArray()[5].toString(), s("ENSINO MEDIO"));
        // Record 3000's empty course cell carries a fault marker ending in "-)".
        QVERIFY(objects[3000][u"celulas"].toArray()[5].toString().endsWith(s("-)")));
    }

    void textOutput_isPortuguese()
    {
        // An invalid sex code makes the one record faulty.
        const QString path = write(s("A_B_C_0456_E_10.txt"), {LinhaRemessa().sexo("X")});
        const Execucao e = executa({path});
        QCOMPARE(e.status, 1);
        const QString text = QString::fromUtf8(e.out);
        QVERIFY(text.contains(s("Total de registros.: 1")));
        QVERIFY(text.contains(s("Estudantes Não OK: 1")));
        // The labels are in Portuguese, and the report path is printed in full.
        QVERIFY(text.contains(s("Relatório de crítica: ") + m_dir.filePath(s("CRITICA_0456_A_B_C_0456_E_10.txt"))));
    }
};

// Runs the tests under a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(TestLote)
#include "TestLote.moc"
