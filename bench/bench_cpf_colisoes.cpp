// bench_cpf_colisoes: the whole load (signature, reader, duplicate step, validity test) of two
// submission files that differ only in their CPFs: ordinary distinct CPFs, and CPFs crafted to
// fall into the first few slots of an unseeded multiplicative hash (the kind a fixed hash
// invites). With a seeded hash both cost the same; with the fixed one the crafted file makes
// the duplicate step quadratic.
//
//     bench_cpf_colisoes [lines=1000000] [runs=5]

#include "pipeline/CargaRemessa.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

namespace {

// A valid record except for the CPF (columns 365-375).
std::string linhaBase()
{
    std::string linha(375, ' ');
    const auto set = [&](int coluna, const char *valor) { linha.replace(std::size_t(coluna - 1), std::strlen(valor), valor); };
    set(1, "0456");
    set(5, "JOAO DA SILVA");
    set(55, "MARIA DA SILVA");
    set(155, "M");
    set(156, "ENSINO MEDIO");
    set(181, "2");
    set(182, "1");
    set(183, "M");
    set(201, "15032008");
    set(209, "RUA DAS FLORES 10");
    set(259, "CENTRO");
    set(289, "QUILDOVAR");
    return linha;
}

// Numbers whose stored value (number + 1) lands, under value * 2^64/phi >> 20, in the first
// 4096 slots of every table of 4096 to 2^21 slots (one for a million lines).
std::vector<std::uint64_t> cpfsColidentes(std::size_t quantos)
{
    std::vector<std::uint64_t> cpfs;
    cpfs.reserve(quantos);
    for (std::uint64_t n = 0; cpfs.size() < quantos && n < 100000000000ull; ++n) {
        const std::uint64_t h = ((n + 1) * 0x9E3779B97F4A7C15ull) >> 20;
        if ((h & 0x1FF000ull) == 0)
            cpfs.push_back(n);
    }
    return cpfs;
}

std::vector<std::uint64_t> cpfsComuns(std::size_t quantos)
{
    std::mt19937_64 gerador(42);
    std::vector<std::uint64_t> cpfs(quantos);
    for (std::uint64_t &cpf : cpfs)
        cpf = gerador() % 100000000000ull;
    return cpfs;
}

QString escreve(const QString &caminho, const std::vector<std::uint64_t> &cpfs)
{
    std::string linha = linhaBase();
    QFile arquivo(caminho);
    if (!arquivo.open(QIODevice::WriteOnly))
        std::exit(1);
    std::string bloco;
    for (const std::uint64_t cpf : cpfs) {
        char digitos[16];
        std::snprintf(digitos, sizeof digitos, "%011llu", static_cast<unsigned long long>(cpf));
        linha.replace(364, 11, digitos);
        bloco += linha;
        bloco += "\r\n";
        if (bloco.size() > (1 << 20)) {
            arquivo.write(bloco.data(), qint64(bloco.size()));
            bloco.clear();
        }
    }
    arquivo.write(bloco.data(), qint64(bloco.size()));
    return caminho;
}

class Esquece final : public TDestinoCarga
{
public:
    TNodeEstudante &novoRegistro() override
    {
        m_registro.boo_cpf_duplicado = false;
        return m_registro;
    }
    void registroCarregado(TNodeEstudante &, bool, std::string_view, std::int64_t) override {}
    void cargaDesfeita() override {}

private:
    TNodeEstudante m_registro;
};

double mediana(const QString &caminho, int execucoes)
{
    std::vector<double> segundos;
    for (int i = 0; i < execucoes; ++i) {
        Esquece destino;
        TEstadoRemessa estado;
        const auto inicio = std::chrono::steady_clock::now();
        const Feito r = Carrega_Remessa(caminho, estado, destino);
        segundos.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - inicio).count());
        if (!r)
            std::exit(2);
    }
    std::sort(segundos.begin(), segundos.end());
    return segundos[segundos.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    const std::size_t linhas = argc > 1 ? std::size_t(std::atoll(argv[1])) : 1000000;
    const int execucoes = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
    QTemporaryDir pasta;
    const QString comum = escreve(pasta.filePath(QStringLiteral("comum.txt")), cpfsComuns(linhas));
    const QString colidente = escreve(pasta.filePath(QStringLiteral("colidente.txt")), cpfsColidentes(linhas));
    const double tComum = mediana(comum, execucoes);
    const double tColidente = mediana(colidente, execucoes);
    std::printf("carga de %zu linhas, mediana de %d: CPFs comuns %.3f s, CPFs forjados %.3f s, razão %.2f\n", linhas,
                execucoes, tComum, tColidente, tColidente / tComum);
    return 0;
}
