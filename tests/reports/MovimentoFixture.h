#pragma once
// Two competências of three establishments, stored by the establishment import itself, for the
// totals, attendance and source-of-payment reports.
#include <gtest/gtest.h>

#include "import/ImportaFixture.h"

namespace velt::test {

class MovimentoTeste : public ImportaTeste {
protected:
    void SetUp() override {
        ImportaTeste::SetUp();
        outro_ = CadastraEstabelecimentos(db(), 1).front();
        // A source without a column in the movement grid, so batches can carry it.
        db().execute(
            "insert into tb_fonte_remuneracao (co_fonte_remunera, ds_fonte_remunera) values ('7', 'OUTRA')");
    }

    ResultadoImportacao importaEm(const std::string& cmpt, const std::string& texto,
                                  const std::vector<std::filesystem::path>& zips) {
        OpcoesImportacao op;
        op.competencia = Competencia::deMMBarraAAAA(texto);
        op.localizada = Competencia::deAAAAMM(cmpt);
        op.arquivos = zips;
        op.protocolo = &protocolos_;
        return ImportaRemessas(db(), driver_, op);
    }

    static RegistroGerado outroPaciente(RegistroGerado r, const std::string& nome,
                                        const std::string& prontuario) {
        return r.com(CampoRemessa::NomePaciente, nome)
            .com(CampoRemessa::Prontuario, prontuario)
            .com(CampoRemessa::CNS, "");
    }

    // March 2012:
    //   hospital 2000016: hospitalisations (modality 02) with discharge 12 (source 2), 42 (source 3),
    //     32 with quantity 2 (source 7, a procedure outside the public table) and a childbirth 63 (source 2);
    //     one ambulatory attendance (01, source 2); consolidated 10 (source 2) and 5 (source 3);
    //   clinic 2000024: consolidated 7 (source 2) only;
    //   third establishment: consolidated 3 of source 7 only.
    // February 2012: one hospitalisation of the hospital (discharge 11, source 2) and one
    //   ambulatory attendance of the third establishment (source 2).
    void importaMovimento() {
        GeradorRemessa hosp(kCnesGerador, kCmpt);
        hosp.registro(InternacaoValida(kCmpt).com(CampoRemessa::TipoAlta, "12"))
            .registro(outroPaciente(InternacaoValida(kCmpt), "JOAO PEREIRA", "PR0002")
                          .com(CampoRemessa::Sexo, "M")
                          .com(CampoRemessa::TipoAlta, "42")
                          .com(CampoRemessa::FonteRemuneracao, "3"))
            .registro(outroPaciente(InternacaoValida(kCmpt), "ANA SOUZA", "PR0003")
                          .com(CampoRemessa::Procedimento, "0301000001")
                          .com(CampoRemessa::DescricaoProcedimento, "CIRURGIA PARTICULAR")
                          .com(CampoRemessa::TipoAlta, "32")
                          .com(CampoRemessa::Quantidade, "000002")
                          .com(CampoRemessa::FonteRemuneracao, "7"))
            .registro(outroPaciente(InternacaoValida(kCmpt), "RITA LIMA", "PR0004")
                          .com(CampoRemessa::Procedimento, "0310010039")
                          .com(CampoRemessa::DiagPrincipal, "O800")
                          .com(CampoRemessa::DescricaoProcedimento, "PARTO NORMAL")
                          .com(CampoRemessa::TipoAlta, "63")
                          .com(CampoRemessa::QtNascidos, "1"))
            .registro(AmbulatorialValido(kCmpt))
            .registro(ConsolidadoValido(kCmpt).com(CampoRemessa::Quantidade, "000010"))
            .registro(ConsolidadoValido(kCmpt)
                          .com(CampoRemessa::FonteRemuneracao, "3")
                          .com(CampoRemessa::Quantidade, "000005"));
        GeradorRemessa clinica(kCnesSemUti, kCmpt);
        clinica.registro(ConsolidadoValido(kCmpt).com(CampoRemessa::Quantidade, "000007"));
        GeradorRemessa outroMarco(outro_, kCmpt);
        outroMarco.registro(ConsolidadoValido(kCmpt)
                                .com(CampoRemessa::FonteRemuneracao, "7")
                                .com(CampoRemessa::Quantidade, "000003"));
        const auto data = DataLocal(2012, 4, 1, 8, 0, 0);
        ASSERT_EQ(
            importa({zipa(hosp, data), zipa(clinica, data), zipa(outroMarco, data)}).contadores.importados, 3)
            << ::testing::PrintToString(driver_.textos()) << errosDaImportacao();
        ASSERT_EQ(conta("tb_internacao", "co_cnes = '2000016' and nu_cmpt = '201203'"), 5);

        GeradorRemessa hospFev(kCnesGerador, "201202");
        hospFev.registro(InternacaoValida("201202"));
        GeradorRemessa outroFev(outro_, "201202");
        outroFev.registro(AmbulatorialValido("201202").com(CampoRemessa::Prontuario, "PR0009"));
        ASSERT_EQ(
            importaEm("201202", "02/2012", {zipa(hospFev, data), zipa(outroFev, data)}).contadores.importados,
            2)
            << ::testing::PrintToString(driver_.textos());
        driver_.mensagens.clear();
    }

    // The error files the import wrote, to tell why a batch was refused.
    std::string errosDaImportacao() const {
        std::string r;
        for (const auto& e : std::filesystem::recursive_directory_iterator(dirtrab()))
            if (e.is_regular_file() && e.path().filename().string().rfind("E", 0) == 0 &&
                e.path().extension() == ".txt")
                r += e.path().filename().string() + ":\n" + leArquivo(e.path());
        return r;
    }

    std::string outro_;
};

}  // namespace velt::test
