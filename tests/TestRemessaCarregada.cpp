/*
 * Tests TRemessaCarregada, which loads a remittance file, keeps its records in file order, and
 * fills a sorted table with the valid ones, its state and its critique report. Fixture lines are
 * built with LinhaRemessa, joined and written to a temporary folder, then loaded. The clock and
 * the date separator are fixed once, before any test runs. The mixed-lines test loads the same
 * file twice. It loads once through the class and once through Carrega_Remessa with a destination
 * that keeps every record whole, then requires both loads to read back the same records.
 */
#include "fixtures/LinhaRemessa.h"
#include "fixtures/Situacao.h"

#include "critique/CellText.h"
#include "critique/ContagemFalhas.h"
#include "pipeline/RemessaCarregada.h"
#include "support/Clock.h"
#include "support/Txt.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

QString s(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

QStringList nomesDaTabela(const TCdsDados &t)
{
    QStringList nomes;
    // Walks the table's rows in its own order, so the list shows the table's sorting and not the
    // file's order.
    for (std::size_t i = 0; i < t.RecordCount(); ++i)
        nomes.append(t.Valor(i, QStringLiteral("str_escola")) + u' ' + t.Valor(i, QStringLiteral("str_nome")));
    return nomes;
}

// Keeps every record whole, as the window did before short lines were kept as their bytes.
class DestinoInteiro final : public TDestinoCarga
{
public:
    // The loader fills the record returned here, which is appended to registros.
    TNodeEstudante &novoRegistro() override { return registros.adicionar(); }
    // Ignores each loaded record's notice, so nothing is turned into bytes and every record stays
    // whole for comparison.
    void registroCarregado(TNodeEstudante &, bool, std::string_view, std::int64_t) override {}
    // An undone load empties the destination, so a failed reference load leaves no partial
    // records.
    void cargaDesfeita() override { registros.clear(); }
    TRegistros registros;
};

// Every cell text and the flags of a record, as the grid, the report and the CSV see them.
QStringList retrato(const TNodeEstudante &r)
{
    // The flags and the column count come first, then one text per column, so two snapshots
    // compare field by field as string lists.
    QStringList partes{QString::number(r.boo_cpf_duplicado), QString::number(r.boo_criticado),
                       QString::number(r.boo_qtd_colunas), r.str_qtd_colunas.toString()};
    // One buffer is reused for every column; each text is converted at once, before the next
    // column overwrites it.
    CellText buffer;
    for (const Coluna coluna : kTodasColunas)
        partes.append(Win1252::toUnicode(textoCelula(r, coluna, buffer)));
    return partes;
}

} // namespace

class TestRemessaCarregada : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    QString write(const QList<LinhaRemessa> &lines, const QString &name = QStringLiteral("A_B_C_0456_E_12.txt"))
    {
        return escreveArquivo(m_dir, name, juntaLinhas(lines));
    }

    static QList<LinhaRemessa> tresEscolas()
    {
        // Four lines from two schools, with the first from school 0200 so file order and sorted
        // order differ. The third line has no cpfValido and is the record expected invalid and
        // criticised. The fourth repeats its school and name with a valid CPF.
        return {LinhaRemessa().escola("0200").nome("ZECA SILVA").cpfValido(11),
                LinhaRemessa().escola("0100").nome("BETO SILVA").cpfValido(12),
                LinhaRemessa().escola("0100").nome("ALICE SILVA").mae("MARIA"),
                LinhaRemessa().escola("0100").nome("ALICE SILVA").cpfValido(14)};
    }

private slots:
    void initTestCase()
    {
        // A fixed clock and date separator keep dates in the state and the report the same on
        // every run.
        Clock::setNowForTests(QDateTime(QDate(2026, 12, 12), QTime(10, 0)));
        Txt.SetRegionalDateSeparator(u'/');
    }

    void load_keepsRowsInFileOrderAndTheTableSorted()
    {
        TRemessaCarregada remessa;
        const Feito r = remessa.carrega(write(tresEscolas()));
        QCOMPARE(situacao(r), kFeito);
        QVERIFY(remessa.carregada());
        QCOMPARE(remessa.quantidade(), std::size_t(4));
        // Records stay in file order: index 0 is the first line, school 0200, even though the
        // table sorts it last.
        QCOMPARE(remessa.registro(0).str_escola.toString(), s("0200"));
        QVERIFY(!remessa.valido(2));
        QVERIFY(remessa.cds_dados().Ordenada());
        // Only the three valid lines reach the table, sorted by school and then name: 0100 before
        // 0200, and ALICE before BETO.
        QCOMPARE(nomesDaTabela(remessa.cds_dados()),
                 (QStringList{s("0100 ALICE SILVA"), s("0100 BETO SILVA"), s("0200 ZECA SILVA")}));
        QCOMPARE(remessa.cds_dados().Valor(0, QStringLiteral("num_remessa")), s("12"));
        QCOMPARE(remessa.estado().QtdRegistros, 4);
        QCOMPARE(remessa.estado().QtdValidos, 3);
        QCOMPARE(remessa.estado().Str_CodEsc, s("0200"));
        // The signature is ten groups of four hex digits joined by nine dashes: 40 + 9 = 49
        // characters.
        QCOMPARE(remessa.estado().digital_signature.size(), 49);
    }

    void secondLoad_replacesTheFirst()
    {
        TRemessaCarregada remessa;
        QVERIFY(remessa.carrega(write(tresEscolas())));
        // The second load has one line and a different file name. Every count and the school code
        // must then come from it alone.
        QVERIFY(remessa.carrega(write({LinhaRemessa().escola("0300")}, QStringLiteral("outro.txt"))));
        QCOMPARE(remessa.quantidade(), std::size_t(1));
        QCOMPARE(remessa.cds_dados().RecordCount(), std::size_t(1));
        QCOMPARE(remessa.estado().QtdRegistros, 1);
        QCOMPARE(remessa.estado().Str_CodEsc, s("0300"));
    }

    // A load that does not go through leaves no record and no row, whatever was loaded before.
    void failedLoad_keepsNothing_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        // Loading stops when the callback returns false. With -1 the done-lines count never
        // matches, so that load is never cancelled.
        QTest::addColumn<int>("paraNaLinha"); // -1: never cancelled
        QTest::addColumn<int>("esperado");
        const QByteArray valido = juntaLinhas(tresEscolas());
        // Valid lines come first, so the load fails partway, after some records have already been
        // built.
        QTest::newRow("not UTF-8 after some lines") << valido + "JOS\xC9\r\n"
                                                    << -1 << situacao(Falha::Codigo::Conteudo);
        QTest::newRow("empty file") << QByteArray() << -1 << situacao(Falha::Codigo::Conteudo);
        QTest::newRow("cancelled on the first line") << valido << 0 << situacao(Falha::Codigo::Cancelada);
        // Index 3 is the fourth and last line of the fixture, so the cancellation comes after
        // every record was read.
        QTest::newRow("cancelled on the last line") << valido << 3 << situacao(Falha::Codigo::Cancelada);
    }
    void failedLoad_keepsNothing()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, paraNaLinha);
        QFETCH(int, esperado);
        TRemessaCarregada remessa;
        // A successful load comes first, so the checks below prove the failed load also drops what
        // was there before.
        QVERIFY(remessa.carrega(write(tresEscolas())));
        const QString path = escreveArquivo(m_dir, QStringLiteral("falha.txt"), bytes);
        const Feito r =
            remessa.carrega(path, [&](std::int64_t feitos, std::string_view, double) { return feitos != paraNaLinha; });
        QCOMPARE(situacao(r), esperado);
        QVERIFY(!remessa.carregada());
        QCOMPARE(remessa.quantidade(), std::size_t(0));
        QCOMPARE(remessa.cds_dados().RecordCount(), std::size_t(0));
        QVERIFY(!remessa.cds_dados().TemRegistro());
        QCOMPARE(remessa.estado().QtdRegistros, 0);
        QCOMPARE(remessa.estado().QtdValidos, 0);
    }

    void missingFile_leavesNoFile()
    {
        TRemessaCarregada remessa;
        QVERIFY(remessa.carrega(write(tresEscolas())));
        const Feito r = remessa.carrega(m_dir.filePath(QStringLiteral("nao-existe.txt")));
        QCOMPARE(situacao(r), situacao(Falha::Codigo::Ausente));
        QVERIFY(!remessa.carregada());
        QCOMPARE(remessa.quantidade(), std::size_t(0));
        // Unlike the failed reads above, a missing file leaves the table inactive and not just
        // empty.
        QVERIFY(!remessa.cds_dados().Active());
    }

    void limpa_emptiesEverything()
    {
        TRemessaCarregada remessa;
        QVERIFY(remessa.carrega(write(tresEscolas())));
        remessa.limpa();
        QVERIFY(!remessa.carregada());
        QVERIFY(remessa.caminho().isEmpty());
        QCOMPARE(remessa.quantidade(), std::size_t(0));
        QVERIFY(!remessa.cds_dados().Active());
        QVERIFY(remessa.estado().digital_signature.isEmpty());
    }

    void critica_marksFaultyRecordsAndWritesTheReport()
    {
        TRemessaCarregada remessa;
        QVERIFY(remessa.carrega(write(tresEscolas(), QStringLiteral("critica.txt"))));
        const TResultadoCritica r = remessa.critica().valor();
        QVERIFY(r.escrito);
        // The report goes in the loaded file's folder. Its name is CRITICA_, then the state's
        // school code 0200 from the first record, then the original file name.
        QCOMPARE(r.Str_Nome_Crit, m_dir.filePath(QStringLiteral("CRITICA_0200_critica.txt")));
        QVERIFY(QFile::exists(r.Str_Nome_Crit));
        // Record 2, the line built without cpfValido, is flagged; record 0 is not.
        QVERIFY(remessa.registro(2).boo_criticado);
        QVERIFY(!remessa.registro(0).boo_criticado);
    }

    // Short lines are kept as their bytes, the others whole, in any mix: every record reads back
    // as the whole record cut from its line, and the critique's verdict sticks to both kinds.
    // Enough lines to cross the index's and the byte store's inner boundaries.
    void shortLines_readBackAsWholeRecords()
    {
        // The ten kinds are an empty line, a default line, a line with accented text, lines one
        // below and at TRegistros::kColunasCurtas, a line whose CPF repeats, two long lines, six
        // raw bytes with an embedded NUL kept by the explicit length, and a single blank.
        const QList<QByteArray> tipos = {
            QByteArray(),
            LinhaRemessa().utf8(),
            LinhaRemessa().nome("JOSÉ ÇÃO").colunas(60).utf8(),
            LinhaRemessa().colunas(int(TRegistros::kColunasCurtas) - 1).utf8(),
            LinhaRemessa().colunas(int(TRegistros::kColunasCurtas)).utf8(),
            LinhaRemessa().cpfValido(7).utf8(), // the second time on: a duplicate CPF
            LinhaRemessa().colunas(374).utf8(),
            QByteArray("A\0B  \t", 6),
            LinhaRemessa().colunas(400).utf8(),
            QByteArray(" "),
        };
        QByteArray bytes;
        // Three CRLF-ended whole lines open the file, before the loop's LF-ended mix.
        for (int i = 0; i < 3; ++i)
            bytes += tipos.at(1) + "\r\n"; // whole lines first: the index comes later
        for (int i = 0; i < 70000; ++i)
            bytes += tipos.at((i * 7) % tipos.size()) + "\n";
        const QString caminho = escreveArquivo(m_dir, QStringLiteral("mistura.txt"), bytes);

        TRemessaCarregada remessa;
        QCOMPARE(situacao(remessa.carrega(caminho)), kFeito);
        TEstadoRemessa estado;
        DestinoInteiro inteiro;
        // The reference load goes through the same loader with DestinoInteiro, which keeps every
        // record whole.
        QCOMPARE(situacao(Carrega_Remessa(caminho, estado, inteiro)), kFeito);
        QCOMPARE(remessa.quantidade(), inteiro.registros.size());
        for (std::size_t i = 0; i < remessa.quantidade(); ++i)
            QCOMPARE(retrato(remessa.registro(i)), retrato(inteiro.registros[i]));
        // Only valid records become table rows.
        QCOMPARE(remessa.cds_dados().RecordCount(), std::size_t(remessa.estado().QtdValidos));

        QVERIFY(remessa.critica());
        std::int64_t criticados = 0;
        for (std::size_t i = 0; i < remessa.quantidade(); ++i) {
            const TNodeEstudante registro = remessa.registro(i);
            // After the critique, each record's flag must agree with registroComErro, whether the
            // record is kept whole or as bytes.
            QCOMPARE(registro.boo_criticado, registroComErro(registro));
            criticados += registro.boo_criticado;
        }
        // An independent count of faulty records under the current rules must match the flags
        // summed above.
        QCOMPARE(contaFalhas(remessa.registros(), TContextoRegras::atual(), true).registrosComFalha, criticados);
        // Most of the mix is built to fail the critique, so more than half the records must be
        // flagged.
        QVERIFY(criticados > std::int64_t(remessa.quantidade() / 2));
    }
};

QTEST_GUILESS_MAIN(TestRemessaCarregada)
#include "TestRemessaCarregada.moc"
