/*
 * Tests the PDF listing and cover sheet made by the command-line batch. Most cases run
 * Lote::executa in this process, with temporary files standing in for its output and error
 * streams. One case starts the installed command as a child process. Page text, metadata and fonts
 * are read back with poppler's pdftotext, pdfinfo and pdffonts. Other cases call the loaded
 * PdfModule directly to check that its failures come back as messages, and test usage errors and
 * the date written out in words.
 */
#include "fixtures/LinhaRemessa.h"

#include "CartelixVersion.h"
#include "Lote.h"
#include "PdfModule.h"
#include "PdfModuleLoader.h"
#include "reports/VariaveisRelatorio.h"
#include "submission/AlunosImpressos.h"

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>

namespace {

QString s(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

struct Execucao
{
    int status = -1;
    QString err;
};

Execucao executa(const QStringList &args)
{
    // Temporary streams stand in for stdout and stderr so the batch's error text can be read back.
    std::FILE *out = std::tmpfile();
    std::FILE *err = std::tmpfile();
    Execucao e;
    e.status = Lote::executa(args, out, err);
    // Returns to the start of the error stream before reading what the batch wrote.
    std::rewind(err);
    QByteArray bytes(4096, '\0');
    // Keeps at most 4096 bytes of error text, trimmed to what was actually read.
    bytes.resize(qsizetype(std::fread(bytes.data(), 1, std::size_t(bytes.size()), err)));
    e.err = QString::fromUtf8(bytes);
    std::fclose(out);
    std::fclose(err);
    return e;
}

// Output of one of poppler's tools.
QString poppler(const QString &tool, const QStringList &args)
{
    QProcess p;
    p.start(tool, args);
    // A tool that runs longer than 30 seconds or exits non-zero aborts the whole test run.
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        qFatal("poppler tool failed");
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The text of each page, blanks collapsed.
QStringList paginas(const QString &pdf)
{
    // Writes the text to stdout ("-") with its layout kept, and splits it on the form feed that
    // ends each page. The empty piece after the last form feed is dropped.
    QStringList pages = poppler(s("pdftotext"), {s("-layout"), pdf, s("-")}).split(u'\f');
    if (!pages.isEmpty() && pages.back().trimmed().isEmpty())
        pages.removeLast();
    for (QString &p : pages)
        p = p.simplified();
    return pages;
}

LinhaRemessa aluno(const char *escola, const char *nome, int cpf)
{
    return LinhaRemessa().escola(escola).nome(nome).cpfValido(cpf);
}

} // namespace

class TestRelatoriosPdf : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    QString remessa(const QString &nome, const QList<LinhaRemessa> &linhas)
    {
        return escreveArquivo(m_dir, nome, juntaLinhas(linhas));
    }

    // Two schools given out of order, and a name too long for its cell.
    QString duasEscolas()
    {
        // File order mixes the schools and names, so grouping and sorting can be seen in the
        // output.
        return remessa(s("inst_0123_rem_02.txt"),
                       {aluno("0457", "ZELIA SOUZA", 1001), aluno("0456", "BRUNO LIMA", 1002),
                        aluno("0456", "ANA MARIA DOS SANTOS PEREIRA ALBUQUERQUE CAVALCANTI", 1003),
                        aluno("0457", "CARLOS ALVES", 1004)});
    }

private slots:
    // poppler's tools are Linux programs: under Wine the PDFs' text is compared with the Linux
    // build's by scripts/windows-tests.sh instead.
    void init()
    {
        static const QStringList leemOTexto{s("program_loadsItsModuleForTheExport"),
                                            s("listing_groupsRowsBySchoolThenName"),
                                            s("listing_longGroupContinuesWithoutHeader"),
                                            s("listing_longExportJoinedInOrder"),
                                            s("listing_metadataAndEmbeddedFonts"),
                                            s("coverSheet_onePageWithFileCountAndDate"),
                                            s("bothOutputs_coverSheetReadsTheListingsLastRow")};
        // Only the tests that read PDF text are skipped when pdftotext is missing. The others
        // still run.
        if (QStandardPaths::findExecutable(s("pdftotext")).isEmpty() &&
            leemOTexto.contains(QString::fromLatin1(QTest::currentTestFunction())))
            QSKIP("no pdftotext here");
    }

    // In this process, the module the build made; the command finds its own beside it.
    void initTestCase() { PdfModuleLoader::useFileForTests(s(CARTELIX_PDF_MODULE)); }

    // The command as installed: no GUI library of its own, the module loaded for the export.
    void program_loadsItsModuleForTheExport()
    {
        const QString lista = m_dir.filePath(s("programa-lista.pdf"));
        const QString rosto = m_dir.filePath(s("programa-rosto.pdf"));
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(s("QT_QPA_PLATFORM")); // it picks the offscreen platform itself
        p.setProcessEnvironment(env);
        // Both outputs from one file of two schools: the listing has one page per school.
        p.start(s(CARTELIX_CLI), {s("--listagem"), lista, s("--folha-rosto"), rosto, duasEscolas()});
        QVERIFY(p.waitForFinished(60000));
        QCOMPARE(p.exitCode(), int(Lote::SemFalhas));
        QCOMPARE(paginas(lista).size(), 2);
        QVERIFY(paginas(rosto).value(0).contains(s("FOLHA DE ROSTO DA LISTAGEM")));
    }

    void listing_groupsRowsBySchoolThenName()
    {
        const QString pdf = m_dir.filePath(s("lista.pdf"));
        const Execucao e = executa({s("--listagem"), pdf, duasEscolas()});
        QCOMPARE(e.status, int(Lote::SemFalhas));
        const QStringList p = paginas(pdf);
        QCOMPARE(p.size(), 2);
        QVERIFY(p[0].contains(s("RELAÇÃO SIMPLIFICADA DE ESTUDANTES")));
        QVERIFY(p[0].contains(s("INSTITUIÇÃO: 0456")));
        QVERIFY(!p[0].contains(s("0457")));
        // Rows are numbered after sorting by name: ANA comes before BRUNO although BRUNO is first
        // in the file.
        QVERIFY(p[0].indexOf(s("1 ANA MARIA")) < p[0].indexOf(s("2 BRUNO")));
        // Two rows on this page out of four in the file.
        QVERIFY(p[0].contains(s("NA PÁGINA / TOTAL: 2 / 4")));
        QVERIFY(p[0].contains(s("PÁGINA: 1 de 2")));
        QVERIFY(p[1].contains(s("INSTITUIÇÃO: 0457")));
        QVERIFY(p[1].indexOf(s("1 CARLOS")) < p[1].indexOf(s("2 ZELIA")));
        QVERIFY(p[1].contains(s("PÁGINA: 2 de 2")));
        QVERIFY(p[1].contains(s("VERSÃO " CARTELIX_VERSION_TEXT)));
        QVERIFY(p[1].contains(s("15/03/2008"))); // the birth date through its mask
        // The long name is cut at the cell's edge, before the CPF column.
        QVERIFY(!p[0].contains(s("PEREIRA ALBUQUERQUE CAVALCANTI")));
    }

    // 47 rows fit on the first page, 49 on the next; the group is not announced again.
    void listing_longGroupContinuesWithoutHeader()
    {
        QList<LinhaRemessa> linhas;
        for (int i = 0; i < 60; ++i)
            linhas.append(
                aluno("0456", QStringLiteral("ALUNO %1").arg(i, 3, 10, QChar(u'0')).toUtf8().constData(), 2000 + i));
        const QString pdf = m_dir.filePath(s("longa.pdf"));
        // Sixty rows of one school: 47 on the first page and 13 on the second.
        QCOMPARE(executa({s("--listagem"), pdf, remessa(s("longa.txt"), linhas)}).status, int(Lote::SemFalhas));
        const QStringList p = paginas(pdf);
        QCOMPARE(p.size(), 2);
        QVERIFY(p[0].contains(s("NA PÁGINA / TOTAL: 47 / 60")));
        QVERIFY(p[1].contains(s("NA PÁGINA / TOTAL: 13 / 60")));
        QVERIFY(!p[1].contains(s("INSTITUIÇÃO")));
        QVERIFY(!p[1].contains(s("NOME DO ESTUDANTE")));
        // Row numbers carry on across the page break: row 48 is ALUNO 047, since names start at
        // 000.
        QVERIFY(p[1].contains(s("48 ALUNO 047")));
    }

    // Long listings are drawn in parts on several cores and joined: every page in order.
    void listing_longExportJoinedInOrder()
    {
        QByteArray bytes;
        // Built straight from each line's UTF-8 text joined by CRLF. With 47 rows on the first
        // page and 49 on each later page, 6400 rows need 131 pages, since 47 + 130 × 49 = 6417.
        for (int i = 0; i < 6400; ++i)
            bytes +=
                aluno("0456", QStringLiteral("ALUNO %1").arg(i, 4, 10, QChar(u'0')).toUtf8().constData(), 10000 + i)
                    .utf8() +
                "\r\n";
        const QString pdf = m_dir.filePath(s("muitas.pdf"));
        QCOMPARE(executa({s("--listagem"), pdf, escreveArquivo(m_dir, s("muitas.txt"), bytes)}).status,
                 int(Lote::SemFalhas));
        QVERIFY(poppler(s("pdfinfo"), {pdf}).contains(QRegularExpression(s("Pages:\\s+131\n"))));
        // Checks the first page, the last page and a pair in the middle, each page's footer
        // matching its place.
        for (int pagina : {1, 66, 67, 131}) {
            const QString texto = poppler(s("pdftotext"), {s("-f"), QString::number(pagina), s("-l"),
                                                           QString::number(pagina), pdf, s("-")})
                                      .simplified();
            QVERIFY2(texto.contains(QStringLiteral("PÁGINA: %1 de 131").arg(pagina)), qPrintable(texto.right(200)));
        }
    }

    void listing_metadataAndEmbeddedFonts()
    {
        const QString pdf = m_dir.filePath(s("meta.pdf"));
        QCOMPARE(executa({s("--listagem"), pdf, duasEscolas()}).status, int(Lote::SemFalhas));
        const QString info = poppler(s("pdfinfo"), {pdf});
        QVERIFY(info.contains(QRegularExpression(s("Title:\\s+QLDO - Quildovar - Listagem\n"))));
        QVERIFY(info.contains(QRegularExpression(s("Author:\\s+Vestranas\n"))));
        QVERIFY(info.contains(QRegularExpression(s("Subject:\\s+QLDO - Quildovar\n"))));
        // An A4 page is 595 points wide and 841 or 842 points high.
        QVERIFY(info.contains(QRegularExpression(s("Page size:\\s+595.* x 84[12].* pts \\(A4\\)"))));
        // Skips the two header lines of pdffonts' table.
        const QStringList fontes = poppler(s("pdffonts"), {pdf}).split(u'\n', Qt::SkipEmptyParts).mid(2);
        QVERIFY(!fontes.isEmpty());
        for (const QString &linha : fontes) {
            // The first "yes" is the embedded column. The line ends with the font's object number.
            QVERIFY2(linha.contains(QRegularExpression(s("\\s+yes\\s+(yes|no)\\s+(yes|no)\\s+\\d+"))),
                     qPrintable(linha));
            QVERIFY(linha.startsWith(s("LiberationSansNarrow")));
        }
    }

    // The file name holds HTML characters and a quote: all printed literally.
    void coverSheet_onePageWithFileCountAndDate()
    {
        const QString arquivo = remessa(s("inst_0123_rem_02'a&b<1>.txt"),
                                        {aluno("0457", "ZELIA SOUZA", 1001), aluno("0456", "BRUNO LIMA", 1002)});
        const QString pdf = m_dir.filePath(s("rosto.pdf"));
        QCOMPARE(executa({s("--folha-rosto"), pdf, arquivo}).status, int(Lote::SemFalhas));
        const QStringList p = paginas(pdf);
        QCOMPARE(p.size(), 1);
        QVERIFY(p[0].contains(s("FOLHA DE ROSTO DA LISTAGEM")));
        // The file name is printed in capitals, with its quote, ampersand and angle brackets as
        // they are.
        QVERIFY(p[0].contains(s("NOSSA REMESSA (INST_0123_REM_02'A&B<1>.TXT) DE ESTUDANTES")));
        QVERIFY(p[0].contains(s("CONTENDO 2 ESTUDANTES.")));
        // After a load the current row is the last valid line added.
        QVERIFY(p[0].contains(s("(CODIGO–0456).")));
        QVERIFY(p[0].contains(DataExtenso(arquivo).valor() + u'.'));
        // The listing id is ten groups of four hex digits joined by hyphens.
        QVERIFY(p[0].contains(QRegularExpression(s("\\(Id listagem: [0-9A-F]{4}(-[0-9A-F]{4}){9}\\)"))));
        QVERIFY(p[0].contains(s("QLDO - QUILDOVAR (")));
        // The cover sheet has no page footer.
        QVERIFY(!p[0].contains(s("PÁGINA")));
    }

    // In one run the cover sheet follows the listing and reads the row the listing's data band
    // left current (the last in table order), as the preview's table does.
    void bothOutputs_coverSheetReadsTheListingsLastRow()
    {
        const QString arquivo =
            remessa(s("ambos.txt"), {aluno("0457", "ZELIA SOUZA", 1001), aluno("0456", "BRUNO LIMA", 1002)});
        const QString lista = m_dir.filePath(s("ambos-lista.pdf"));
        const QString rosto = m_dir.filePath(s("ambos-rosto.pdf"));
        QCOMPARE(executa({s("--listagem"), lista, s("--folha-rosto"), rosto, arquivo}).status, int(Lote::SemFalhas));
        QCOMPARE(paginas(lista).size(), 2);
        // Sorted by school then name, ZELIA of 0457 is the last row. Without a listing, the cover
        // sheet shows BRUNO's 0456, the last line added.
        QVERIFY(paginas(rosto).value(0).contains(s("(CODIGO–0457).")));
    }

    // The module's failures come back as its message, never as an exception across the boundary:
    // no rows, or a submission file gone before its date is read. Nothing is written.
    void module_failureIsAMessage_data()
    {
        QTest::addColumn<bool>("comAlunos");
        QTest::addColumn<QString>("remessa");
        QTest::addColumn<QString>("mensagem");
        // This path is never created.
        const QString sumiu = m_dir.filePath(s("sumiu.txt"));
        QTest::newRow("sem alunos") << false << duasEscolas() << s("Aluno não encontrado.");
        QTest::newRow("arquivo sumiu") << true << sumiu << s("O arquivo não foi encontrado: ") + sumiu;
    }
    void module_failureIsAMessage()
    {
        QFETCH(bool, comAlunos);
        QFETCH(QString, remessa);
        QFETCH(QString, mensagem);
        const Resultado<const PdfModule *> carregado = PdfModuleLoader::module();
        // The loader's own message is shown only when the module failed to load.
        QVERIFY2(carregado, carregado ? "" : qPrintable(carregado.falha().mensagem));
        const PdfModule *modulo = *carregado;
        TAlunosImpressos alunos;
        if (comAlunos)
            alunos.adiciona(s("0456"), s("ANA"), s("MARIA"), s("01/02/2003"), s("123.456.789-09"));
        const QString pdf = m_dir.filePath(s("falha.pdf"));
        for (const auto tipo : {PdfModule::Tipo::Listagem, PdfModule::Tipo::FolhaRosto}) {
            // Each call gets the type, a signature text, the submission path and the PDF path,
            // together with the printed students.
            const Feito exportado = modulo->exporta({tipo, s("ASSINATURA"), remessa, pdf}, alunos);
            QVERIFY(!exportado);
            QCOMPARE(exportado.falha().mensagem, mensagem);
            QVERIFY(!QFileInfo::exists(pdf));
        }
    }

    void noValidStudent_refused()
    {
        const QString pdf = m_dir.filePath(s("nada.pdf"));
        // The only line has an empty name, so no student is valid. The batch refuses, explains on
        // stderr and writes no PDF.
        const Execucao e = executa({s("--folha-rosto"), pdf, remessa(s("nada.txt"), {LinhaRemessa().nome("")})});
        QCOMPARE(e.status, int(Lote::Recusado));
        QVERIFY(e.err.contains(s("Aluno não encontrado.")));
        QVERIFY(!QFileInfo::exists(pdf));
    }

    // A folder where the file should go is refused before the run: nothing checked, nothing written.
    void unwritablePdf_failsAndLeavesNothing()
    {
        QDir(m_dir.path()).mkdir(s("saida"));
        const QString pdf = m_dir.filePath(s("saida/lista.pdf"));
        // A folder with the PDF's name sits where the file should go.
        QVERIFY(QDir(m_dir.path()).mkdir(s("saida/lista.pdf"))); // a folder where the file should go
        const Execucao e = executa({s("--listagem"), pdf, duasEscolas()});
        QCOMPARE(e.status, int(Lote::UsoIncorreto));
        QVERIFY(e.err.contains(s("que é uma pasta")));
        // No file was written in the output folder.
        QCOMPARE(QDir(m_dir.filePath(s("saida"))).entryList(QDir::Files).size(), 0);
    }

    void exportsWithSeveralFiles_badUsage()
    {
        const QString a = duasEscolas();
        // An export given two submission files is a usage error.
        QCOMPARE(executa({s("--listagem"), m_dir.filePath(s("x.pdf")), a, a}).status, int(Lote::UsoIncorreto));
    }

    void dateInWords_data()
    {
        QTest::addColumn<QDate>("data");
        QTest::addColumn<QString>("texto");
        // The day is padded to two digits. The expected text keeps ç in lower case inside the
        // capitalised month.
        QTest::newRow("março") << QDate(2019, 3, 5) << s("05 DE MARçO DE 2019");
        QTest::newRow("novembro") << QDate(2020, 11, 21) << s("21 DE NOVEMBRO DE 2020");
    }
    void dateInWords()
    {
        QFETCH(QDate, data);
        QFETCH(QString, texto);
        QCOMPARE(DataPorExtenso(data), texto);
    }
};

QTEST_MAIN(TestRelatoriosPdf)
#include "TestRelatoriosPdf.moc"
