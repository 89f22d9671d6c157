#pragma once

#include "CpfsEntreArquivos.h"
#include "Spool.h"

#include "support/AtomicFile.h"
#include "support/Resultado.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <cstdio>

// The CPF list: what one machine's run hands to the cross-file step of another (--cpfs,
// --juntar-cpfs). UTF-8 text, one item a line, ended by LF:
//   cartelix-cpfs;1                     the format and its version
//   arquivo;<remessa>;<caminho>         each file that loaded, in the run's order
//   <cpf>;<linha>;<escola>;<nome>       each of its valid CPFs, in line order
//   fim;<arquivos>;<cpfs>               the counts: a list cut short is refused
// In the texts (path, school, name) '%', ';' and the control characters are written as %XX.
namespace Lote {

inline constexpr const char *kCabecalhoListaCpfs = "cartelix-cpfs;1";

// Written whole or not at all, one file at a time in the run's order.
class TGravadorListaCpfs
{
public:
    explicit TGravadorListaCpfs(QString caminho);
    ~TGravadorListaCpfs();
    TGravadorListaCpfs(const TGravadorListaCpfs &) = delete;
    TGravadorListaCpfs &operator=(const TGravadorListaCpfs &) = delete;

    Feito abre();
    // A file's section: its line, then its rows (emptied).
    void adiciona(const QString &arquivo, std::int32_t remessa, std::int64_t cpfs, Spool &linhas);
    // The counts, then the list in place.
    Feito conclui();

private:
    Falha falha(const QString &motivo) const;

    QString m_caminho;
    AtomicFile m_arquivo;
    std::FILE *m_fluxo = nullptr;
    std::int64_t m_arquivos = 0;
    std::int64_t m_cpfs = 0;
    bool m_falhou = false;
};

// Reads the lists, in order, into the cross-file step: each of their files in turn.
Feito leListasCpfs(const QStringList &listas, TCpfsEntreArquivos &cpfs);

} // namespace Lote
