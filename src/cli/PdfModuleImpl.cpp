// The batch command's PDF module (see PdfModule.h).
#include "PdfModule.h"

#include "reports/RecursosImplantacao.h"
#include "reports/RelatoriosRemessa.h"

#include <QGuiApplication>

namespace {

class PdfModuleImpl final : public PdfModule
{
public:
    std::unique_ptr<QCoreApplication> aplicacao(int &argc, char **argv) const override
    {
        // The application is built first, and then the program's fonts are loaded; the caller owns
        // the application from here on.
        auto app = std::make_unique<QGuiApplication>(argc, argv);
        CarregaFontesDoPrograma();
        return app;
    }

    QStringList fontesAusentes() const override { return FontesAusentes(); }

    Feito exporta(const Pedido &pedido, TAlunosImpressos &alunos) const override
    {
        // Maps the interface's Tipo onto the report library's TTipoRelatorio: any value other than
        // Listagem gives FolhaRosto.
        return GravaRelatorioPdf(pedido.tipo == Tipo::Listagem ? TTipoRelatorio::Listagem : TTipoRelatorio::FolhaRosto,
                                 alunos, pedido.digital_signature, pedido.caminhoRemessa, pedido.saida);
    }
};

} // namespace

extern "C" Q_DECL_EXPORT const PdfModule *CARTELIX_PDF_MODULE_ENTRY()
{
    // Built on the first call; every caller gets the same address for as long as the library is
    // loaded.
    static const PdfModuleImpl modulo;
    return &modulo;
}
