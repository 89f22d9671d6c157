/*
 * Tests the tools that explain and count faults on a loaded submission file. Each test writes
 * fixture lines to a temporary file, loads it through TRemessaCarregada and questions its records.
 * explicaCelula turns one record's marked column into the text shown to the user. campoNaColuna
 * and nomeEColunasDoCampo map a 1-based text column to its layout field. contaFalhas is checked
 * against the critique report's rows and against the per-record bitmask from codigosDoRegistro.
 */
#include "fixtures/LinhaRemessa.h"
#include "fixtures/Situacao.h"

#include "critique/ContagemFalhas.h"
#include "pipeline/ExplicaFalha.h"
#include "pipeline/RemessaCarregada.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <array>

namespace {

// Expected texts carry accents and en dashes, so the literals are read as UTF-8 rather than
// Latin-1.
QString s(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

// Loads the lines; the test fails when the load does not go through.
bool carrega(TRemessaCarregada &remessa, const QTemporaryDir &pasta, const QList<LinhaRemessa> &linhas)
{
    // The file goes into the caller's temporary folder, so it lasts as long as that folder, which
    // each test keeps until it ends.
    const QString caminho = escreveArquivo(pasta, QStringLiteral("QLDO_REMESSA_2026_0456_FALHAS.txt"),
                                           juntaLinhas(linhas));
    return remessa.carrega(caminho).ok();
}

// Every code that can be marked, some twice, some records with several, and valid ones between.
QList<LinhaRemessa> linhasComFalhas()
{
    // Fourteen lines, of which only the first and the thirteenth are plain valid ones. The ninth
    // repeats the first CPF, and the short line built with colunas(364) leaves the CPF empty. That
    // makes twelve faulty records, the number checked further down.
    return {LinhaRemessa().cpfValido(1),
            LinhaRemessa().escola("").nome("").cpfValido(2),
            LinhaRemessa().mae("").sexo("X").cpfValido(3),
            LinhaRemessa().curso("").grau("7").cpfValido(4),
            LinhaRemessa().grau("1").serie("0").turno("Z").cpfValido(5),
            LinhaRemessa().matricula("").nascimento("31022008").cpfValido(6),
            LinhaRemessa().endereco("").bairro("").cidade("").cpfValido(7),
            LinhaRemessa().cpf(""),
            LinhaRemessa().cpfValido(1), // a CPF used before
            LinhaRemessa().cpf("12345678900"),
            LinhaRemessa().cpfValido(8).colunas(376),
            LinhaRemessa().colunas(364),
            LinhaRemessa().cpfValido(9),
            LinhaRemessa().nome("").cpfValido(10)};
}

} // namespace

// Registering LinhaRemessa as a metatype lets it be a QTest data column, filled by addColumn and
// read back by QFETCH.
Q_DECLARE_METATYPE(LinhaRemessa)

class TestFerramentasFalhas : public QObject
{
    Q_OBJECT

private slots:
    void explainsAMarkedCell_data()
    {
        QTest::addColumn<LinhaRemessa>("linha");
        QTest::addColumn<int>("coluna");
        QTest::addColumn<QString>("explicacao");
        // The column is stored as int and turned back into Coluna by the test. For a record with
        // several codes, the expected text puts each code's explanation on its own lines, one
        // after the other.
        QTest::newRow("date") << LinhaRemessa().nascimento("31022008") << int(Coluna::Nascimento)
                              << s("9  - DATA DE NASCIMENTO DEVE SER INFORMADA E DEVE SER UMA DATA VALIDA COM 8 "
                                   "DIGITOS\nCampo Nascimento, colunas 201–208\nValor lido: \"31022008\"");
        QTest::newRow("one-character field, empty") << LinhaRemessa().sexo("") << int(Coluna::Sexo)
                                                    << s("3  - SEXO DEVE SER INFORMADO E DEVE SER M OU F\n"
                                                         "Campo Sexo, coluna 155\nValor lido: (vazio)");
        // A short line leaves the CPF empty: its own code and the line's length, both explained.
        QTest::newRow("two codes") << LinhaRemessa().colunas(364) << int(Coluna::Cpf)
                                   << s("14 - CPF É REQUERIDO\nCampo CPF, colunas 365–375\nValor lido: (vazio)\n"
                                        "17 - QUANTIDADE DE COLUNAS DIFERENTE DO LAYOUT\nA linha tem 364 caracteres; "
                                        "o layout tem 375: o campo pode estar fora do lugar.");
        QTest::newRow("line length") << LinhaRemessa().colunas(376) << int(Coluna::QtdColunas)
                                     << s("17 - QUANTIDADE DE COLUNAS DIFERENTE DO LAYOUT\n"
                                          "A linha tem 376 caracteres; o layout tem 375.");
        // A cell with no marker explains itself with an empty string, not with a placeholder text.
        QTest::newRow("no marker") << LinhaRemessa() << int(Coluna::Nome) << QString();
    }

    void explainsAMarkedCell()
    {
        QFETCH(LinhaRemessa, linha);
        QFETCH(int, coluna);
        QFETCH(QString, explicacao);
        QTemporaryDir pasta;
        TRemessaCarregada remessa;
        // Two lines: the fault's line follows a valid one, so a duplicate never comes into it.
        QVERIFY(carrega(remessa, pasta, {LinhaRemessa().cpfValido(77), linha}));
        // registro(1) is the second loaded line, the one under test; registro(0) is the valid line
        // before it.
        QCOMPARE(explicaCelula(remessa.registro(1), Coluna(coluna), TContextoRegras::atual()), explicacao);
    }

    void fieldUnderAColumn_data()
    {
        QTest::addColumn<int>("coluna");
        QTest::addColumn<QString>("campo"); // empty: none
        // Columns count from 1, so 0 lies before the line and maps to no field. 376 lies one past
        // the 375-column layout, so it also maps to none.
        QTest::newRow("before the line") << 0 << QString();
        QTest::newRow("first") << 1 << QStringLiteral("Escola (1–4)");
        QTest::newRow("last of a field") << 4 << QStringLiteral("Escola (1–4)");
        QTest::newRow("next field") << 5 << QStringLiteral("Nome (5–54)");
        QTest::newRow("one character") << 155 << QStringLiteral("Sexo (155)");
        // A field that no code judges is still named with its columns.
        QTest::newRow("unjudged field") << 310 << QStringLiteral("CEP (309–316)");
        QTest::newRow("last of the layout") << 375 << QStringLiteral("CPF (365–375)");
        QTest::newRow("past the layout") << 376 << QString();
    }

    void fieldUnderAColumn()
    {
        QFETCH(int, coluna);
        QFETCH(QString, campo);
        // The optional is empty outside the layout; the comparison then expects an empty string.
        const std::optional<Coluna> achado = campoNaColuna(std::size_t(coluna));
        QCOMPARE(achado ? nomeEColunasDoCampo(*achado) : QString(), campo);
    }

    // The counts are the report's: a code's count is the number of report rows that carry its
    // marker, and the faulty records are the report's rows.
    void countsAreWhatTheReportShows()
    {
        QTemporaryDir pasta;
        TRemessaCarregada remessa;
        QVERIFY(carrega(remessa, pasta, linhasComFalhas()));
        const TContagemFalhas contagem = contaFalhas(remessa.registros(), TContextoRegras::atual());
        const TResultadoCritica critica = remessa.critica().valor();
        QVERIFY(critica.escrito);

        QFile arquivo(critica.Str_Nome_Crit);
        QVERIFY(arquivo.open(QIODevice::ReadOnly));
        // The report is read as Latin-1 and split on CRLF line ends.
        const QStringList linhas = QString::fromLatin1(arquivo.readAll()).split(QStringLiteral("\r\n"));
        // QStringList::indexOf with a regular expression needs the whole line to match, so the
        // header is the line that starts with "Cod_Esc ". It must not be the first line of the
        // report.
        const qsizetype cabecalho = linhas.indexOf(QRegularExpression(QStringLiteral("Cod_Esc .*")));
        QVERIFY(cabecalho > 0);
        QStringList rows;
        // Rows start two lines below the header, which skips the line right after it. They stop at
        // the first line that starts with '-', or at the end of the file.
        for (qsizetype i = cabecalho + 2; i < linhas.size() && !linhas[i].startsWith(u'-'); ++i)
            rows << linhas[i];
        std::array<std::int64_t, kQtdCodigos> noRelatorio{};
        for (const QString &row : std::as_const(rows)) {
            for (int codigo = 0; codigo < kQtdCodigos; ++codigo)
                noRelatorio[std::size_t(codigo)] += row.contains(QStringLiteral("(-%1-)").arg(codigo, 2, 10, QChar(u'0')));
        }
        QCOMPARE(contagem.porCodigo, noRelatorio);
        // Counted again from the verdicts the critique left on the records.
        QCOMPARE(contaFalhas(remessa.registros(), TContextoRegras::atual(), true).porCodigo, noRelatorio);
        // One report row per faulty record: twelve rows, since only two of the fourteen lines are
        // clean.
        QCOMPARE(contagem.registrosComFalha, std::int64_t(rows.size()));
        QCOMPARE(contagem.registrosComFalha, std::int64_t(12));
        // Code 1 is carried by the two lines with an empty name, the second and the last.
        QCOMPARE(contagem.porCodigo[1], std::int64_t(2));
        QCOMPARE(contagem.porCodigo[13], std::int64_t(0));

        // A record carries a code exactly when its bit is set.
        for (std::size_t i = 0; i < remessa.quantidade(); ++i) {
            // Bit n of the mask stands for code n, so the shift below needs kQtdCodigos to be at
            // most 32.
            const std::uint32_t codigos = codigosDoRegistro(remessa.registro(i), TContextoRegras::atual());
            for (int codigo = 0; codigo < kQtdCodigos; ++codigo)
                QCOMPARE(registroTemCodigo(remessa.registro(i), codigo, TContextoRegras::atual()),
                         bool(codigos & (1u << codigo)));
        }
    }
};

// Builds a main() on a core application with no GUI, enough for these tests that only load and
// count.
QTEST_GUILESS_MAIN(TestFerramentasFalhas)
#include "TestFerramentasFalhas.moc"
