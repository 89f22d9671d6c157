#pragma once

#include <QString>

#include <cstdint>
#include <vector>

// The file a path names, as the system finds it: what an output would replace is compared with
// every input and every other output by device and inode where it exists (the file a link leads
// to and the link itself), else by its canonical folder and name. The batch command checks every
// output of a run with it, the window's export dialogs the submission shown.
class Destino
{
public:
    Destino() = default;
    explicit Destino(const QString &caminho);

    const QString &caminho() const { return m_caminho; }
    // Both name the same file, or one would replace the other.
    bool mesmoQue(const Destino &outro) const;
    // The folder entry this path's file would be renamed into: its folder's identity and its name.
    bool mesmaPastaQue(const Destino &outro) const;
    const QString &nome() const { return m_nome; }

private:
    struct Id
    {
        std::uint64_t device = 0;
        std::uint64_t inode = 0;
        bool operator==(const Id &) const = default;
    };
    QString m_caminho;
    QString m_nome;  // the name in its folder
    QString m_chave; // canonical path, or canonical folder and name when there is no file yet
    std::vector<Id> m_ids;
    std::vector<Id> m_pasta; // the folder's identity, when it exists
};

// The window's refusal of the submission shown as an export's target.
QString MensagemDestinoERemessa(const QString &escolhido);
