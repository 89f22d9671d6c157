/*
 * Tests the loading of a remessa file, from bytes to records. Utf8LineReader reads a device in
 * chunks, checks it as strict UTF-8, and splits lines on CR, LF or CR LF. It hands the Sink each
 * line, either as code-page bytes or as stored UTF-8, together with its start offset and character
 * count, and reports where a broken sequence starts. readDeviceBeside does the same work on helper
 * threads and must agree with readDevice. TLeitorRemessa::Le_Arquivo_UTF8 refuses the whole file
 * on any error, or stores lines that Le_Linha returns. Monta_Registro cuts one 375-column line
 * into TNodeEstudante fields, and verificaCpfDuplicado (backed by CpfSet) and guardaCodEscola keep
 * per-load state that Reinicia clears.
 */
#include "fixtures/LinhaRemessa.h"
#include "fixtures/Situacao.h"

#include "submission/CpfSet.h"
#include "submission/LeitorRemessa.h"
#include "submission/Signature.h"
#include "submission/Utf8LineReader.h"
#include "support/Txt.h"
#include "support/Win1252.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <new>
#include <unordered_set>

namespace {

QString s(const char *utf8) { return QString::fromUtf8(utf8); }

// A 375-column line from (column, text) pieces over blanks; text is UTF-8.
QString line375(std::initializer_list<std::pair<int, const char *>> pieces)
{
    // Starts from 375 blanks. Each piece overwrites from its one-based column, so {5, "joão"}
    // writes from index 4 and the length stays 375.
    QString line(375, u' ');
    for (const auto &[column, text] : pieces) {
        const QString value = s(text);
        line.replace(column - 1, value.size(), value);
    }
    return line;
}

// Stored lines and fields are code-page bytes. This turns them back into QString so they can be
// compared with expected text.
QString text(std::string_view win1252) { return Win1252::toUnicode(win1252); }

} // namespace

// m_dir lives as long as the test object, so every test writes into the same temporary folder.
class TestLeitorRemessa : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    // Every call reuses the name remessa.txt in m_dir, and the returned path is the one
    // Le_Arquivo_UTF8 opens.
    QString write(const QByteArray &bytes) { return escreveArquivo(m_dir, QStringLiteral("remessa.txt"), bytes); }

    QStringList readLines(const QByteArray &bytes, bool *ok = nullptr, QString *error = nullptr)
    {
        TLeitorRemessa reader;
        const Feito read = reader.Le_Arquivo_UTF8(write(bytes));
        if (ok)
            *ok = read.ok();
        // The message is taken only on failure. On success error is left untouched.
        if (error && !read)
            *error = read.falha().mensagem;
        QStringList lines;
        // int_qtd_linhas is the number of stored lines. A refused file is expected to leave none
        // (see strictUtf8).
        for (qsizetype i = 0; i < reader.int_qtd_linhas; ++i)
            lines.append(text(reader.Le_Linha(i)));
        return lines;
    }

private slots:
    // Runs before each test function, so every test starts with the date separator as '/'.
    void init() { Txt.SetRegionalDateSeparator(u'/'); }

    void lineEnds_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("CR LF") << QByteArray("A\r\nB\r\n") << QStringList{s("A"), s("B")};
        QTest::newRow("LF") << QByteArray("A\nB\n") << QStringList{s("A"), s("B")};
        QTest::newRow("CR") << QByteArray("A\rB\r") << QStringList{s("A"), s("B")};
        QTest::newRow("mixed") << QByteArray("A\rB\nC\r\nD") << QStringList{s("A"), s("B"), s("C"), s("D")};
        // The lone CR ends A and the CR LF that follows ends an empty line, which gives three
        // lines.
        QTest::newRow("CR CR LF") << QByteArray("A\r\r\nB") << QStringList{s("A"), QString(), s("B")};
        // LF followed by CR is two line ends, not one pair, so an empty line sits between A and B.
        QTest::newRow("LF CR") << QByteArray("A\n\rB") << QStringList{s("A"), QString(), s("B")};
        QTest::newRow("no final end") << QByteArray("A\nB") << QStringList{s("A"), s("B")};
        // A lone line end gives one empty line. An empty file, by contrast, is refused below.
        QTest::newRow("only a line end") << QByteArray("\n") << QStringList{QString()};
        QTest::newRow("blank lines kept") << QByteArray("\n\nA\n") << QStringList{QString(), QString(), s("A")};
        QTest::newRow("BOM skipped") << QByteArray("\xEF\xBB\xBFX\n") << QStringList{s("X")};
        // The mark is skipped only at the very start. Later it is an ordinary character with no
        // code-page form, so it becomes '?'.
        QTest::newRow("BOM only at start") << QByteArray("X\xEF\xBB\xBF") << QStringList{s("X?")};
        // The explicit length of 7 keeps the NUL byte. Every control other than CR and LF stays
        // inside the line.
        QTest::newRow("controls are ordinary") << QByteArray("A\0\t\v\fB\n", 7)
                                               << QStringList{QString::fromLatin1("A\0\t\v\fB", 6)};
    }
    void lineEnds()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, lines);
        bool ok = false;
        QCOMPARE(readLines(bytes, &ok), lines);
        QVERIFY(ok);
    }

    void noLine_isRefused_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("empty file") << QByteArray();
        QTest::newRow("BOM only") << QByteArray("\xEF\xBB\xBF");
    }
    void noLine_isRefused()
    {
        QFETCH(QByteArray, bytes);
        bool ok = true;
        QString error;
        readLines(bytes, &ok, &error);
        QVERIFY(!ok);
        QVERIFY(!error.isEmpty());
    }

    void strictUtf8_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("Latin-1 accent") << QByteArray("JOS\xC9\n");
        QTest::newRow("lone continuation") << QByteArray("A\x80\n");
        QTest::newRow("overlong C0") << QByteArray("\xC0\xAF\n");
        QTest::newRow("overlong C1") << QByteArray("\xC1\xBF\n");
        QTest::newRow("overlong 3-byte") << QByteArray("\xE0\x80\xAF\n");
        QTest::newRow("overlong 4-byte") << QByteArray("\xF0\x80\x80\xAF\n");
        QTest::newRow("surrogate") << QByteArray("\xED\xA0\x80\n");
        QTest::newRow("above U+10FFFF") << QByteArray("\xF4\x90\x80\x80\n");
        QTest::newRow("F5") << QByteArray("\xF5\x80\x80\x80\n");
        // Refused even without a final line end, at the last byte of the file.
        QTest::newRow("FF") << QByteArray("A\xFF");
        QTest::newRow("truncated inside") << QByteArray("\xC3\n");
        QTest::newRow("truncated at end") << QByteArray("OK\n\xE2\x82");
        QTest::newRow("bad in last line") << QByteArray("OK\nOK\nX\xC3\x28");
    }
    void strictUtf8()
    {
        QFETCH(QByteArray, bytes);
        bool ok = true;
        QString error;
        const QStringList lines = readLines(bytes, &ok, &error);
        QVERIFY(!ok);
        // A refusal leaves no lines at all, not even those decoded before the bad byte.
        QVERIFY(lines.isEmpty());
        QVERIFY2(error.contains(u"UTF-8"), qPrintable(error));
    }

    void unreadableFile_isRefused()
    {
        TLeitorRemessa reader;
        const Feito read = reader.Le_Arquivo_UTF8(m_dir.filePath(QStringLiteral("nao-existe.txt")));
        // A file that does not exist is reported as Ausente, not as a content failure.
        QCOMPARE(situacao(read), situacao(Falha::Codigo::Ausente));
        QVERIFY(!read.falha().mensagem.isEmpty());
    }

    // Chunks end at arbitrary bytes: a character, a CR LF or the BOM may straddle two of them.
    void chunkBoundaries_data()
    {
        QTest::addColumn<int>("shift");
        for (int shift : {-5, -4, -3, -2, -1, 0, 1, 2})
            QTest::addRow("shift %d", shift) << shift;
    }
    void chunkBoundaries()
    {
        QFETCH(int, shift);
        const qsizetype boundary = qsizetype(Utf8LineReader::kChunkSize);
        // shift moves the multi-byte character and the CR LF after it across the first chunk's
        // end. For example, shift -2 ends the chunk two bytes into the three-byte character, and
        // shift -4 leaves CR as the chunk's last byte with LF starting the next chunk.
        QByteArray bytes(boundary + shift, 'A');
        bytes += "\xE2\x82\xAC\r\n\xF0\x9F\x98\x80Z\r\nFIM";
        bool ok = false;
        const QStringList lines = readLines(bytes, &ok);
        QVERIFY(ok);
        QCOMPARE(lines.size(), 3);
        // The first line is the boundary + shift letters plus the one character that follows them.
        QCOMPARE(lines[0].size(), boundary + shift + 1);
        QVERIFY(lines[0].endsWith(u'\u20AC'));
        // The four-byte character is one character with no code-page form, so it becomes a single
        // '?'.
        QCOMPARE(lines[1], s("?Z"));
        QCOMPARE(lines[2], s("FIM"));

        // A sequence cut off by a line end just before the chunk end must still be refused.
        QByteArray broken(boundary - 1, 'A');
        broken += "\xE2\x82\n";
        readLines(broken, &ok);
        QVERIFY(!ok);
    }

    void leLinha_codePageRoundTrip()
    {
        // € and Š exist in the code page; ā and ☃ do not; U+1F600 is one character; U+0081 is kept.
        const QStringList lines = readLines(QByteArray("\xE2\x82\xAC\xC5\xA0\xC4\x81\xE2\x98\x83\xF0\x9F\x98\x80\xC2\x81"
                                                       "\xC2\x80\xC3\xA7\n"));
        // Each character with no code-page form becomes one '?', however many UTF-8 bytes it took.
        QCOMPARE(lines, QStringList{s("€Š???\u0081?ç")});
    }

    // A sink that asks for UTF-8 gets each line as stored, with its length in characters.
    void utf8Sink_keepsTheStoredBytes_data()
    {
        QTest::addColumn<int>("chunk");
        QTest::newRow("one chunk") << int(Utf8LineReader::kChunkSize);
        // With 4-byte chunks, most multi-byte characters and the CR LF pairs are split across
        // reads.
        QTest::newRow("4-byte chunks") << 4;
    }
    void utf8Sink_keepsTheStoredBytes()
    {
        QFETCH(int, chunk);
        struct Lines : Utf8LineReader::Sink
        {
            QList<QByteArray> lines;
            QList<qint64> columns;
            QList<qint64> starts;
            void lineStart(std::int64_t offset) override { starts.append(qint64(offset)); }
            void line(std::string_view bytes, std::int64_t n) override
            {
                lines.append(QByteArray(bytes.data(), qsizetype(bytes.size())));
                columns.append(qint64(n));
            }
            // Asking for UTF-8 makes line receive the stored bytes instead of the code-page
            // conversion that other sinks get.
            bool keepsUtf8() const override { return true; }
        } sink;
        // The explicit length of 27 keeps the NUL byte inside the second line.
        QByteArray bytes("\xEF\xBB\xBF\xC4\x81\xE2\x98\x83\xF0\x9F\x98\x80\xC3\xA7\r\nA\0B\r\n\r\nFIM\n", 27);
        QBuffer device(&bytes);
        QVERIFY(device.open(QIODevice::ReadOnly));
        const auto result = Utf8LineReader::readDevice(device, sink, SIZE_MAX, std::size_t(chunk));
        QCOMPARE(situacao(result.outcome), kFeito);
        QCOMPARE(sink.lines, (QList<QByteArray>{QByteArray("\xC4\x81\xE2\x98\x83\xF0\x9F\x98\x80\xC3\xA7"),
                                                QByteArray("A\0B", 3), QByteArray(), QByteArray("FIM")}));
        // Columns count characters: the first line is 11 bytes but only 4 characters.
        QCOMPARE(sink.columns, (QList<qint64>{4, 3, 0, 3}));
        // Where each line starts in the file: past the mark, past the whole CR LF before it.
        QCOMPARE(sink.starts, (QList<qint64>{3, 16, 21, 23}));

        QByteArray ends("A\rB\n\nC");
        QBuffer lineEnds(&ends);
        QVERIFY(lineEnds.open(QIODevice::ReadOnly));
        sink.starts.clear();
        QCOMPARE(situacao(Utf8LineReader::readDevice(lineEnds, sink, SIZE_MAX, std::size_t(chunk)).outcome), kFeito);
        // Each start is one past the previous line's end byte. A is at 0 and CR at 1, so B starts
        // at 2, LF at 3 ends B, the empty line starts at 4 and ends at its LF, and C is at 5.
        QCOMPARE(sink.starts, (QList<qint64>{0, 2, 4, 5}));

        QByteArray latin1("OK\nJOS\xC9\n");
        QBuffer refused(&latin1);
        QVERIFY(refused.open(QIODevice::ReadOnly));
        const auto bad = Utf8LineReader::readDevice(refused, sink, SIZE_MAX, std::size_t(chunk));
        QCOMPARE(situacao(bad.outcome), situacao(Falha::Codigo::Conteudo));
        // Offsets are 0-based: O0 K1 LF2 J3 O4 S5, then the lead byte at 6 and the LF at 7 that
        // cannot continue it.
        QCOMPARE(bad.errorOffset, std::int64_t(7)); // the byte that breaks the sequence
        QCOMPARE(bad.errorStart, std::int64_t(6));  // where the broken character starts
        QVERIFY(bad.outcome.falha().mensagem.contains(
            QStringLiteral("deslocamento 6"))); // the one numbering of every refusal
        QCOMPARE(bad.errorLine, std::int64_t(2));
        QCOMPARE(bad.errorColumn, std::int64_t(4));

        // Columns count characters, not bytes; a CR alone ends a line too.
        QByteArray misto("A\r\xC3\xA7\xE2\x82\xAC\xFFZ");
        QBuffer misturado(&misto);
        QVERIFY(misturado.open(QIODevice::ReadOnly));
        const auto ff = Utf8LineReader::readDevice(misturado, sink, SIZE_MAX, std::size_t(chunk));
        QCOMPARE(ff.errorStart, std::int64_t(7));
        QCOMPARE(ff.errorLine, std::int64_t(2));
        QCOMPARE(ff.errorColumn, std::int64_t(3));
    }

    // Chunks read and decoded on one helper thread and hashed on another give the same lines, the
    // same verdict and the same digest as one thread: an unfinished character is carried into the
    // next chunk, no slot is refilled while it is still being hashed, and the chunks keep their order.
    void helperThreads_sameLinesVerdictAndDigest_data()
    {
        QTest::addColumn<int>("chunk");
        QTest::addColumn<QByteArray>("bytes");
        QByteArray text;
        for (int i = 0; i < 300; ++i)
            text += "JOS\xC3\x89 CONCEI\xC3\x87\xC3\x83O \xE2\x82\xAC" + QByteArray::number(i) + "\xF0\x9F\x98\x80\r\n";
        const auto broken = [&text](qsizetype at, const char *bad) {
            QByteArray b = text;
            return b.insert(at, bad);
        };
        // A chunk of 5 splits almost every multi-byte character and CR LF. 4096 holds many lines
        // per chunk.
        for (const int chunk : {5, 64, 4096}) {
            QTest::addRow("valid, chunk %d", chunk) << chunk << text;
            QTest::addRow("bad byte at the very end, chunk %d", chunk) << chunk << text + "\xFF";
            QTest::addRow("cut sequence at the end, chunk %d", chunk) << chunk << text + "\xE2\x82";
            QTest::addRow("bad byte in the middle, chunk %d", chunk) << chunk << broken(text.size() / 2, "\x80");
            // The lead byte ends the first chunk, its broken continuation starts the second.
            QTest::addRow("bad sequence across chunks, chunk %d", chunk) << chunk << broken(chunk - 1, "\xC3\x28");
        }
        QTest::newRow("byte-order mark, chunk 5") << 5 << "\xEF\xBB\xBF" + text;
    }
    void helperThreads_sameLinesVerdictAndDigest()
    {
        QFETCH(int, chunk);
        QFETCH(QByteArray, bytes);
        struct Lines : Utf8LineReader::Sink
        {
            QCryptographicHash hash{QCryptographicHash::Sha1};
            QList<QByteArray> lines;
            QList<qint64> columns;
            QList<qint64> starts;
            std::size_t chunkBytes = 0;
            void lineStart(std::int64_t offset) override { starts.append(qint64(offset)); }
            // bytes receives the raw input. Its digest must equal the SHA-1 of the whole buffer,
            // refused files included, so each byte must arrive once and in order.
            void bytes(const char *data, std::size_t size) override { hash.addData(QByteArrayView(data, qsizetype(size))); }
            void line(std::string_view win1252, std::int64_t n) override
            {
                lines.append(QByteArray(win1252.data(), qsizetype(win1252.size())));
                columns.append(n);
            }
            bool chunkDone(std::size_t size) override
            {
                chunkBytes += size;
                // Returning true lets the reading go on to the next chunk.
                return true;
            }
        };
        const auto read = [&](Lines &sink, bool beside) {
            QBuffer device(&bytes);
            if (!device.open(QIODevice::ReadOnly))
                qFatal("QBuffer");
            return beside ? Utf8LineReader::readDeviceBeside(device, sink, SIZE_MAX, std::size_t(chunk))
                          : Utf8LineReader::readDevice(device, sink, SIZE_MAX, std::size_t(chunk));
        };
        Lines own;
        const auto expected = read(own, false);
        Lines beside;
        const auto batched = read(beside, true);
        QCOMPARE(situacao(batched.outcome), situacao(expected.outcome));
        // Compares the whole outcome, not only its kind from situacao.
        QVERIFY(batched.outcome == expected.outcome);
        QCOMPARE(batched.lines, expected.lines);
        QCOMPARE(batched.errorOffset, expected.errorOffset);
        QCOMPARE(batched.errorStart, expected.errorStart);
        QCOMPARE(batched.errorLine, expected.errorLine);
        QCOMPARE(batched.errorColumn, expected.errorColumn);
        QCOMPARE(beside.lines, own.lines);
        QCOMPARE(beside.columns, own.columns);
        QCOMPARE(beside.starts, own.starts);
        const QByteArray digest = QCryptographicHash::hash(bytes, QCryptographicHash::Sha1);
        QCOMPARE(own.hash.result(), digest);
        QCOMPARE(beside.hash.result(), digest);
        // Every byte is counted once by the chunks, whichever thread read them.
        QCOMPARE(own.chunkBytes, std::size_t(bytes.size()));
        QCOMPARE(beside.chunkBytes, std::size_t(bytes.size()));
    }

    // With the decoding on a helper thread, a sink that stops the reading, or throws, still ends
    // it at once and cleanly: the helper is stopped and joined, nothing waits for ever.
    void helperThread_cancelAndThrowEndTheReading()
    {
        QByteArray text;
        for (int i = 0; i < 5000; ++i)
            text += "LINHA " + QByteArray::number(i) + " JOS\xC3\x89\n";
        struct Stops : Utf8LineReader::Sink
        {
            int seen = 0;
            int limit = 0;
            bool throws = false;
            void line(std::string_view, std::int64_t) override
            {
                // Throws on the limit-th line, but only for the throwing sink.
                if (++seen == limit && throws)
                    throw std::bad_alloc();
            }
            // Returning false cancels the reading. The throwing sink always returns true, so only
            // its exception ends its reading.
            bool chunkDone(std::size_t) override { return throws || seen < limit; }
        };
        const auto read = [&text](Stops &sink) {
            QBuffer device(&text);
            if (!device.open(QIODevice::ReadOnly))
                qFatal("QBuffer");
            // Chunks of 64 bytes hold only a few lines of roughly 14 to 17 bytes each.
            return Utf8LineReader::readDeviceBeside(device, sink, SIZE_MAX, 64);
        };
        Stops cancels;
        cancels.limit = 10;
        QCOMPARE(situacao(read(cancels).outcome), situacao(Falha::Codigo::Cancelada));
        // The reading stops after the chunk at hand, far short of the 5000 lines in the file.
        QVERIFY(cancels.seen < 100); // the chunk at hand, not the file

        Stops throws;
        throws.limit = 10;
        throws.throws = true;
        QVERIFY_THROWS_EXCEPTION(std::bad_alloc, read(throws));
        // Exactly 10 lines were seen, which shows that no line was handed over after the throw.
        // The exception itself reaches the caller of readDeviceBeside.
        QCOMPARE(throws.seen, 10);
    }

    void numeroRemessa_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("number");
        // The number comes from the sixth underscore piece of the file name, after the extension
        // is cut at the last dot. It is read as leading blanks, an optional sign and digits,
        // stopping at the first other character. No digit, or a value beyond int32, gives 0.
        QTest::newRow("piece 5 is 05") << s("/d/QLDO_REM_2026_0456_X_05.txt") << 5;
        QTest::newRow("four pieces") << s("/d/A_B_C_D.txt") << 0;
        QTest::newRow("12AB") << s("A_B_C_D_E_12AB.txt") << 12;
        QTest::newRow("leading blanks and sign") << s("A_B_C_D_E_  -7x.txt") << -7;
        QTest::newRow("plus sign") << s("A_B_C_D_E_+8.txt") << 8;
        QTest::newRow("no digit") << s("A_B_C_D_E_X9.txt") << 0;
        QTest::newRow("out of range") << s("A_B_C_D_E_2147483648.txt") << 0;
        QTest::newRow("int32 max") << s("A_B_C_D_E_2147483647.txt") << 2147483647;
        QTest::newRow("extension at last dot") << s("A_B_C_D_E_3.v2.txt") << 3;
        // Only the file name is split, so the dot in the folder is ignored, and a name with no
        // extension still works.
        QTest::newRow("dots in folder") << s("/x.y/A_B_C_D_E_4") << 4;
        // An empty piece still counts, so 6 is still the sixth piece.
        QTest::newRow("empty piece between") << s("A__C_D_E_6.txt") << 6;
    }
    void numeroRemessa()
    {
        QFETCH(QString, path);
        QFETCH(int, number);
        QCOMPARE(TLeitorRemessa::Le_Numero_Remessa(path), number);
    }

    void montaRegistro_cutsTheNormalisedLine()
    {
        const QString line = line375({{1, "0456"},
                                      {5, "joão conceição-araújo"},
                                      {55, "MÃE D'ÁVILA"},
                                      {155, "m"},
                                      {181, "2"},
                                      {182, "3"},
                                      {183, "n"},
                                      {201, "01022005"},
                                      {365, "12345678909"}});
        const QByteArray bytes = Win1252::fromUnicode(line);
        TNodeEstudante record;
        // Set to true first so that the test sees Monta_Registro clear it.
        record.boo_criticado = true;
        TLeitorRemessa::Monta_Registro(std::string_view(bytes.constData(), std::size_t(bytes.size())), record);
        QCOMPARE(text(record.str_escola), s("0456"));
        // Accents are stripped, letters are upper-cased, the hyphen becomes a blank, and the field
        // is padded to 50.
        QCOMPARE(text(record.str_nome), s("JOAO CONCEICAO ARAUJO").leftJustified(50));
        // The apostrophe becomes a blank, as the hyphen did in the name.
        QCOMPARE(text(record.str_mae), s("MAE D AVILA").leftJustified(50));
        QCOMPARE(text(record.str_sexo), s("M"));
        // turno comes from column 183. Columns 181 and 182 fill fields this test does not check.
        QCOMPARE(text(record.str_turno), s("N"));
        QCOMPARE(text(record.str_nascimento), s("01022005"));
        QCOMPARE(text(record.str_cpf), s("12345678909"));
        QCOMPARE(text(record.str_qtd_colunas), s("375"));
        // boo_qtd_colunas is raised only when the line is not exactly 375 columns long.
        // str_qtd_colunas holds that length as text.
        QVERIFY(!record.boo_qtd_colunas);
        QVERIFY(!record.boo_criticado);
    }

    void montaRegistro_lineLengths_data()
    {
        QTest::addColumn<int>("length");
        QTest::addColumn<QString>("cpf");
        QTest::newRow("375") << 375 << s("99999999999");
        QTest::newRow("376") << 376 << s("99999999999");
        // The CPF occupies columns 365 to 375, so a 374-column line keeps only 10 of its digits.
        QTest::newRow("374") << 374 << s("9999999999");
        QTest::newRow("blank line") << 0 << QString();
        QTest::newRow("ends inside the name") << 10 << QString();
    }
    void montaRegistro_lineLengths()
    {
        QFETCH(int, length);
        QFETCH(QString, cpf);
        const QByteArray bytes(length, '9');
        TNodeEstudante record;
        TLeitorRemessa::Monta_Registro(std::string_view(bytes.constData(), std::size_t(bytes.size())), record);
        QCOMPARE(text(record.str_qtd_colunas), QString::number(length));
        QCOMPARE(record.boo_qtd_colunas, length != 375);
        QCOMPARE(text(record.str_cpf), cpf);
        // Fields are cut at the line end: a 10-column line still fills all 4 school columns, and a
        // blank line fills none.
        QCOMPARE(record.str_escola.size(), std::size_t(qMin(length, 4)));
        // Sexo is column 155. When the line is too short to reach it, character() gives '\0'.
        QCOMPARE(record.str_sexo.character(), length >= 155 ? '9' : '\0');
    }

    // A line of 375 accented letters takes 750 bytes but has 375 columns.
    void accentedLine_has375Columns()
    {
        // Each É is two UTF-8 bytes but one code-page byte, so the stored line is 375 bytes and
        // has 375 columns.
        const QString line(375, QChar(0x00C9));
        bool ok = false;
        const QStringList lines = readLines(line.toUtf8() + "\r\n", &ok);
        QVERIFY(ok);
        const QByteArray bytes = Win1252::fromUnicode(lines.at(0));
        TNodeEstudante record;
        TLeitorRemessa::Monta_Registro(std::string_view(bytes.constData(), std::size_t(bytes.size())), record);
        QVERIFY(!record.boo_qtd_colunas);
        // Normalisation turns each É into E, so the CPF field is eleven E's.
        QCOMPARE(text(record.str_cpf), QString(11, u'E'));
    }

    void duplicates_data()
    {
        QTest::addColumn<QStringList>("cpfs");
        QTest::addColumn<QList<bool>>("flagged");
        QTest::newRow("second and later") << QStringList{s("12345678909"), s("11144477735"), s("12345678909"),
                                                         s("12345678909")}
                                          << QList<bool>{false, false, true, true};
        // All zeros and all blanks are never recorded, so repeating them never raises the flag.
        QTest::newRow("zeros never recorded") << QStringList{s("00000000000"), s("00000000000")}
                                              << QList<bool>{false, false};
        QTest::newRow("blanks never recorded") << QStringList{s("           "), s("           ")}
                                               << QList<bool>{false, false};
        // Check digits are not validated, so an invalid CPF is still tracked as a repeat.
        QTest::newRow("invalid CPFs count too") << QStringList{s("12345678900"), s("12345678900")}
                                                << QList<bool>{false, true};
        // The whole 11-character text is compared, so the blank's position matters: only the third
        // entry matches the first.
        QTest::newRow("whole text with blanks") << QStringList{s("1234567890 "), s(" 1234567890"), s("1234567890 ")}
                                                << QList<bool>{false, false, true};
        QTest::newRow("letter case ignored") << QStringList{s("abc45678909"), s("ABC45678909")}
                                             << QList<bool>{false, true};
        // A field shorter than 11 characters is compared as it stands.
        QTest::newRow("short field") << QStringList{s("123"), s("123")} << QList<bool>{false, true};
    }
    void duplicates()
    {
        QFETCH(QStringList, cpfs);
        QFETCH(QList<bool>, flagged);
        TLeitorRemessa reader;
        // The second pass repeats the same flags, which shows that Reinicia cleared every CPF of
        // the first pass.
        for (int pass = 0; pass < 2; ++pass) { // a new load forgets the CPFs of the previous one
            reader.Reinicia();
            for (qsizetype i = 0; i < cpfs.size(); ++i) {
                TNodeEstudante record;
                record.str_cpf.assign(QStringView(cpfs[i]));
                reader.verificaCpfDuplicado(record);
                QCOMPARE(record.boo_cpf_duplicado, flagged[i]);
            }
        }
    }

    void duplicates_manyDistinctCpfs()
    {
        TLeitorRemessa reader;
        TNodeEstudante record;
        for (int i = 1; i <= 50000; ++i) {
            // Zero-padded to 11 characters, this gives 50000 distinct CPFs that the set must never
            // confuse.
            record.str_cpf.assign(QStringView(QString::number(i).rightJustified(11, u'0')));
            reader.verificaCpfDuplicado(record);
            QVERIFY(!record.boo_cpf_duplicado);
        }
        record.str_cpf.assign(QStringView(s("00000012345")));
        reader.verificaCpfDuplicado(record);
        // This CPF is the padded form of 12345, already inserted in the loop, so it is a repeat.
        QVERIFY(record.boo_cpf_duplicado);
    }

    // The table keeps a number as a few bits beside its slot: across every growth it must still
    // tell each number seen from each one not seen, the smallest and largest included.
    void cpfSet_agreesWithAPlainSetAcrossGrowth()
    {
        CpfSet set;
        std::unordered_set<std::uint64_t> seen;
        // A fixed seed makes every run draw the same numbers, so a failure can be repeated.
        QRandomGenerator random(20261213);
        const auto text = [](std::uint64_t n) { return QByteArray::number(qulonglong(n)).rightJustified(11, '0'); };
        for (int i = 0; i < 300000; ++i) {
            // Half new numbers, half drawn again from a small range, so both answers come often.
            const std::uint64_t n = i == 0   ? 0
                                    : i == 1 ? 99999999999ull
                                    : i % 2  ? std::uint64_t(random.bounded(qint64(100000000000ll)))
                                             : std::uint64_t(random.bounded(qint64(200000)));
            const QByteArray key = text(n);
            // insert returns true when the key was already present, the opposite of
            // std::unordered_set::insert's second field.
            set.prefetch(std::string_view(key.constData(), std::size_t(key.size())));
            const bool again = set.insert(std::string_view(key.constData(), std::size_t(key.size())));
            QCOMPARE(again, !seen.insert(n).second);
        }
        // The sizes must agree, which shows that no distinct number was merged into another.
        QCOMPARE(set.size(), seen.size());
        // The first two, from the smallest table, are still found in the largest.
        for (const std::uint64_t n : {std::uint64_t(0), std::uint64_t(99999999999ull)}) {
            const QByteArray key = text(n);
            QVERIFY(set.insert(std::string_view(key.constData(), std::size_t(key.size()))));
        }
    }

    void schoolCode_isFirstNonBlank()
    {
        TLeitorRemessa reader;
        // Blank and empty codes are skipped. The first non-blank code is kept and later ones are
        // ignored.
        for (const char *code : {"    ", "", "0123", "0999"}) {
            TNodeEstudante record;
            record.str_escola.assign(std::string_view(code));
            reader.guardaCodEscola(record);
        }
        QCOMPARE(text(reader.Str_CodEsc), s("0123"));
        reader.Reinicia();
        // Reinicia clears the school code together with the rest of the per-load state.
        QVERIFY(reader.Str_CodEsc.empty());
    }
};

// No widget is used, so the tests run without a GUI application.
QTEST_GUILESS_MAIN(TestLeitorRemessa)
#include "TestLeitorRemessa.moc"
