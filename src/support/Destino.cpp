/*
 * Works out every key by which the file a path names is compared with another. The constructor
 * fills all the fields in one pass. It adds a device-and-inode key for the file and one for the
 * link itself, then a folder-entry key from the folder's identity and the name. When no inode key
 * came first, it also adds the canonical path. mesmoQue then matches two objects on any shared
 * key.
 */
#include "Destino.h"

#include "PathText.h"
#include "os/Files.h"

#include <QDir>
#include <QFileInfo>

namespace {

// Joins the numbers as "device:inode"; device 2049 and inode 17 give "2049:17".
QString identidade(std::uint64_t device, std::uint64_t inode)
{
    return QString::number(device) + u':' + QString::number(inode);
}

} // namespace

TDestino::TDestino(const QString &caminho) : m_caminho(PathText::absoluteAsGiven(caminho))
{
    const QString pasta = PathText::folderAsGiven(m_caminho);
    // The name is whatever follows the last '/', so a path ending in '/' has an empty name and
    // gets no folder-entry key.
    m_nome = m_caminho.mid(m_caminho.lastIndexOf(u'/') + 1);
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    // device and inode are read only after a call reports success, so values left over from one
    // call never reach a key.
    if (Os::identityOf(pasta, device, inode))
        m_pasta = identidade(device, inode);
    // The file and the link each add an 'i' key; if both give the same text, the duplicate is
    // harmless because matching only asks whether a key is present.
    if (Os::identityOf(m_caminho, device, inode))
        m_chaves.append(u'i' + identidade(device, inode));
    if (Os::linkIdentityOf(m_caminho, device, inode))
        m_chaves.append(u'i' + identidade(device, inode));
    if (!m_pasta.isEmpty() && !m_nome.isEmpty())
        m_chaves.append(entradaVizinha(m_nome));
    // A file that exists is known by its device and inode; one still to be written by the
    // canonical path it will have.
    if (m_chaves.isEmpty() || !m_chaves.constFirst().startsWith(u'i')) {
        // canonicalFilePath is empty when the folder does not exist, and then the cleaned path
        // stands in, so an output in a folder yet to be made still gets a key.
        const QString canonica = QFileInfo(pasta).canonicalFilePath();
        m_chaves.append(u'c' + (canonica.isEmpty() ? QDir::cleanPath(pasta) : canonica) + u'/' + m_nome);
    }
}

QString TDestino::entradaVizinha(const QString &nome) const
{
#ifdef Q_OS_WIN
    // "A.txt" and "a.txt" are one file there.
    return m_pasta.isEmpty() ? QString() : u'e' + m_pasta + u'/' + nome.toCaseFolded();
#else
    return m_pasta.isEmpty() ? QString() : u'e' + m_pasta + u'/' + nome;
#endif
}

// A default-constructed object has no keys and so matches nothing.
bool TDestino::mesmoQue(const TDestino &outro) const
{
    for (const QString &chave : m_chaves) {
        if (outro.m_chaves.contains(chave))
            return true;
    }
    return false;
}

QString MensagemDestinoERemessa(const QString &escolhido)
{
    return QStringLiteral("O arquivo %1 é o arquivo de remessa aberto e não pode ser substituído pela exportação; "
                          "escolha outro nome.")
        .arg(escolhido);
}
