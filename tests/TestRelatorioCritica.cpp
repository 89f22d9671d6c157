/*
 * Tests the critique report that Critica_Remessa writes beside a submission file. Each fixture
 * line is encoded as Windows-1252, cut into a record and put through the duplicate-CPF step, then
 * critiqued under a fixed clock. The test then reads the report back and checks its rulers, row
 * slots, legend and totals byte by byte. Other cases check the report's name, that an older report
 * survives when there is no fault or the run is cancelled, the per-record flag, a folder that
 * cannot be written, the dot filler and the HTML summary.
 */
#include "critique/RelatorioCritica.h"
#include "critique/ResumoCritica.h"
#include "pipeline/CriticaRemessa.h"
#include "submission/LeitorRemessa.h"
#include "submission/Registros.h"
#include "support/Clock.h"
#include "support/Txt.h"
#include "support/Win1252.h"
#include "fixtures/LinhaRemessa.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <QTest>

namespace {

QString s(const char *utf8) { return QString::fromUtf8(utf8); }

QList<QByteArray> linhas(const QByteArray &relatorio) { return relatorio.split('\n'); }

} // namespace

class TestRelatorioCritica : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_remessa;

    // Records cut from the lines, with the duplicate step run in file order.
    static void carrega(TRegistros &registros, const QList<LinhaRemessa> &lines)
    {
        // One reader serves every line because the duplicate check compares each record with the
        // ones before it.
        TLeitorRemessa leitor;
        for (const LinhaRemessa &line : lines) {
            const QByteArray bytes = Win1252::fromUnicode(line.texto());
            TNodeEstudante &r = registros.adicionar();
            // The record is built from the encoded bytes, not from the QString, so accented
            // fixture text arrives as the single bytes a real file would hold.
            TLeitorRemessa::Monta_Registro(std::string_view(bytes.constData(), std::size_t(bytes.size())), r);
            leitor.verificaCpfDuplicado(r);
        }
    }

    // Runs the whole critique and returns the report file's bytes, or an empty array when that
    // file cannot be opened. The valid count defaults to the number of lines, and the totals print
    // these counters as given.
    QByteArray critica(const QList<LinhaRemessa> &lines, TResultadoCritica *resultado = nullptr,
                       const QString &codEsc = QStringLiteral("0456"), qint64 validos = -1)
    {
        TRegistros registros;
        carrega(registros, lines);
        const TResultadoCritica r =
            Critica_Remessa(registros, m_remessa, codEsc, lines.size(), validos < 0 ? lines.size() : validos).valor();
        if (resultado)
            *resultado = r;
        QFile file(r.Str_Nome_Crit);
        // Reads whatever file carries the report's name, so an older report is returned when the
        // run wrote none.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

private slots:
    void initTestCase()
    {
        // A fixed clock keeps any date the critique reads the same on every run.
        Clock::setNowForTests(QDateTime(QDate(2026, 12, 12), QTime(10, 0)));
        Txt.SetRegionalDateSeparator(u'/');
        // Only a path: the critique reads no such file, and the report's name is built from its
        // base name.
        m_remessa = m_dir.filePath(QStringLiteral("QLDO_REMESSA_2026_0456_X_3.txt"));
    }
    void init()
    {
        // Empties the folder before each test, so file counts and older-report checks start from
        // nothing.
        for (const QString &f : QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden))
            QFile::remove(m_dir.filePath(f));
    }

    void reportName_staysBesideTheFile_data()
    {
        QTest::addColumn<QString>("codigo");
        QTest::addColumn<QString>("nome");
        QTest::newRow("plain") << s("0456") << s("CRITICA_0456_R.txt");
        QTest::newRow("empty") << QString() << s("CRITICA__R.txt");
        // A slash or backslash in the code becomes an underscore, so "../X" cannot lead the report
        // out of the folder.
        QTest::newRow("slash") << s("../X") << s("CRITICA_.._X_R.txt");
        QTest::newRow("backslash") << s("A\\B") << s("CRITICA_A_B_R.txt");
    }
    void reportName_staysBesideTheFile()
    {
        QFETCH(QString, codigo);
        QFETCH(QString, nome);
        QCOMPARE(NomeRelatorioCritica(s("/pasta/R.txt"), codigo), s("/pasta/") + nome);
    }

    void oneEmptyCourse_givesFortyOneLines()
    {
        TResultadoCritica resultado;
        // The default line passes the critique. The second gets its own CPF so the duplicate step
        // leaves it alone, and its empty course makes it the only row listed.
        const QByteArray bytes = critica({LinhaRemessa(), LinhaRemessa().cpfValido(111444777).curso("")}, &resultado);
        QVERIFY(resultado.escrito);
        QCOMPARE(resultado.Str_Nome_Crit, m_dir.filePath(QStringLiteral("CRITICA_0456_QLDO_REMESSA_2026_0456_X_3.txt")));
        QVERIFY(bytes.endsWith("\r\n\r\n"));
        // Every line ends in CRLF: the last line is empty, so the report ends in two.
        QCOMPARE(bytes.count("\r\n"), 42); // 41 lines and the final empty one
        QCOMPARE(bytes.count('\n'), bytes.count("\r\n"));
        const QList<QByteArray> l = linhas(bytes);
        const QByteArray regua(484, '-');
        // The 484-dash ruler frames the title, the table, the legend, the totals and the notes.
        for (int i : {0, 5, 7, 9, 11, 30, 34, 36, 40})
            QCOMPARE(l[i], regua + '\r');
        QCOMPARE(l[1], QByteArray("RELATORIO DE CRITICA\r"));
        // Drops the trailing carriage return left by splitting on '\n'.
        const QByteArray row = l[8].chopped(1);
        QCOMPARE(row.size(), 407);
        QCOMPARE(row.mid(0, 12), QByteArray("0456        "));
        // The CPF slot shows 111444777 with the two check digits the fixture appends.
        QCOMPARE(row.mid(13, 21), QByteArray("11144477735").leftJustified(21));
        // Course is the sixth slot: 12+21+55+55+10 plus five separators.
        QCOMPARE(row.mid(158, 30), QByteArray("(-04-)").leftJustified(30));
        QCOMPARE(l[10], QByteArray("LEGENDA EXPLICATIVA\r"));
        QCOMPARE(l[12], QByteArray("0  - ESCOLA DEVE SER INFORMADA E DEVER SER UM NUMERO INTEIRO").leftJustified(84) + '\r');
        QCOMPARE(l[26], Win1252::fromUnicode(s("14 - CPF É REQUERIDO")).leftJustified(84) + '\r');
        // Two lines and two valid, although one row is faulty: the totals repeat the counters
        // passed in.
        QCOMPARE(l[31], QByteArray("TOTAL DE REGISTROS..: 2\r"));
        QCOMPARE(l[32], QByteArray("   REGISTROS OK.....: 2\r"));
        QCOMPARE(l[33], Win1252::fromUnicode(s("   REGISTROS NÃO OK.: 0\r")));
        QCOMPARE(l[35], QByteArray("OBS:").leftJustified(84) + '\r');
        QCOMPARE(l[39], QByteArray(" C - AS LINHAS DEVEM CONTER 375 COLUNAS").leftJustified(84) + '\r');
    }

    void heading_isTheRowFormatOfTheTitles()
    {
        // The heading at row 6 is padded slot by slot like a data row, so it is 407 wide too.
        const QList<QByteArray> l = linhas(critica({LinhaRemessa().curso("")}));
        const QByteArray heading = l[6].chopped(1);
        QCOMPARE(heading.size(), 407);
        QVERIFY(heading.startsWith("Cod_Esc      CPF" + QByteArray(19, ' ') + "Nome"));
        QVERIFY(heading.endsWith("Fone       Cols      "));
        QVERIFY(heading.contains("      Sexo Curso"));
        QVERIFY(heading.contains(Win1252::fromUnicode(s("Endereço"))));
        QVERIFY(heading.contains("       Nascimento Endere"));
    }

    void longSingleWordName_pushesLaterSlots()
    {
        const QList<QByteArray> l = linhas(critica({LinhaRemessa().nome("FULANO")}));
        const QByteArray row = l[8].chopped(1);
        // The name fills its 55 slot with 6 letters and 44 spaces, and the fault marker then adds
        // 6 more, making 56.
        const QByteArray name = QByteArray("FULANO") + QByteArray(44, ' ') + "(-01-)";
        QCOMPARE(row.mid(35, name.size()), name);
        QCOMPARE(row.size(), 407 + 1); // 56 characters in a 55-wide slot
        // The next slot starts at 35 + 56 + 1, after the overflowing name and one separator, so
        // later slots move one column right.
        QCOMPARE(row.mid(35 + 56 + 1, 14), QByteArray("MARIA DA SILVA"));
    }

    void emptyUnjudgedCells_showDots()
    {
        // Class, postal code and telephone are left empty but raise no fault. The course is
        // emptied only so that the row is listed.
        const QList<QByteArray> l = linhas(critica({LinhaRemessa().turma("").cep("").fone("").curso("")}));
        const QByteArray row = l[8].chopped(1);
        QCOMPARE(row.size(), 407);
        // Class, postal code and telephone: slots 10, 16 and 17.
        QCOMPARE(row.mid(222, 6), QByteArray("..... "));
        QCOMPARE(row.mid(377, 9), QByteArray("........ "));
        QCOMPARE(row.mid(386, 11), QByteArray(".......... "));
    }

    void validLineOf376Columns_isListed()
    {
        const QList<QByteArray> l = linhas(critica({LinhaRemessa().colunas(376)}));
        // The column count ends the row with fault 17, followed by the slot's trailing separator.
        QCOMPARE(l[8].chopped(1).right(10), QByteArray("376(-17-) "));
    }

    void totals_useTheLoadCounters()
    {
        QList<LinhaRemessa> lines;
        for (int i = 0; i < 10; ++i)
            lines.append(LinhaRemessa().cpfValido(100000000 + i).curso(i < 3 ? "" : "CURSO"));
        // Three rows are faulty, so the totals block sits two rows lower than with one row: 31 + 2
        // = 33. The valid figure is the 7 passed in.
        const QList<QByteArray> l = linhas(critica(lines, nullptr, QStringLiteral("0456"), 7));
        QCOMPARE(l[33], QByteArray("TOTAL DE REGISTROS..: 10\r"));
        QCOMPARE(l[34], QByteArray("   REGISTROS OK.....: 7\r"));
        QCOMPARE(l[35], Win1252::fromUnicode(s("   REGISTROS NÃO OK.: 3\r")));
    }

    void blankSchoolCode_namesTheReportWithTwoUnderscores()
    {
        TResultadoCritica resultado;
        // An empty school code leaves nothing between the two underscores of the name.
        critica({LinhaRemessa().escola("")}, &resultado, QString());
        QVERIFY(resultado.escrito);
        QCOMPARE(QFileInfo(resultado.Str_Nome_Crit).fileName(), QStringLiteral("CRITICA__QLDO_REMESSA_2026_0456_X_3.txt"));
    }

    void noFault_writesNothingAndKeepsOlderReport()
    {
        const QString older = m_dir.filePath(QStringLiteral("CRITICA_0456_QLDO_REMESSA_2026_0456_X_3.txt"));
        QFile file(older);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("older report");
        file.close();
        TResultadoCritica resultado;
        // Both lines pass, so the helper reads back the older file unchanged.
        QCOMPARE(critica({LinhaRemessa(), LinhaRemessa().cpfValido(111444777)}, &resultado), QByteArray("older report"));
        QVERIFY(!resultado.escrito);
        // No new file and no leftover temporary are in the folder.
        QCOMPARE(QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
    }

    // Stopped at the first record or after the last, with the temporary report already open.
    void cancelledRun_keepsOlderReportAndLeavesNoTemporary_data()
    {
        QTest::addColumn<int>("paraEm");
        QTest::newRow("first record") << 1;
        QTest::newRow("after the last") << 3;
    }

    void cancelledRun_keepsOlderReportAndLeavesNoTemporary()
    {
        QFETCH(int, paraEm);
        const QString older = m_dir.filePath(QStringLiteral("CRITICA_0456_QLDO_REMESSA_2026_0456_X_3.txt"));
        QFile file(older);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("older report");
        file.close();
        TRegistros registros;
        carrega(registros, {LinhaRemessa().curso(""), LinhaRemessa().sexo("X").cpfValido(2),
                            LinhaRemessa().nome("").cpfValido(3)});
        int arquivosAoParar = 0;
        const Resultado<TResultadoCritica> resultado =
            Critica_Remessa(registros, m_remessa, QStringLiteral("0456"), 3, 0, [&](std::int64_t feitos, std::int64_t) {
                if (feitos < paraEm)
                    return true;
                arquivosAoParar = int(QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden).size());
                return false;
            });
        QVERIFY(!resultado);
        QCOMPARE(resultado.falha().codigo, Falha::Codigo::Cancelada);
        // The temporary report already exists beside the older one when the run is stopped.
        QCOMPARE(arquivosAoParar, 2); // the older report and the temporary one
        // After the cancel only the older report is left, and its contents are unchanged.
        QCOMPARE(QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QFileInfo(older).fileName()});
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("older report"));
    }

    void faultyRecords_getTheirFlag()
    {
        TRegistros registros;
        carrega(registros, {LinhaRemessa(), LinhaRemessa().cpfValido(111444777).sexo("X")});
        // Only the record with sex "X" is faulty and gets its flag. The valid default line keeps
        // the flag false.
        QVERIFY(Critica_Remessa(registros, m_remessa, QStringLiteral("0456"), 2, 2));
        QVERIFY(!registros[0].boo_criticado);
        QVERIFY(registros[1].boo_criticado);
    }

    void unwritableFolder_failsAndKeepsNothing()
    {
        TRelatorioCritica relatorio(m_dir.filePath(QStringLiteral("nao-existe")));
        TRegistros registros;
        carrega(registros, {LinhaRemessa().curso("")});
        // Adding a row succeeds even though the folder does not exist: the failure only shows up
        // in concluir.
        QVERIFY(relatorio.adicionar(registros[0]));
        const Resultado<bool> escrito = relatorio.concluir(m_dir.filePath(QStringLiteral("nao-existe/CRITICA.txt")), 1, 1);
        QVERIFY(!escrito);
        QVERIFY(relatorio.falhou());
        // The error number from the system is kept in the failure, and the message names the
        // folder.
        QCOMPARE(escrito.falha().erroSistema, ENOENT);
        QVERIFY(escrito.falha().mensagem.startsWith(
            QStringLiteral("Não foi possível gravar o relatório de crítica na pasta %1: ").arg(m_dir.filePath(QStringLiteral("nao-existe")))));
    }

    void verificaPonto()
    {
        // Empty text, or a blank date mask as in the second case, becomes dots of the given width.
        // Any other text is returned as it is, and the string_view overload works the same way.
        QCOMPARE(Verifica_Ponto(QString(), 5), s("....."));
        QCOMPARE(Verifica_Ponto(s("  /  /    "), 3), s("..."));
        QCOMPARE(Verifica_Ponto(s("A"), 5), s("A"));
        QCOMPARE(Verifica_Ponto(std::string_view("   "), 8), std::string_view("........"));
    }

    void summary_data()
    {
        QTest::addColumn<qint64>("total");
        QTest::addColumn<qint64>("validos");
        QTest::addColumn<QString>("numeros");
        QTest::newRow("1234/1200") << qint64(1234) << qint64(1200) << s("1.234|1.200|   34");
        QTest::newRow("9/9") << qint64(9) << qint64(9) << s("9|9|0");
        QTest::newRow("none valid") << qint64(5) << qint64(0) << s("5|0|5");
    }
    void summary()
    {
        QFETCH(qint64, total);
        QFETCH(qint64, validos);
        QFETCH(QString, numeros);
        // A Brazilian locale gives the '.' thousands separator. In the first row the not-OK count
        // 1234 - 1200 = 34 is padded on the left to the five characters of the other two numbers.
        QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
        const QStringList n = numeros.split(u'|');
        QCOMPARE(resumoCritica(total, validos),
                 s("<pre><b>RESUMO DA CRÍTICA:</b><br><b>\u2022</b> Total de registros.: ") + n[0] +
                     s("<br>  <b>\u00BB</b> Estudantes OK....: ") + n[1] +
                     s("<br>  <b>\u00BB</b> Estudantes Não OK: ") + n[2] + s("</pre>"));
        // Puts the default locale back for the tests that follow.
        QLocale::setDefault(QLocale::system());
    }
};

QTEST_GUILESS_MAIN(TestRelatorioCritica)
#include "TestRelatorioCritica.moc"
