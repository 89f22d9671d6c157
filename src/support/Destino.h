#pragma once

#include <QString>
#include <QStringList>

// The file a path names, as the system finds it: what an output would replace is compared with
// every input and every other output by device and inode where it exists (the file a link leads
// to and the link itself), by its folder entry (the folder's device and inode, and the name), and
// by its canonical path. The batch command checks every output of a run with it, the window's
// export dialogs the submission shown.
class TDestino
{
public:
    TDestino() = default;
    explicit TDestino(const QString &caminho);

    // The path made absolute, as given.
    const QString &caminho() const { return m_caminho; }
    // The name in its folder.
    const QString &nome() const { return m_nome; }
    // The folder's identity, empty when it does not exist.
    const QString &pasta() const { return m_pasta; }
    // Two paths name the same file, or one would replace the other, when they share a key.
    const QStringList &chaves() const { return m_chaves; }
    // The key of the folder entry name would take beside this path (in the same folder).
    QString entradaVizinha(const QString &nome) const;
    bool mesmoQue(const TDestino &outro) const;

private:
    QString m_caminho;
    QString m_nome;
    QString m_pasta;
    QStringList m_chaves;
};

// The window's refusal of the submission shown as an export's target.
QString MensagemDestinoERemessa(const QString &escolhido);
