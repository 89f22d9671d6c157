#pragma once

#include "CpfsEntreArquivos.h"
#include "Spool.h"

#include "support/AtomicFile.h"
#include "support/Resultado.h"

#include <QIODevice>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <vector>
#include <string_view>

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
    Falha falha(const Falha &motivo) const;
    void escreve(std::string_view bytes);

    QString m_caminho;
    AtomicFile m_arquivo;
    std::optional<Falha> m_falha;
    std::int64_t m_arquivos = 0;
    std::int64_t m_cpfs = 0;
};

// A CPF list's lines, read through one buffer reused for the whole list. A line longer than any
// the format writes is a list out of the format: it is never held whole.
class TLinhasDaLista
{
public:
    static constexpr qsizetype kMaxLinha = qsizetype(64) << 10;
    enum class Lida { Linha, Fim, SemFimDeLinha, Longa, Erro };

    // From where the list's position is now.
    explicit TLinhasDaLista(QIODevice &lista) : m_lista(lista), m_posicao(lista.pos()) {}
    // The next line, without its LF.
    Lida proxima(QByteArray &linha);
    // Where the next line starts in the list.
    qint64 posicao() const { return m_posicao; }
    // The next line is the one that starts at byte posicao; false when the list cannot go there.
    bool vaiPara(qint64 posicao);

private:
    QIODevice &m_lista;
    std::vector<char> m_buffer = std::vector<char>(std::size_t(64) << 10);
    std::size_t m_inicio = 0;
    std::size_t m_fim = 0;
    qint64 m_posicao;
};

// Reads the lists, in order, into the cross-file step: each of their files in turn.
Feito leListasCpfs(const QStringList &listas, TCpfsEntreArquivos &cpfs);

} // namespace Lote
