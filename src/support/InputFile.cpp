#include "InputFile.h"

InputFile::InputFile(const QString &path) : m_path(path)
{
    setObjectName(path); // a file opened from its descriptor has no name of its own
}

InputFile::~InputFile() = default;

Feito InputFile::openForReading()
{
    int fd = -1;
    int error = 0;
    switch (Os::openForReading(m_path, fd, m_stamp, error)) {
    case Os::OpenedAs::Missing:
        return Falha{Falha::Codigo::Ausente, QStringLiteral("Arquivo não encontrado: %1").arg(m_path), {}, 0};
    case Os::OpenedAs::NotRegular:
        return Falha{Falha::Codigo::NaoRegular, QStringLiteral("%1 não é um arquivo comum.").arg(m_path), {}, 0};
    case Os::OpenedAs::Refused:
        return Falha{Falha::Codigo::Sistema,
                     QStringLiteral("Não foi possível abrir o arquivo %1: %2").arg(m_path, Os::errorText(error)),
                     {},
                     error};
    case Os::OpenedAs::File:
        break;
    }
    m_size = qint64(m_stamp.size);
    m_at = 0;
    if (!QFile::open(fd, QIODevice::ReadOnly | QIODevice::Unbuffered, QFileDevice::AutoCloseHandle)) {
        Os::closeDescriptor(fd);
        return Falha{Falha::Codigo::Sistema,
                     QStringLiteral("Não foi possível abrir o arquivo %1: %2").arg(m_path, errorString()),
                     {},
                     0};
    }
    return {};
}

Feito InputFile::openAgain(const Os::FileStamp &recorded)
{
    if (Feito aberto = openForReading(); !aberto)
        return aberto;
    if (m_stamp.device == recorded.device && m_stamp.inode == recorded.inode)
        return {};
    close();
    return Falha{Falha::Codigo::Alterado, QStringLiteral("O arquivo %1 mudou durante a execução.").arg(m_path), {}, 0};
}

bool InputFile::seek(qint64 pos)
{
    if (!QFile::seek(pos))
        return false;
    m_at = pos;
    return true;
}

bool InputFile::changedSinceOpen() const
{
    Stamp now;
    if (!isOpen() || !Os::stampOf(handle(), now) || !(now == m_stamp))
        return true;
    // Renamed over or deleted while read: the path no longer names what was read.
    std::uint64_t device = 0, inode = 0;
    if (!Os::identityOf(m_path, device, inode) || device != m_stamp.device || inode != m_stamp.inode)
        return true;
    // Bytes appended without a visible change of the stamps (coarse clocks).
    return Os::hasByteAt(handle(), m_size);
}

qint64 InputFile::readData(char *data, qint64 maxlen)
{
    // A file that keeps growing would keep the pass going: only what was there at the open.
    const qint64 room = m_size - m_at;
    if (room <= 0)
        return 0;
    const qint64 got = QFile::readData(data, maxlen < room ? maxlen : room);
    if (got > 0)
        m_at += got;
    return got;
}
