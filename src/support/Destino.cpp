#include "Destino.h"

#include "PathText.h"
#include "os/FileCommit.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

template<typename Id>
void identidades(const QString &caminho, std::vector<Id> &ids)
{
    for (const bool link : {false, true}) {
        Id id;
        if (Os::fileIdentity(caminho, link, id.device, id.inode))
            ids.push_back(id);
    }
}

} // namespace

Destino::Destino(const QString &caminho) : m_caminho(PathText::absoluteAsGiven(caminho))
{
    const QString pasta = PathText::folderAsGiven(m_caminho);
    m_nome = m_caminho.mid(m_caminho.lastIndexOf(u'/') + 1);
    identidades(m_caminho, m_ids);
    identidades(pasta, m_pasta);
    const QFileInfo info(m_caminho);
    if (info.exists()) {
        m_chave = info.canonicalFilePath();
    } else {
        const QString canonica = QFileInfo(pasta).canonicalFilePath();
        m_chave = (canonica.isEmpty() ? QDir::cleanPath(pasta) : canonica) + u'/' + m_nome;
    }
}

bool Destino::mesmoQue(const Destino &outro) const
{
    for (const Id &id : m_ids) {
        for (const Id &dele : outro.m_ids) {
            if (id == dele)
                return true;
        }
    }
    if (!m_nome.isEmpty() && m_nome == outro.m_nome && mesmaPastaQue(outro))
        return true;
    return !m_chave.isEmpty() && m_chave == outro.m_chave;
}

bool Destino::mesmaPastaQue(const Destino &outro) const
{
    return !m_pasta.empty() && !outro.m_pasta.empty() && m_pasta.front() == outro.m_pasta.front();
}

QString MensagemDestinoERemessa(const QString &escolhido)
{
    return QStringLiteral("O arquivo %1 é o arquivo de remessa aberto e não pode ser substituído pela exportação; "
                          "escolha outro nome.")
        .arg(escolhido);
}
