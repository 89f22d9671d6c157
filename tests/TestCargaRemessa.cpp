/*
 * Tests Carrega_Remessa, which reads a submission file line by line into a TDestinoCarga, judges
 * each line valid or not, fills the counters of a TEstadoRemessa and computes a 49-character
 * signature. DestinoTabela records every verdict and keeps each record in a TRegistros. Valid
 * records go into a TCdsDados table that is sorted when the load completes and closed when the
 * load is undone. Slots cover per-line validity, duplicate CPFs, progress and cancelling, refusals
 * of non-UTF-8, empty, missing, non-ordinary or changing files, the agreement of sequential and
 * threaded signing with Assina_Remessa, and the table's sort order. initTestCase pins the clock
 * and the date separator, so date checks do not depend on the machine.
 */
#include "fixtures/LinhaRemessa.h"
#include "fixtures/Plataforma.h"
#include "fixtures/Situacao.h"

#include "pipeline/CargaRemessa.h"
#include "submission/CdsDados.h"
#include "submission/Registros.h"
#include "submission/Signature.h"
#include "submission/Utf8LineReader.h"
#include "support/Clock.h"
#include "support/Txt.h"
#include "support/Win1252.h"

#include <QCryptographicHash>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>

#include <sys/stat.h>

namespace {

// Expected texts with accents are written as UTF-8 literals and converted here.
QString s(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

// Keeps every record and fills the valid-student table, opened before the load and sorted after.
class DestinoTabela final : public TDestinoCarga
{
public:
    // The table is opened empty before any load, so Insere has an active table to add to.
    DestinoTabela() { tabela.Reset(); }
    // Hands the load one new record per line. Indexes into registros follow the order of the
    // lines, which is how duplicates_keepLaterLinesOut reads registros[1] and [3].
    TNodeEstudante &novoRegistro() override { return registros.adicionar(); }
    // Only valid records enter the table, with 0 as the value for column 0, so num_remessa later
    // reads "0". validos gets one entry per line, in file order.
    void registroCarregado(TNodeEstudante &registro, bool valido, std::string_view, std::int64_t) override
    {
        if (valido)
            tabela.Insere(registro, 0);
        validos.append(valido);
    }
    // An undone load clears the records and verdicts and closes the table. desfeita lets tests
    // check that the undo ran.
    void cargaDesfeita() override
    {
        registros.clear();
        tabela.Close();
        validos.clear();
        desfeita = true;
    }
    // The table is sorted once, after the last line. concluida tells a finished load apart from
    // one that was undone.
    void cargaConcluida() override
    {
        tabela.Ordena();
        concluida = true;
    }

    TRegistros registros;
    TCdsDados tabela;
    QList<bool> validos;
    bool desfeita = false;
    bool concluida = false;
};

} // namespace

class TestCargaRemessa : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    // Writing again under the same name replaces the earlier file, so every data row starts from
    // its own bytes.
    QString write(const QByteArray &bytes, const QString &name = QStringLiteral("A_B_C_0456_E_12.txt"))
    {
        return escreveArquivo(m_dir, name, bytes);
    }

    static QByteArray join(const QList<LinhaRemessa> &lines) { return juntaLinhas(lines); }

private slots:
    void initTestCase()
    {
        // With a fixed now and '/' as the date separator, the date checks do not depend on the
        // machine's clock or regional settings.
        Clock::setNowForTests(QDateTime(QDate(2026, 12, 12), QTime(10, 0)));
        Txt.SetRegionalDateSeparator(u'/');
    }

    void validity_data()
    {
        QTest::addColumn<QString>("linha");
        QTest::addColumn<bool>("valido");
        QTest::newRow("complete") << LinhaRemessa().texto() << true;
        QTest::newRow("blank school") << LinhaRemessa().escola("").texto() << false;
        QTest::newRow("letters in school") << LinhaRemessa().escola("AB12").texto() << true;
        QTest::newRow("blank name") << LinhaRemessa().nome("").texto() << false;
        QTest::newRow("single-word name is fine here") << LinhaRemessa().nome("FULANO").texto() << true;
        // The mother's name needs a second word of at least two letters: MARIA and MARIA A fail,
        // MARIA AB passes.
        QTest::newRow("mother one word") << LinhaRemessa().mae("MARIA").texto() << false;
        QTest::newRow("mother MARIA A") << LinhaRemessa().mae("MARIA A").texto() << false;
        QTest::newRow("mother MARIA AB") << LinhaRemessa().mae("MARIA AB").texto() << true;
        QTest::newRow("sex lower case") << LinhaRemessa().sexo("f").texto() << true;
        QTest::newRow("sex X") << LinhaRemessa().sexo("X").texto() << false;
        QTest::newRow("blank course") << LinhaRemessa().curso("").texto() << false;
        QTest::newRow("grade 4") << LinhaRemessa().grau("4").texto() << false;
        QTest::newRow("series 0") << LinhaRemessa().serie("0").texto() << false;
        // A blank series passes, and so does a series out of range for the grade, while series 0
        // fails.
        QTest::newRow("series blank passes") << LinhaRemessa().serie("").texto() << true;
        QTest::newRow("series 9 for grade 2 passes") << LinhaRemessa().serie("9").texto() << true;
        QTest::newRow("shift X") << LinhaRemessa().turno("X").texto() << false;
        QTest::newRow("shift i") << LinhaRemessa().turno("i").texto() << true;
        QTest::newRow("bad date") << LinhaRemessa().nascimento("31022008").texto() << false;
        QTest::newRow("no address") << LinhaRemessa().endereco("").texto() << false;
        QTest::newRow("no neighbourhood") << LinhaRemessa().bairro("").texto() << false;
        QTest::newRow("no city") << LinhaRemessa().cidade("").texto() << false;
        QTest::newRow("CPF zeros") << LinhaRemessa().cpf("00000000000").texto() << false;
        QTest::newRow("CPF blank") << LinhaRemessa().cpf("").texto() << false;
        // Check digits are not verified, but an all-zero or blank CPF is refused.
        QTest::newRow("wrong check digits pass") << LinhaRemessa().cpf("12345678900").texto() << true;
        QTest::newRow("no enrolment passes") << LinhaRemessa().matricula("").texto() << true;
        // A line needs exactly 375 columns: 374 and 376 both fail.
        QTest::newRow("374 columns") << LinhaRemessa().colunas(374).texto() << false;
        QTest::newRow("376 columns") << LinhaRemessa().colunas(376).texto() << false;
        // A blank line still counts as one record (QtdRegistros 1), judged invalid.
        QTest::newRow("blank line") << QString() << false;
    }
    void validity()
    {
        QFETCH(QString, linha);
        QFETCH(bool, valido);
        DestinoTabela destino;
        TEstadoRemessa estado;
        const Feito r = Carrega_Remessa(write(linha.toUtf8() + "\n"), estado, destino);
        // The load finishes whatever the verdict: an invalid line is a result, not a failure of
        // the load.
        QCOMPARE(situacao(r), kFeito);
        QCOMPARE(destino.validos, QList<bool>{valido});
        QCOMPARE(estado.QtdValidos, valido ? 1 : 0);
        QCOMPARE(estado.QtdRegistros, 1);
    }

    // The load reads the clock once: a day that turns during the load does not split its verdicts.
    void load_judgesEveryLineAgainstOneDay()
    {
        // The first read of this clock gives the day of the lines' birth date, and later reads
        // give the day before, on which that birth date would lie in the future.
        class DiaQueVira final : public Clock::Source
        {
        public:
            QDateTime now() const override
            {
                const QDate dia = m_lidas++ == 0 ? QDate(2026, 12, 12) : QDate(2026, 12, 11);
                return QDateTime(dia, QTime(23, 59, 59));
            }
            // mutable, so that the const now() can count its reads.
            mutable int m_lidas = 0;
        };
        const auto relogio = std::make_shared<DiaQueVira>();
        Clock::setSource(relogio);
        DestinoTabela destino;
        TEstadoRemessa estado;
        QVERIFY(Carrega_Remessa(write(join({LinhaRemessa().nascimento("12122026").cpfValido(1),
                                            LinhaRemessa().nascimento("12122026").cpfValido(2)})),
                                estado, destino));
        // Restores the fixed clock for the slots that follow.
        Clock::setNowForTests(QDateTime(QDate(2026, 12, 12), QTime(10, 0)));
        // Both lines are valid and the clock was read once, so no line was judged against the
        // later reads.
        QCOMPARE(destino.validos, (QList<bool>{true, true}));
        QCOMPARE(relogio->m_lidas, 1);
    }

    // The load's one-pass signature is the file's signature as Assina_Remessa reads it apart.
    void onePassSignature_isTheFileSignature_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QList<LinhaRemessa> many;
        for (int i = 0; i < 1500; ++i) // past five read chunks
            many.append(LinhaRemessa().cpfValido(i + 1));
        const QByteArray two = join({LinhaRemessa(), LinhaRemessa().cpfValido(2)});
        QTest::newRow("byte-order mark") << QByteArray("\xEF\xBB\xBF") + two;
        // 1500 lines written twice, for 3000 lines over several read chunks.
        QTest::newRow("several read chunks") << join(many) + join(many);
        QTest::newRow("LF, no last line end") << LinhaRemessa().utf8() + "\n" + LinhaRemessa().cpfValido(2).utf8();
        // The bytes after the first invalid one must still enter the signature of a refused file.
        QTest::newRow("refused: bytes after the bad one") << two + "JOS\xC9\r\n" + join(many);
        QTest::newRow("refused: empty") << QByteArray();
    }
    void onePassSignature_isTheFileSignature()
    {
        QFETCH(QByteArray, bytes);
        DestinoTabela destino;
        TEstadoRemessa estado;
        const QString path = write(bytes);
        (void)Carrega_Remessa(path, estado, destino);
        QCOMPARE(estado.digital_signature.size(), 49);
        QCOMPARE(estado.digital_signature, Assina_Remessa(path).valor());
    }

    // Reading, decoding and hashing on helper threads changes nothing of a load: verdicts,
    // counters, messages and the signature, which is still the file's as read apart.
    void helperThreads_changeNothing_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        const auto sample = [](const char *name) {
            // A sample that cannot be read yields empty bytes, which the QVERIFY at the start of
            // the test slot catches.
            QFile f(s(CARTELIX_TEST_DATA "/../../samples/") + s(name));
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        };
        QList<LinhaRemessa> lines;
        for (int i = 0; i < 2000; ++i) // past two read chunks
            lines.append(LinhaRemessa().nome(i % 3 ? "JOS\xC3\x89 CONCEI\xC3\x87\xC3\x83O" : "ANA").cpfValido(i + 1));
        const QByteArray big = join(lines);
        const qsizetype chunk = qsizetype(Utf8LineReader::kChunkSize);
        // The file must span more than two chunks for the chunk-edge rows to mean anything.
        QVERIFY(big.size() > 2 * chunk);
        // Inserts into a copy, so big stays intact for the other rows.
        const auto broken = [&big](qsizetype at, const char *bad) { return QByteArray(big).insert(at, bad); };
        QTest::newRow("valid sample") << sample("QLDO_REMESSA_2026_0456_VALIDA_7.txt");
        QTest::newRow("faulty sample") << sample("QLDO_REMESSA_2026_0456_FALHAS_8.txt");
        QTest::newRow("several chunks") << big;
        QTest::newRow("bad byte at the very end") << big + "\xFF";
        // An invalid byte at 1.5 × kChunkSize, inside the second chunk.
        QTest::newRow("bad byte in the middle of a chunk") << broken(chunk + chunk / 2, "\x80");
        // A bad two-byte sequence with its first byte at kChunkSize − 1 and its second at
        // kChunkSize, split across two chunks.
        QTest::newRow("bad sequence across two chunks") << broken(chunk - 1, "\xC3\x28");
    }
    void helperThreads_changeNothing()
    {
        QFETCH(QByteArray, bytes);
        QVERIFY(!bytes.isEmpty());
        const QString path = write(bytes);
        DestinoTabela sequencial, paralelo;
        TEstadoRemessa antes, depois;
        // The same file is loaded twice with no progress callback, once signing sequentially and
        // once in parallel.
        const Feito a = Carrega_Remessa(path, antes, sequencial, {}, TCalculoAssinatura::Sequencial);
        const Feito b = Carrega_Remessa(path, depois, paralelo, {}, TCalculoAssinatura::Paralelo);
        QCOMPARE(situacao(b), situacao(a));
        // The whole Feito must match, so failure messages must match as well as the verdict.
        QVERIFY(b == a);
        QCOMPARE(paralelo.validos, sequencial.validos);
        QCOMPARE(depois.QtdRegistros, antes.QtdRegistros);
        QCOMPARE(depois.QtdValidos, antes.QtdValidos);
        QCOMPARE(depois.Str_CodEsc, antes.Str_CodEsc);
        QCOMPARE(depois.digital_signature, antes.digital_signature);
        QCOMPARE(depois.digital_signature, Assina_Remessa(path).valor());
    }

    void duplicates_keepLaterLinesOut()
    {
        DestinoTabela destino;
        TEstadoRemessa estado;
        QVERIFY(Carrega_Remessa(write(join({LinhaRemessa(), LinhaRemessa().nome("OUTRO ALUNO"),
                                            LinhaRemessa().cpf("00000000000"), LinhaRemessa().cpf("00000000000")})),
                                estado, destino));
        // Only the first line is valid. The second repeats its CPF and is flagged as a duplicate.
        // The zero CPFs are invalid anyway, and the fourth is not flagged as a duplicate of the
        // third.
        QCOMPARE(destino.validos, (QList<bool>{true, false, false, false}));
        QVERIFY(destino.registros[1].boo_cpf_duplicado);
        QVERIFY(!destino.registros[3].boo_cpf_duplicado);
    }

    void counters_numberSchoolAndSignature()
    {
        DestinoTabela destino;
        TEstadoRemessa estado;
        // Three lines of equal length. The first is invalid because its school code is blank.
        const QByteArray bytes = join({LinhaRemessa().escola(""), LinhaRemessa().escola("0123").cpfValido(2),
                                       LinhaRemessa().escola("0999").cpfValido(3)});
        const QString path = write(bytes, QStringLiteral("QLDO_REM_2026_0456_X_05.txt"));
        QList<qint64> progresso;
        QList<double> lido;
        // The callback gets the count of lines done, a name, and the fraction of the file's bytes
        // read. Returning true lets the load go on.
        QVERIFY(Carrega_Remessa(path, estado, destino, [&](std::int64_t feitos, std::string_view, double parte) {
            progresso.append(feitos);
            lido.append(parte);
            return true;
        }));
        QVERIFY(destino.concluida);
        // Called before each line with the lines finished so far: 0, 1, 2 for three lines.
        QCOMPARE(progresso, (QList<qint64>{0, 1, 2}));
        // Each line's start out of the file's bytes: the bar moves with the file, not the count.
        const qsizetype linha = bytes.indexOf('\n') + 1;
        // With 377 bytes per line (375 columns plus CR LF) and 1131 bytes in all, the fractions
        // are 0, 377/1131 = 1/3 and 754/1131 = 2/3.
        QCOMPARE(lido, (QList<double>{0.0, double(linha) / double(bytes.size()),
                                      2.0 * double(linha) / double(bytes.size())}));
        QCOMPARE(estado.QtdRegistros, 3);
        QCOMPARE(estado.QtdValidos, 2);
        // The submission number 5 comes from the _05 in the file name.
        QCOMPARE(estado.int_remessa, 5);
        // 0123 is kept, not the blank code of the invalid first line nor the later 0999.
        QCOMPARE(estado.Str_CodEsc, s("0123"));
        // The PDF path is the input's path with .txt replaced by .pdf.
        QCOMPARE(estado.caminhoPdf, m_dir.filePath(QStringLiteral("QLDO_REM_2026_0456_X_05.pdf")));
        QCOMPARE(estado.digital_signature.size(), 49);
        QCOMPARE(estado.digital_signature, estado.digital_signature.toUpper());
    }

    void latin1File_isRefusedButSigned()
    {
        DestinoTabela destino;
        TEstadoRemessa estado;
        // Preset to 7 so the test can see that a refusal resets the count to 0.
        estado.QtdRegistros = 7;
        QByteArray bytes = join({LinhaRemessa(), LinhaRemessa()});
        // A third line holding a byte sequence that is not UTF-8.
        bytes += "JOS\xC9\r\n";
        const QString path = write(bytes);
        const Feito r = Carrega_Remessa(path, estado, destino);
        QCOMPARE(situacao(r), situacao(Falha::Codigo::Conteudo));
        QCOMPARE(r.falha().mensagem, s("Este sistema suporta apenas arquivo no formato UTF8") + path);
        QVERIFY(destino.desfeita);
        QVERIFY(!destino.concluida);
        // Refused means nothing is kept: the destination was undone and holds no records, yet the
        // file is still signed.
        QVERIFY(destino.registros.empty());
        QCOMPARE(estado.QtdRegistros, 0);
        QCOMPARE(estado.digital_signature.size(), 49);
    }

    // Where and why a refused file was refused, with a guess and the fix; the log line names the file.
    void refusal_detailsWhereAndWhy_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("detalhe");
        const QByteArray duas = juntaLinhas({LinhaRemessa(), LinhaRemessa().cpfValido(2)}); // 754 bytes
        const QString utf8 = s(" Salve o arquivo como UTF-8.");
        QTest::newRow("Latin-1")
            << duas + "JOS\xC9\r\n"
            << s("Linha 3, coluna 4 (deslocamento 757): bytes C9 0D; parece Windows-1252/Latin-1: 'É'.") + utf8;
        QTest::newRow("Windows-1252 cedilla, lines ended by CR")
            << QByteArray("AB\rFRAN\xE7"
                          "A\r")
            << s("Linha 2, coluna 5 (deslocamento 7): bytes E7 41; parece Windows-1252/Latin-1: 'ç'.") + utf8;
        QTest::newRow("UTF-16 with its mark")
            << QByteArray("\xFF\xFE"
                          "0\0"
                          "4\0",
                          6)
            << s("Linha 1, coluna 1 (deslocamento 0): bytes FF; parece UTF-16.") + utf8;
        QTest::newRow("UTF-16 without a mark")
            << QByteArray("J\0O\0S\0\xC9\0\r\0\n\0", 12)
            << s("Linha 1, coluna 7 (deslocamento 6): bytes C9 00; parece UTF-16.") + utf8;
        QTest::newRow("cut inside a character")
            << duas + "JOS\xE2\x82"
            << s("Linha 3, coluna 4 (deslocamento 757): bytes E2 82; o arquivo termina no meio de um caractere, parece "
                 "truncado. Copie o arquivo inteiro de novo ou salve-o outra vez como UTF-8.");
        QTest::newRow("after a UTF-8 mark, a control byte")
            << QByteArray("\xEF\xBB\xBF"
                          "AB\x81")
            << s("Linha 1, coluna 3 (deslocamento 5): bytes 81; esses bytes não formam um caractere UTF-8.") + utf8;
        QTest::newRow("empty") << QByteArray()
                               << s("Arquivo vazio (0 bytes): não há nenhuma linha para carregar. Gere o arquivo de "
                                    "novo com uma linha por aluno.");
    }
    void refusal_detailsWhereAndWhy()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, detalhe);
        DestinoTabela destino;
        TEstadoRemessa estado;
        const QString path = write(bytes, QStringLiteral("R_B_C_0456_E_1.txt"));
        const Feito r = Carrega_Remessa(path, estado, destino);
        QCOMPARE(situacao(r), situacao(Falha::Codigo::Conteudo));
        // The fixed sentence is followed directly by the path. The detail carries the position,
        // the bytes and the advice.
        QCOMPARE(r.falha().mensagem, s("Este sistema suporta apenas arquivo no formato UTF8") + path);
        QCOMPARE(r.falha().detalhe, detalhe);
    }

    // Lines past one read chunk, cancelled on the second: nothing kept, no signature, no number.
    void cancelled_keepsNothing()
    {
        DestinoTabela destino;
        TEstadoRemessa estado;
        estado.int_remessa = 41;
        QList<LinhaRemessa> lines;
        // 1500 lines, so the load goes past the first read chunk before the second callback.
        for (int i = 0; i < 1500; ++i)
            lines.append(LinhaRemessa().cpfValido(i + 1));
        int chamadas = 0;
        const Feito r = Carrega_Remessa(write(join(lines), QStringLiteral("A_B_C_D_E_9.txt")), estado, destino,
                                        [&](std::int64_t, std::string_view, double) { return ++chamadas < 2; });
        QCOMPARE(situacao(r), situacao(Falha::Codigo::Cancelada));
        // The load stops at the first false: it is not asked again.
        QCOMPARE(chamadas, 2);
        QVERIFY(destino.desfeita);
        QVERIFY(!destino.concluida);
        QVERIFY(destino.registros.empty());
        QCOMPARE(destino.tabela.RecordCount(), std::size_t(0));
        QCOMPARE(estado.QtdRegistros, 0);
        QCOMPARE(estado.QtdValidos, 0);
        // The preset number 41 survives, since a cancelled load takes nothing from the file name.
        QCOMPARE(estado.int_remessa, 41);
        QVERIFY(estado.digital_signature.isEmpty());
    }

    void emptyFile_isRefused()
    {
        DestinoTabela destino;
        TEstadoRemessa estado;
        const Feito r = Carrega_Remessa(write(QByteArray()), estado, destino);
        QCOMPARE(situacao(r), situacao(Falha::Codigo::Conteudo));
        QCOMPARE(estado.digital_signature.size(), 49);
    }

    void missingFile_stopsSilently()
    {
        DestinoTabela destino;
        TEstadoRemessa estado;
        // Stale values are set beforehand: a missing file clears the signature and the counters.
        estado.digital_signature = QStringLiteral("OLD");
        estado.QtdValidos = 3;
        const Feito r = Carrega_Remessa(m_dir.filePath(QStringLiteral("nao-existe.txt")), estado, destino);
        QCOMPARE(situacao(r), situacao(Falha::Codigo::Ausente));
        QVERIFY(estado.digital_signature.isEmpty());
        QCOMPARE(estado.QtdValidos, 0);
    }

    // Only the layout's columns are kept of a long line; its length still counts every character.
    void longLine_isCutAndCounted()
    {
        DestinoTabela destino;
        TEstadoRemessa estado;
        // 375 columns plus 100000 X characters, so the column count reads 100375.
        const QByteArray line = LinhaRemessa().utf8() + QByteArray(100000, 'X');
        QVERIFY(Carrega_Remessa(write(line + "\n" + LinhaRemessa().cpfValido(2).utf8()), estado, destino));
        QCOMPARE(destino.registros.size(), std::size_t(2));
        QCOMPARE(destino.registros[0].str_qtd_colunas.toString(), s("100375"));
        // Fields are still cut from their layout columns, so the CPF reads as usual while the line
        // is judged invalid.
        QCOMPARE(destino.registros[0].str_cpf.toString(), s("12345678909"));
        QCOMPARE(destino.validos, (QList<bool>{false, true}));
    }

    // A line of megabytes without an end still reports progress, so it can be cancelled.
    void endlessLine_reportsProgressAndCancels()
    {
        DestinoTabela destino;
        TEstadoRemessa estado;
        int chamadas = 0;
        double lido = 0;
        // 3 MiB of '0' with no line end: the whole file is one unfinished line.
        const Feito r = Carrega_Remessa(write(QByteArray(3 << 20, '0')), estado, destino,
                                        [&](std::int64_t feitos, std::string_view nome, double parte) {
                                            ++chamadas;
                                            lido = parte;
                                            // Cancels on the first call that has no finished line
                                            // and no name, which is a report made while the first
                                            // line is still being read.
                                            return !(feitos == 0 && nome.empty());
                                        });
        QCOMPARE(situacao(r), situacao(Falha::Codigo::Cancelada));
        // One call, so the load stopped at the first report from inside the line.
        QCOMPARE(chamadas, 1);
        // Inside the endless line the bar still moves, by the chunks read.
        QVERIFY2(lido >= 1.0 / 3 && lido < 1.0, qPrintable(QString::number(lido)));
        QVERIFY(destino.registros.empty());
    }

    void refusedFile_keepsThePreviousNumber()
    {
        DestinoTabela destino;
        TEstadoRemessa estado;
        estado.int_remessa = 41;
        // A single byte that is not UTF-8 gets the file refused, and the number 41 from earlier
        // stays.
        const Feito r = Carrega_Remessa(write(QByteArray("\xFF"), QStringLiteral("A_B_C_D_E_9.txt")), estado, destino);
        QCOMPARE(situacao(r), situacao(Falha::Codigo::Conteudo));
        QCOMPARE(estado.int_remessa, 41);
    }

    void deviceFile_isNotRead()
    {
        DestinoTabela destino;
        TEstadoRemessa estado;
        const Feito r = Carrega_Remessa(plataforma::dispositivo(), estado, destino);
        // A device is refused as not an ordinary file before any read, so nothing is signed or
        // counted.
        QCOMPARE(situacao(r), situacao(Falha::Codigo::NaoRegular));
        QVERIFY(estado.digital_signature.isEmpty());
        QCOMPARE(estado.QtdRegistros, 0);
    }

    // Judged by the open descriptor: nothing but an ordinary file is read, and nothing blocks.
    void notOrdinaryFile_isRefusedWithoutReading_data()
    {
        QTest::addColumn<QString>("path");
        QTest::newRow("device") << plataforma::dispositivo();
        // Opening a pipe that has no writer must not block the load.
        const QString fifo = plataforma::canoSemEscritor(m_dir.filePath(s("fila.txt")));
        QVERIFY(!fifo.isEmpty());
        QTest::newRow("pipe without a writer") << fifo;
#ifndef Q_OS_WIN // a shortcut there is an ordinary file, not a link to a device
        const QString link = m_dir.filePath(s("ligacao.txt"));
        // The link is followed to a device, which must be refused like the device itself.
        QVERIFY(QFile::link(s("/dev/zero"), link));
        QTest::newRow("link to a device") << link;
#endif
    }
    void notOrdinaryFile_isRefusedWithoutReading()
    {
        QFETCH(QString, path);
        DestinoTabela destino;
        TEstadoRemessa estado;
        const Feito r = Carrega_Remessa(path, estado, destino);
        QCOMPARE(situacao(r), situacao(Falha::Codigo::NaoRegular));
        QVERIFY(r.falha().mensagem.contains(s("não é um arquivo comum")));
        QVERIFY(estado.digital_signature.isEmpty());
        QCOMPARE(estado.QtdRegistros, 0);
    }

    // Bytes read while someone writes or replaces the file are no file at all.
    void fileChangedWhileRead_isRefused_data()
    {
        QTest::addColumn<int>("mudanca");
        // Codes for the change: 0 appends a line, 1 overwrites the first byte, 2 renames another
        // file with the same bytes over the path, 3 deletes the file.
        QTest::newRow("grows") << 0;
        QTest::newRow("rewritten with the same size") << 1;
#ifndef Q_OS_WIN // there a file open for reading can be neither renamed over nor removed
        QTest::newRow("replaced by a rename") << 2;
        QTest::newRow("deleted") << 3;
#endif
    }
    void fileChangedWhileRead_isRefused()
    {
        QFETCH(int, mudanca);
        const QByteArray bytes = join({LinhaRemessa(), LinhaRemessa().cpfValido(2)});
        const QString path = write(bytes);
        // An old stamp, so that a rewrite within the clock's resolution still shows.
        QFile antigo(path);
        QVERIFY(antigo.open(QIODevice::ReadWrite));
        // Set through an open handle and then closed, so the load starts with this stamp on the
        // file.
        QVERIFY(antigo.setFileTime(QDateTime(QDate(2020, 1, 1), QTime(0, 0)), QFileDevice::FileModificationTime));
        antigo.close();
        const QString outro = write(bytes, s("outro.txt"));
        bool mudou = false;
        // The file is changed only on the first progress call, after the load has opened it. Later
        // calls just continue.
        const auto muda = [&](std::int64_t, std::string_view, double) {
            if (mudou)
                return true;
            mudou = true;
            QFile f(path);
            if (mudanca == 0 && f.open(QIODevice::Append))
                f.write(LinhaRemessa().cpfValido(3).utf8());
            else if (mudanca == 1 && f.open(QIODevice::ReadWrite))
                f.write("9");
            else if (mudanca == 2)
                std::rename(QFile::encodeName(outro).constData(), QFile::encodeName(path).constData());
            else if (mudanca == 3)
                QFile::remove(path);
            return true;
        };
        DestinoTabela destino;
        TEstadoRemessa estado;
        const Feito r = Carrega_Remessa(path, estado, destino, muda);
        // Each kind of change ends in Alterado, and the destination is undone as on any refusal.
        QCOMPARE(situacao(r), situacao(Falha::Codigo::Alterado));
        QVERIFY2(r.falha().mensagem.contains(s("mudou enquanto era lido")), qPrintable(r.falha().mensagem));
        QVERIFY(destino.desfeita);
        QCOMPARE(destino.registros.size(), std::size_t(0));
        QVERIFY(estado.digital_signature.isEmpty());
        QCOMPARE(estado.QtdRegistros, 0);
    }

    void table_groupsBySchoolThenName()
    {
        DestinoTabela destino;
        TEstadoRemessa estado;
        QVERIFY(Carrega_Remessa(write(join({LinhaRemessa().escola("0200").nome("ZECA SILVA").cpfValido(11),
                                            LinhaRemessa().escola("0100").nome("BETO SILVA").cpfValido(12),
                                            LinhaRemessa().escola("0200").nome("ANA SILVA").cpfValido(13),
                                            LinhaRemessa().escola("0100").nome("ALICE SILVA").cpfValido(14),
                                            LinhaRemessa().escola("0100").nome("BETO SILVA").cpfValido(15)})),
                                estado, destino));
        const TCdsDados &t = destino.tabela;
        QCOMPARE(t.RecordCount(), std::size_t(5));
        QStringList ordem;
        for (std::size_t i = 0; i < t.RecordCount(); ++i)
            ordem.append(t.Valor(i, QStringLiteral("str_escola")) + u' ' + t.Valor(i, QStringLiteral("str_nome")) +
                         u' ' + t.Valor(i, QStringLiteral("str_cpf")));
        // Sorted by school, then by name, with the two BETO SILVA lines in the order 12 before 15.
        QCOMPARE(ordem, (QStringList{s("0100 ALICE SILVA ") + Fmt(14), s("0100 BETO SILVA ") + Fmt(12),
                                     s("0100 BETO SILVA ") + Fmt(15), s("0200 ANA SILVA ") + Fmt(13),
                                     s("0200 ZECA SILVA ") + Fmt(11)}));
        // The birth date is stored as the line's eight digits, without separators.
        QCOMPARE(t.Valor(0, QStringLiteral("str_nascimento")), s("15032008"));
        // The 0 that DestinoTabela passes to Insere.
        QCOMPARE(t.Valor(0, QStringLiteral("num_remessa")), s("0"));
    }

    void table_ordersLongNamesAndShortCodesByTheirWholeText()
    {
        // Names alike in their first 25 characters, a name that is a prefix of another, a shorter code.
        DestinoTabela destino;
        TEstadoRemessa estado;
        QVERIFY(Carrega_Remessa(
            write(join({LinhaRemessa().escola("010").nome("MARIA APARECIDA DOS SANTOS Z").cpfValido(21),
                        LinhaRemessa().escola("0100").nome("MARIA APARECIDA DOS SANTOS ZZ").cpfValido(22),
                        LinhaRemessa().escola("0100").nome("MARIA APARECIDA DOS SANTOS AA").cpfValido(23),
                        LinhaRemessa().escola("0100").nome("MARIA APARECIDA DOS SANTOS Z").cpfValido(24),
                        LinhaRemessa().escola("0100").nome("MARIA APARECIDA DOS SANTOS").cpfValido(25),
                        LinhaRemessa().escola("0100").nome("MARIA APARECIDA DOS SANTOS AA").cpfValido(26)})),
            estado, destino));
        const TCdsDados &t = destino.tabela;
        QStringList ordem;
        for (std::size_t i = 0; i < t.RecordCount(); ++i)
            ordem.append(t.Valor(i, QStringLiteral("str_cpf")));
        // The shorter code 010 comes first. Within 0100 the whole name decides: the bare name,
        // then AA (23 before 26), then Z, then ZZ.
        QCOMPARE(ordem, (QStringList{Fmt(21), Fmt(25), Fmt(23), Fmt(26), Fmt(24), Fmt(22)}));
    }

    void table_resetAndClose()
    {
        TCdsDados t;
        // A fresh table is inactive and empty until Reset opens it.
        QVERIFY(!t.TemRegistro());
        t.Reset();
        QVERIFY(t.Active());
        QVERIFY(!t.TemRegistro());
        TNodeEstudante r;
        // The number given to Insere becomes column 0 of the new row.
        t.Insere(r, 4);
        QVERIFY(t.Ordenada()); // one row is in order
        QVERIFY(t.TemRegistro());
        QCOMPARE(t.Valor(0, 0), s("4"));
        // A default record leaves column 21 empty.
        QCOMPARE(t.Valor(0, 21), QString());
        t.Reset();
        QCOMPARE(t.RecordCount(), std::size_t(0));
        t.Insere(r, 4);
        // Close drops the rows and deactivates the table.
        t.Close();
        QVERIFY(!t.Active());
        QVERIFY(!t.TemRegistro());
        // Columns can be looked up by field name as well as by number.
        QCOMPARE(TCdsDados::IndiceColuna(QStringLiteral("str_rg_orgao")), 20);
    }

private:
    static QString Fmt(int base)
    {
        const QString d = LinhaRemessa::cpfComDigitos(base);
        // Splits the 11 digits 3, 3, 3, 2 into ddd.ddd.ddd-dd, the form in which the table shows a
        // CPF.
        return d.left(3) + u'.' + d.mid(3, 3) + u'.' + d.mid(6, 3) + u'-' + d.right(2);
    }
};

QTEST_GUILESS_MAIN(TestCargaRemessa)
#include "TestCargaRemessa.moc"
