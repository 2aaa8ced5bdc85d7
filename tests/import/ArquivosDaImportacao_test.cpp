#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/Driver.h"
#include "import/ArquivoErros.h"
#include "import/Protocolo.h"
#include "support/Arquivos.h"
#include "support/ScriptedDriver.h"
#include "support/TestDatabase.h"

namespace velt::test {
namespace {

namespace fs = std::filesystem;

// An error file takes its name only when closed, readable by owner and group only; a pass that
// stops before closing (an exception) leaves the older file of that name as it was and nothing
// unfinished beside it.
TEST(ArquivoErros, SoSubstituiOAnteriorQuandoFechadoInteiro) {
    TempDir dir;
    escreveArquivo(NomeArquivoErros(dir.path(), "2000016201203"), "ERROS DA IMPORTACAO ANTERIOR\r\n");
    {
        ArquivoErros erros(dir.path(), "2000016201203");
        erros.preparaCabecalho("CABECALHO");
        erros.mensagem(2, "Mensagem um");
        EXPECT_EQ(leArquivo(NomeArquivoErros(dir.path(), "2000016201203")),
                  "ERROS DA IMPORTACAO ANTERIOR\r\n");
        // The pass ends without closing, as when the check throws.
    }
    EXPECT_EQ(leArquivo(NomeArquivoErros(dir.path(), "2000016201203")), "ERROS DA IMPORTACAO ANTERIOR\r\n");
    EXPECT_EQ(nomesNaPasta(dir.path()), std::vector<std::string>{"E2000016201203.txt"});

    for (mode_t m : {mode_t(0), mode_t(077)}) {
        Umask u(m);
        ArquivoErros erros(dir.path(), "2000016201203");
        erros.preparaCabecalho("CABECALHO");
        erros.mensagem(2, "Mensagem um");
        erros.mensagemArquivo("Mensagem do arquivo");
        ArquivoSaida agravo(NomeArquivoAgravo(dir.path(), "2000016201203"));
        agravo.escreve("Notificacao");
        ASSERT_TRUE(erros.saida().fecha());
        ASSERT_TRUE(agravo.fecha());
        EXPECT_EQ(leArquivo(NomeArquivoErros(dir.path(), "2000016201203")),
                  "CABECALHO\r\n         2Mensagem um\r\nMensagem do arquivo\r\n");
        EXPECT_EQ(leArquivo(NomeArquivoAgravo(dir.path(), "2000016201203")), "Notificacao\r\n");
        EXPECT_EQ(modo(NomeArquivoErros(dir.path(), "2000016201203")), 0640u) << "umask " << m;
        EXPECT_EQ(modo(NomeArquivoAgravo(dir.path(), "2000016201203")), 0640u) << "umask " << m;
    }
    EXPECT_EQ(nomesNaPasta(dir.path()),
              (std::vector<std::string>{"Agr2000016201203.txt", "E2000016201203.txt"}));
}

// The drawing writes by path into the file made for it, as a PDF library does.
class Desenho : public EmissorProtocolo {
public:
    bool falha = false;
    void salvaPdf(const DadosProtocolo&, const fs::path& arquivo) override {
        escreveArquivo(arquivo, "%PDF-1.4\n%%EOF\n");
        if (falha) throw std::runtime_error("falha no desenho");
    }
};

// The protocol is drawn into a new file and takes its name whole, owner and group only; a
// drawing that fails leaves no protocol and nothing unfinished.
TEST(Protocolo, DesenhoInteiroOuNada) {
    TempDir dirtrab;
    DadosProtocolo dados;
    dados.arquivo = "2000016201203";
    dados.momento = DataHora{2012, 4, 15, 14, 30, 5};
    Desenho desenho;
    ScriptedDriver driver;
    {
        Umask u(0);
        const fs::path pdf = EmiteProtocolo(dados, dirtrab.path(), desenho, driver);
        EXPECT_EQ(pdf, dirtrab / "Protocolos" / "PT2000016201203_04152012_143005.pdf");
        EXPECT_EQ(leArquivo(pdf), "%PDF-1.4\n%%EOF\n");
        EXPECT_EQ(modo(pdf), 0640u);
        EXPECT_EQ(driver.textos(),
                  std::vector<std::string>{"O relatório foi salvo na pasta " + pdf.string()});
    }
    dados.momento.segundo = 6;
    desenho.falha = true;
    driver = ScriptedDriver{};
    EXPECT_THROW(EmiteProtocolo(dados, dirtrab.path(), desenho, driver), std::runtime_error);
    EXPECT_TRUE(driver.mensagens.empty());
    EXPECT_EQ(nomesNaPasta(dirtrab / "Protocolos"),
              std::vector<std::string>{"PT2000016201203_04152012_143005.pdf"});
}

}  // namespace
}  // namespace velt::test
