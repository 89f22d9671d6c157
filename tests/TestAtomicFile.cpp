#include "support/AtomicFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

namespace {

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        qFatal("cannot write fixture");
}

} // namespace

class TestAtomicFile : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    // Nothing but the given names is left in the folder: no temporary file survives.
    void onlyThese(const QStringList &names)
    {
        QCOMPARE(QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name), names);
    }

private slots:
    void init()
    {
        QDir dir(m_dir.path());
        for (const QString &name : dir.entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot))
            dir.remove(name);
        for (const QString &name : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
            QDir(dir.filePath(name)).removeRecursively();
    }

    void commit_writesANewFileReadableByAll()
    {
        const QString target = m_dir.filePath(QStringLiteral("novo.txt"));
        AtomicFile file(m_dir.path());
        QVERIFY(file.open());
        QVERIFY(file.write("abc"));
        QVERIFY(file.device()->write("def", 3) == 3);
        QVERIFY(file.commit(target));
        QCOMPARE(readAll(target), QByteArray("abcdef"));
        QVERIFY(QFile::permissions(target) & QFile::ReadOther);
        onlyThese({QStringLiteral("novo.txt")});
    }

    void commit_replacesAndKeepsPermissions()
    {
        const QString target = m_dir.filePath(QStringLiteral("velho.txt"));
        writeFile(target, "older");
        const QFile::Permissions restricted = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser;
        QVERIFY(QFile::setPermissions(target, restricted));
        AtomicFile file(m_dir.path());
        QVERIFY(file.open());
        QVERIFY(file.write("newer"));
        QVERIFY(file.commit(target));
        QCOMPARE(readAll(target), QByteArray("newer"));
        QCOMPARE(QFile::permissions(target), restricted);
        onlyThese({QStringLiteral("velho.txt")});
    }

    // Every way of not committing leaves the older file as it was and no temporary file.
    void noCommit_keepsTheOlderFile_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("destroyed unfinished") << QStringLiteral("destroy");
        QTest::newRow("discarded") << QStringLiteral("discard");
        QTest::newRow("NUL in the name") << QStringLiteral("nul");
        QTest::newRow("target is a folder") << QStringLiteral("folder");
    }
    void noCommit_keepsTheOlderFile()
    {
        QFETCH(QString, how);
        const QString target = m_dir.filePath(QStringLiteral("velho.txt"));
        writeFile(target, "older");
        QVERIFY(QDir(m_dir.path()).mkdir(QStringLiteral("pasta")));
        {
            AtomicFile file(m_dir.path());
            QVERIFY(file.open());
            QVERIFY(file.write("newer"));
            if (how == QLatin1String("discard")) {
                file.discard();
                QVERIFY(!file.isOpen());
            } else if (how == QLatin1String("nul")) {
                QVERIFY(!file.commit(target + QChar(u'\0') + QStringLiteral("x")));
                QCOMPARE(file.failure(), AtomicFile::Failure::Prepare);
                QVERIFY(file.errorString().contains(QStringLiteral("caractere nulo")));
            } else if (how == QLatin1String("folder")) {
                QVERIFY(!file.commit(m_dir.filePath(QStringLiteral("pasta"))));
                QCOMPARE(file.failure(), AtomicFile::Failure::Replace);
                QVERIFY(!file.errorString().isEmpty());
            }
        }
        QCOMPARE(readAll(target), QByteArray("older"));
        onlyThese({QStringLiteral("velho.txt")});
    }

    void unwritableFolder_failsToOpen()
    {
        AtomicFile file(m_dir.filePath(QStringLiteral("nao-existe")));
        QVERIFY(!file.open());
        QCOMPARE(file.failure(), AtomicFile::Failure::Prepare);
        QVERIFY(!file.errorString().isEmpty());
        QVERIFY(!file.write("x"));
        QVERIFY(!file.commit(m_dir.filePath(QStringLiteral("x.txt"))));
        onlyThese({});
    }

    void temporaryName_followsTheTemplate()
    {
        AtomicFile file(m_dir.path(), QStringLiteral(".REL_XXXXXX.tmp"));
        QVERIFY(file.open());
        const QFileInfo info(qobject_cast<QFile *>(file.device())->fileName());
        QCOMPARE(info.absolutePath(), QFileInfo(m_dir.path()).absoluteFilePath());
        QVERIFY(info.fileName().startsWith(QStringLiteral(".REL_")));
        QVERIFY(info.fileName().endsWith(QStringLiteral(".tmp")));
    }
};

QTEST_GUILESS_MAIN(TestAtomicFile)
#include "TestAtomicFile.moc"
