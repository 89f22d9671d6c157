/*
 * Tests the file signature code: its streaming SHA-1, the digest of a file read in buffers, the
 * keyed digest, and the signature formed from it. Each result is checked against a reference built
 * from Qt's own SHA-1. The signature is the SHA-1 of the key bytes followed by the file's hex
 * digest, in uppercase. It is split into groups of four joined by dashes. Missing paths, folders
 * and devices must fail with their own codes and messages.
 */
#include "fixtures/Plataforma.h"
#include "submission/Signature.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace {

QString s(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

QString fixture(const char *name)
{
    // CARTELIX_TEST_DATA is a folder path given at build time. Fixture names are appended to it.
    return QStringLiteral(CARTELIX_TEST_DATA "/") + QString::fromUtf8(name);
}

// Reference digest from Qt's own SHA-1, independent of the OpenSSL path under test.
QString referenceSha1(const QByteArray &bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha1).toHex());
}

QString referenceSignature(const QByteArray &fileBytes)
{
    const QString keyed =
        referenceSha1(QByteArray(CARTELIX_TEST_SIGNATURE_KEY) + referenceSha1(fileBytes).toLatin1()).toUpper();
    QList<QString> groups;
    // 40 hex characters make ten groups of four; joined with nine dashes they give 49 characters.
    for (qsizetype i = 0; i < keyed.size(); i += 4)
        groups.append(keyed.mid(i, 4));
    return groups.join(u'-');
}

// Bytes that differ from block to block, so a lost or repeated buffer would show.
QByteArray pattern(qsizetype size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i)
        bytes[i] = static_cast<char>((i * 31 + i / 16384) & 0xFF);
    return bytes;
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // Succeeds only when the file opens and every byte is written.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    // A file that cannot be opened reads as no bytes.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TestSignature : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;

private slots:
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    void sha1KnownAnswers_data()
    {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QString>("expected");
        QTest::newRow("empty") << QByteArray() << s("da39a3ee5e6b4b0d3255bfef95601890afd80709");
        QTest::newRow("abc") << QByteArray("abc") << s("a9993e364706816aba3e25717850c26c9cd0d89d");
        QTest::newRow("two blocks") << QByteArray("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq")
                                    << s("84983e441c3bd26ebaae4aa1f95129e5e54670f1");
    }
    void sha1KnownAnswers()
    {
        QFETCH(QByteArray, input);
        QFETCH(QString, expected);
        Sha1 whole;
        whole.update(input.constData(), std::size_t(input.size()));
        QCOMPARE(whole.hexDigest(), expected);
        // Asking for the digest a second time must not change the result.
        QCOMPARE(whole.hexDigest(), expected); // asking again gives the same text

        Sha1 pieces; // fed one byte at a time
        // Feeding single bytes makes the hash gather its input across calls, so the result must
        // not depend on how the input is split.
        for (char c : input)
            pieces.update(&c, 1);
        QCOMPARE(pieces.hexDigest(), expected);
    }

    void fileDigest_data()
    {
        QTest::addColumn<qsizetype>("size");
        QTest::newRow("empty") << qsizetype(0);
        QTest::newRow("one byte") << qsizetype(1);
        // The sizes sit on the 16384-byte block edge of pattern() and just past it, and also span
        // several blocks with a remainder of 7 bytes.
        QTest::newRow("one buffer") << qsizetype(16384);
        QTest::newRow("one buffer and a byte") << qsizetype(16385);
        QTest::newRow("several buffers") << qsizetype(3 * 16384 + 7);
    }
    void fileDigest()
    {
        QFETCH(qsizetype, size);
        const QByteArray bytes = pattern(size);
        const QString file = m_dir.filePath(QStringLiteral("tamanho_%1.txt").arg(size));
        QVERIFY(writeFile(file, bytes));

        QCOMPARE(FileSHA1(file).valor(), referenceSha1(bytes));
        // The file's signature must equal the one rebuilt from the same bytes by the reference
        // path.
        QCOMPARE(Assina_Remessa(file).valor(), referenceSignature(bytes));
    }

    void signatureForm()
    {
        const QString signature = Assina_Remessa(fixture("assinatura_lf.txt")).valor();
        QCOMPARE(signature.size(), 49);
        QVERIFY(QRegularExpression(s("^([0-9A-F]{4}-){9}[0-9A-F]{4}$")).match(signature).hasMatch());
        // The signature of a file equals the signature formed from that file's digest.
        QCOMPARE(signature, AssinaturaDoDigest(FileSHA1(fixture("assinatura_lf.txt")).valor()));
    }

    void keyedDigest_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("key");
        QTest::newRow("ascii") << s("da39a3ee5e6b4b0d3255bfef95601890afd80709") << s("chave-de-teste");
        QTest::newRow("accents as UTF-8") << s("coração") << s("ção");
        // With an empty key, the keyed digest is the plain digest of the text's UTF-8 bytes.
        QTest::newRow("empty key") << s("texto") << QString();
    }
    void keyedDigest()
    {
        QFETCH(QString, text);
        QFETCH(QString, key);
        // The key's UTF-8 bytes come before the text's, with nothing between them.
        QCOMPARE(KeyedSHA1(text, key), referenceSha1(key.toUtf8() + text.toUtf8()));
    }

    void bytesDecide_nameAndFolderDoNot()
    {
        const QString lf = Assina_Remessa(fixture("assinatura_lf.txt")).valor();
        // The fixtures give different signatures from the LF one, because only the bytes decide
        // the result.
        QVERIFY(lf != Assina_Remessa(fixture("assinatura_crlf.txt")).valor());
        QVERIFY(lf != Assina_Remessa(fixture("assinatura_bom.txt")).valor());

        QVERIFY(QDir(m_dir.path()).mkpath(s("outra pasta")));
        const QString copy = m_dir.filePath(s("outra pasta/REMESSA_COPIA.TXT"));
        QVERIFY(QFile::copy(fixture("assinatura_lf.txt"), copy));
        // A copy under another name and folder signs the same as the original.
        QCOMPARE(Assina_Remessa(copy).valor(), lf);
        QCOMPARE(lf, referenceSignature(readFile(copy)));
    }

    void missingFile_isAusente_data()
    {
        QTest::addColumn<QString>("path");
        QTest::newRow("missing") << s("/no/such/REMESSA.TXT");
        QTest::newRow("empty path") << QString();
        // An empty path and a folder both fail as absent, like a path that does not exist.
        QTest::newRow("folder") << QDir::tempPath();
    }
    void missingFile_isAusente()
    {
        QFETCH(QString, path);
        const Resultado<QString> assinatura = Assina_Remessa(path); // a folder has no bytes to read
        QVERIFY(!assinatura);
        QCOMPARE(assinatura.falha().codigo, Falha::Codigo::Ausente);
        // The failure message names the path that was asked for.
        QVERIFY(assinatura.falha().mensagem.contains(path));
    }

    void device_isNaoRegular()
    {
        const Resultado<QString> digest = FileSHA1(plataforma::dispositivo()); // would be read without end
        QVERIFY(!digest);
        QCOMPARE(digest.falha().codigo, Falha::Codigo::NaoRegular);
        // The message is the device path followed by the fixed Portuguese text.
        QCOMPARE(digest.falha().mensagem, plataforma::dispositivo() + s(" não é um arquivo comum."));
    }
};

QTEST_GUILESS_MAIN(TestSignature)
#include "TestSignature.moc"
