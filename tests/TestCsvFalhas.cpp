#include "fixtures/Csv.h"
#include "fixtures/LinhaRemessa.h"

#include "pipeline/CsvFalhas.h"
#include "submission/LeitorRemessa.h"
#include "support/Clock.h"
#include "support/Txt.h"
#include "support/Win1252.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

QString s(const char *utf8) { return QString::fromUtf8(utf8); }

// Records cut from the lines, with the duplicate step run in file order.
void carrega(TRegistros &registros, const QList<LinhaRemessa> &lines)
{
    TLeitorRemessa leitor;
    for (const LinhaRemessa &line : lines) {
        const QByteArray bytes = Win1252::fromUnicode(line.texto());
        const std::string_view linha(bytes.constData(), std::size_t(bytes.size()));
        TNodeEstudante &r = registros.adicionar();
        TLeitorRemessa::Monta_Registro(linha, std::int64_t(line.texto().size()), r);
        leitor.verificaCpfDuplicado(r);
    }
}

QByteArray ler(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TestCsvFalhas : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

private slots:
    void initTestCase()
    {
        Clock::setNowForTests(QDateTime(QDate(2026, 12, 12), QTime(10, 0)));
        Txt.SetRegionalDateSeparator(u'/');
    }

    // Every faulty cell, read back with a CSV parser: the separator, quotes and accents inside
    // values, accented titles and legend texts, a line-length fault, a valid line with no row.
    void smallFaultyFile_readsBackAsTheFaultyCells()
    {
        TRegistros registros;
        carrega(registros, {
                               LinhaRemessa(),
                               LinhaRemessa().cpfValido(2).nome("MUÑOZ; ZE SILVA").mae("ANA;").serie("0").cpf(""),
                               LinhaRemessa().cpfValido(3).escola("").colunas(376),
                           });
        // The load folds quotes away; the writer still quotes whatever a record holds.
        registros[2].str_nome.assign("JOAO \"ZE\" SILVA");
        const QString path = m_dir.filePath(s("falhas.csv"));
        QVERIFY(GravaCsvFalhas(registros, path));
        const QByteArray bytes = ler(path);
        QVERIFY(bytes.startsWith("\xEF\xBB\xBF" "linha;escola;nome;campo;colunas;codigo;descricao;valor\r\n"));
        QVERIFY(bytes.endsWith("\r\n"));
        QCOMPARE(bytes.count('\n'), bytes.count("\r\n"));
        QVERIFY(bytes.contains(";\"JOAO \"\"ZE\"\" SILVA\";")); // quoted, inner quotes doubled

        const QList<QStringList> rows = Csv::parse(QString::fromUtf8(bytes.mid(3)), u';');
        const QList<QStringList> expected = {
            {s("linha"), s("escola"), s("nome"), s("campo"), s("colunas"), s("codigo"), s("descricao"), s("valor")},
            {s("2"), s("0456"), s("MUÑOZ; ZE SILVA"), s("Mãe"), s("55–104"), s("2"),
             s("NOME DA MAE DO ALUNO DEVER SER INFORMADO"), s("ANA;")},
            {s("2"), s("0456"), s("MUÑOZ; ZE SILVA"), s("Série"), s("182"), s("6"),
             s("SERIE/PERIODO DEVER SER INFORMADO E DEVE TER OS VALORES ATRIBUIDOS DE 1 A 9"), s("0")},
            {s("2"), s("0456"), s("MUÑOZ; ZE SILVA"), s("CPF"), s("365–375"), s("14"), s("CPF É REQUERIDO"),
             QString()},
            {s("3"), QString(), s("JOAO \"ZE\" SILVA"), s("Escola"), s("1–4"), s("0"),
             s("ESCOLA DEVE SER INFORMADA E DEVER SER UM NUMERO INTEIRO"), QString()},
            {s("3"), QString(), s("JOAO \"ZE\" SILVA"), s("Cols"), QString(), s("17"),
             s("QUANTIDADE DE COLUNAS DIFERENTE DO LAYOUT"), s("376")},
        };
        QCOMPARE(rows, expected);
        QVERIFY(QDir(m_dir.path()).entryList({s(".falhas_*")}, QDir::Files | QDir::Hidden).isEmpty());
    }

    // The streaming writer gives the same bytes fed one record at a time, whatever reaches its
    // sink first; with no faulty record only the header is written.
    void writerFedRecordByRecord_matchesTheWholeFile()
    {
        TRegistros registros;
        carrega(registros, {LinhaRemessa().sexo("X"), LinhaRemessa().cpfValido(2), LinhaRemessa().cpfValido(3).turno("")});
        const QString path = m_dir.filePath(s("inteiro.csv"));
        QVERIFY(GravaCsvFalhas(registros, path));

        std::string recebido;
        TEscritorCsvFalhas escritor([&recebido](std::string_view b) { recebido.append(b); return Feito(); });
        QCOMPARE(escritor.adicionar(1, registros[0]), 1);
        QCOMPARE(escritor.adicionar(2, registros[1]), 0);
        QCOMPARE(escritor.adicionar(3, registros[2]), 1);
        QVERIFY(escritor.concluir());
        QCOMPARE(QByteArray::fromStdString(recebido), ler(path));

        std::string vazio;
        TEscritorCsvFalhas semFalhas([&vazio](std::string_view b) { vazio.append(b); return Feito(); });
        semFalhas.adicionar(1, registros[1]);
        QVERIFY(semFalhas.concluir());
        QCOMPARE(vazio, std::string("\xEF\xBB\xBF" "linha;escola;nome;campo;colunas;codigo;descricao;valor\r\n"));

        const Falha discoCheio{Falha::Codigo::Sistema, s("disco cheio"), {}, 28};
        TEscritorCsvFalhas cheio([&discoCheio](std::string_view) { return Feito(discoCheio); });
        cheio.adicionar(1, registros[0]);
        const Feito concluido = cheio.concluir();
        QVERIFY(!concluido);
        QCOMPARE(concluido.falha(), discoCheio); // the sink's own reason
    }

    // A text cell a spreadsheet would run as a formula is written quoted after an apostrophe;
    // an ordinary cell, the line and the code are written as they are.
    void formulaCells_areWrittenAsText_data()
    {
        QTest::addColumn<QByteArray>("nome");
        QTest::addColumn<QByteArray>("campo"); // the name's field, as written
        QTest::addColumn<QString>("lido");     // the field read back by a CSV parser
        QTest::newRow("equals") << QByteArray("=HYPERLINK(\"http://x\";\"ver\")")
                                << QByteArray("\"'=HYPERLINK(\"\"http://x\"\";\"\"ver\"\")\"")
                                << s("'=HYPERLINK(\"http://x\";\"ver\")");
        QTest::newRow("plus") << QByteArray("+1+1") << QByteArray("\"'+1+1\"") << s("'+1+1");
        QTest::newRow("minus") << QByteArray("-2+3") << QByteArray("\"'-2+3\"") << s("'-2+3");
        QTest::newRow("at") << QByteArray("@SOMA(A1)") << QByteArray("\"'@SOMA(A1)\"") << s("'@SOMA(A1)");
        QTest::newRow("behind a tab and spaces") << QByteArray("\t  =1") << QByteArray("\"'=1\"") << s("'=1");
        QTest::newRow("inside only") << QByteArray("ANA=1+1") << QByteArray("ANA=1+1") << s("ANA=1+1");
    }
    void formulaCells_areWrittenAsText()
    {
        QFETCH(QByteArray, nome);
        QFETCH(QByteArray, campo);
        QFETCH(QString, lido);
        TRegistros registros;
        carrega(registros, {LinhaRemessa().nascimento("+1+1+1+1").curso("")});
        registros[0].str_nome.assign(std::string_view(nome.constData(), std::size_t(nome.size())));
        std::string bytes;
        TEscritorCsvFalhas escritor([&bytes](std::string_view b) {
            bytes.append(b);
            return Feito();
        });
        QVERIFY(escritor.adicionar(7, registros[0]) >= 2);
        QVERIFY(escritor.concluir());
        const QByteArray csv = QByteArray::fromStdString(bytes);
        QVERIFY2(csv.contains("\r\n7;0456;" + campo + ';'), csv.constData());
        QVERIFY2(csv.contains(";\"'+1+1+1+1\"\r\n"), csv.constData()); // the date as read
        const QList<QStringList> rows = Csv::parse(QString::fromUtf8(csv.mid(3)), u';');
        QCOMPARE(rows.at(1).at(2), lido);
    }

    // A file that cannot be put in place leaves the older one and no temporary file behind.
    void failedWrite_keepsTheOlderFile()
    {
        TRegistros registros;
        carrega(registros, {LinhaRemessa().curso("")});
        const QString semPasta = m_dir.filePath(s("nao-existe/falhas.csv"));
        const Feito gravado = GravaCsvFalhas(registros, semPasta);
        QVERIFY(!gravado);
        QVERIFY(gravado.falha().mensagem.startsWith(s("Não foi possível gravar o arquivo de falhas %1: ").arg(semPasta)));
        QCOMPARE(gravado.falha().erroSistema, ENOENT);
        QVERIFY(!QFile::exists(semPasta));

        const QString pasta = m_dir.filePath(s("falhas-pasta.csv")); // a folder where the file should go
        QVERIFY(QDir(m_dir.path()).mkpath(pasta));
        QVERIFY(!GravaCsvFalhas(registros, pasta));
        QVERIFY(QFileInfo(pasta).isDir());
        QVERIFY(QDir(m_dir.path()).entryList({s(".falhas_*")}, QDir::Files | QDir::Hidden).isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestCsvFalhas)
#include "TestCsvFalhas.moc"
