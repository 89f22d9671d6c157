#pragma once

#include "FromForm.h"

#include "pipeline/RemessaCarregada.h"

#include <QString>

#include <functional>
#include <memory>

class ESisErro;
class ElidedLabel;
class QFrame;
class QLabel;
class QProgressBar;
class QSplitter;
class QStatusBar;
class TEdicaoGrade;
class TFerramentasGrade;
class TGradeEstudantes;
class TImpressaoRemessa;
class TIndicadorCarga;
class TMostradorCarga;
class TPngSpeedButtonKeyLabel;

// The main window: open a submission (F8), see it in the grid, critique it (F10), view the raw
// file (F9) and preview the listing and the cover sheet (F11, F12). It wires the parts together;
// the grid, the indicator, the load's progress, the fault tools and dropping a file are units
// of their own.
class Tfrm_ler_arq final : public TForm
{
    Q_OBJECT

public:
    explicit Tfrm_ler_arq(QWidget *parent = nullptr);
    ~Tfrm_ler_arq() override;

    // Where the viewer and the two previews plug in. Each is called only after its command's
    // own checks passed: a file chosen (F9), or a valid-student table with rows (F11, F12).
    using TVisualizador = std::function<void(Tfrm_ler_arq &janela, const QString &caminho)>;
    using TRelatorio = std::function<void(Tfrm_ler_arq &janela)>;
    // Opens the critique report through the desktop; false when nothing could open it.
    using TAbreRelatorio = std::function<bool(const QString &caminho)>;
    void setVisualizador(TVisualizador visualizador) { m_visualizador = std::move(visualizador); }
    void setAbreRelatorio(TAbreRelatorio abre) { m_abreRelatorio = std::move(abre); }
    void setListagem(TRelatorio listagem) { m_listagem = std::move(listagem); }
    void setFolhaRosto(TRelatorio folhaRosto) { m_folhaRosto = std::move(folhaRosto); }

    // The working state of the submission, for the report handlers.
    const QString &version() const { return m_version; }
    const TRemessaCarregada &remessa() const { return m_remessa; }
    const TEstadoRemessa &estado() const { return m_remessa.estado(); }
    const TCdsDados &cds_dados() const { return m_remessa.cds_dados(); }
    const QString &Str_Nome_Crit() const { return m_strNomeCrit; }
    // The file label's caption with its ends trimmed: the current submission, or empty.
    QString caminhoArquivo() const;
    // A load or a critique scan is running.
    bool ocupado() const { return m_ocupado; }

    // Commands.
    void bt_AbrirArquivoClick();
    // F8 without its dialog: the file given on the command line or by the desktop's "Abrir com".
    void abreArquivo(const QString &caminho);
    void bt_ViewClick();
    void bt_CriticarArquivoClick();
    void bt_ImprimirListagemClick();
    void bt_ImprimirFolhaRostoClick();
    void Limpar();
    // The load of the file named by the file label; errors leave it as exceptions.
    void Carrega_Remessa();

    // The parts, for the tests and the benchmark.
    TGradeEstudantes *grade() const { return vt_estudante; }
    TIndicadorCarga *indicador() const { return lb_Carreg; }
    TFerramentasGrade *ferramentas() const { return m_ferramentas; }
    TEdicaoGrade *edicao() const { return m_edicao; }
    // How often the last load repainted its progress.
    int repinturasDaCarga() const { return m_repinturasCarga; }

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    class Ocupacao;

    void montaBarraSuperior();
    void montaBarraInferior();
    TPngSpeedButtonKeyLabel *novoBotao(const char *nome, const QString &tecla, const QString &dica,
                                       const QPixmap &figura, QSize tamanho);
    void od_FileClose();
    void limpaGrade();
    void esvaziaJanela();
    void carregaArquivo(const QString &caminho);
    void concluiCarga();
    void ofereceConversao(const QString &caminho, const ESisErro &recusa);
    void fimDaCritica(bool escrito);
    // With corrections not yet in a copy, the command (oQue: "A crítica (F10)") would mix the rows
    // on screen with the file on disk: it offers to save the corrected copy, which then opens, and
    // true means the command goes on with the copy; false, it was refused with naoFeito's words.
    bool naCopiaGravada(const QString &oQue, const QString &naoFeito);
    void ajustaPainel();
    void setImpressao(bool habilitada);
    // F11 and F12 by the last critique's rule, as the records stand now; off before a critique.
    void atualizaImpressao();
    // A new command: nothing the last one wrote in the status bar stays, the bar starts at 0.
    void novoComando();
    // The caption, with a leading "*" while edits are not saved in a corrected copy.
    void atualizaTitulo();
    // The last critique's words in the status bar, or that corrections made them out of date.
    void atualizaDitoDaCritica();

    QString m_version;
    TRemessaCarregada m_remessa;
    QString m_strNomeCrit;
    QString m_ditoDaCritica; // the status bar's words about the last critique, while they stand
    bool m_ocupado = false;
    bool m_mostrada = false;
    QString m_titulo;
    int m_repinturasCarga = 0;

    TVisualizador m_visualizador;
    TRelatorio m_listagem;
    TRelatorio m_folhaRosto;
    TAbreRelatorio m_abreRelatorio;
    std::unique_ptr<TImpressaoRemessa> m_impressao;

    QFrame *pl_1 = nullptr;
    QLabel *lb_2 = nullptr;
    QFrame *lb_File_b = nullptr;
    ElidedLabel *lb_File = nullptr;
    TPngSpeedButtonKeyLabel *bt_AbrirArquivo = nullptr;
    TPngSpeedButtonKeyLabel *bt_View = nullptr;
    TPngSpeedButtonKeyLabel *bt_SalvarCopia = nullptr;
    TGradeEstudantes *vt_estudante = nullptr;
    QFrame *Panel3 = nullptr;
    QFrame *Panel4 = nullptr;
    QLabel *lb_R1 = nullptr;
    QLabel *lb_Quantidade = nullptr;
    QLabel *lb_R2 = nullptr;
    QLabel *lb_NomeAluno = nullptr;
    QProgressBar *pBar = nullptr;
    TPngSpeedButtonKeyLabel *bt_CriticarArquivo = nullptr;
    TPngSpeedButtonKeyLabel *bt_ImprimirListagem = nullptr;
    TPngSpeedButtonKeyLabel *bt_ImprimirFolhaRosto = nullptr;
    QStatusBar *sb_Legenda = nullptr;
    // Where the last critique wrote its report; hints cover it only while the pointer is on them.
    ElidedLabel *lb_Relatorio = nullptr;
    TIndicadorCarga *lb_Carreg = nullptr;
    TFerramentasGrade *m_ferramentas = nullptr;
    TEdicaoGrade *m_edicao = nullptr;
    QSplitter *m_divisor = nullptr;
};
