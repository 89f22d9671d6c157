// The module the batch command loads for its printed outputs (see ExportadorPdf.h).
#include "ExportadorPdf.h"

#include "reports/RecursosImplantacao.h"
#include "reports/RelatoriosRemessa.h"
#include "support/SisException.h"

#include <QGuiApplication>

namespace {

class Exportador final : public ExportadorPdf
{
public:
    std::unique_ptr<QCoreApplication> aplicacao(int &argc, char **argv) const override
    {
        return std::make_unique<QGuiApplication>(argc, argv);
    }

    QStringList fontesAusentes() const override { return FontesAusentes(); }

    QString exporta(Tipo tipo, const TCdsDados &cds_dados, const QString &digital_signature,
                    const QString &caminhoRemessa, const QString &saida) const override
    {
        try {
            return ExportaRelatorioPdf(tipo == Tipo::Listagem ? TTipoRelatorio::Listagem : TTipoRelatorio::FolhaRosto,
                                       cds_dados, digital_signature, caminhoRemessa, saida);
        } catch (const ESisErro &e) { // caught here: the module's copy of the type is its own
            return e.mensagem();
        }
    }
};

} // namespace

extern "C" Q_DECL_EXPORT const ExportadorPdf *CARTELIX_ENTRADA_EXPORTADOR_PDF()
{
    static const Exportador exportador;
    return &exportador;
}
