/*
 * Builds a database in the previous version's layout for the migration tests. The constructor
 * creates it with dialect 1 and runs each statement of kTabelasAntigas. movimento and
 * tabelasPequenas then fill it with rows whose accented text goes through cp1252::fromUtf8 and
 * whose names contain apostrophes. fecha detaches the connection so the file can be opened again
 * through the parameters that params returns.
 */
#pragma once
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "common/Cp1252.h"
#include "common/DataHora.h"
#include "data/Database.h"
#include "support/TestDatabase.h"

namespace velt::test {

// A database of the previous version: SQL dialect 1 (DATE holds date and time), the old tables
// with the columns the migration reads, some of them wider than today's.
inline const char* const kTabelasAntigas[] = {
    "CREATE TABLE Tb_Movimento (Co_Cnes VARCHAR(7), Nu_Prontuario VARCHAR(12), Dt_Internacao VARCHAR(8), "
    "Dt_Saida VARCHAR(8), co_Tipo_Alta VARCHAR(2), co_Proced_Realizado VARCHAR(10), co_Diag_Prin VARCHAR(4), "
    "co_Diag_Sec VARCHAR(4), Ds_Proced VARCHAR(40), co_Fonte_Remunera CHAR(4), No_Paciente VARCHAR(60), "
    "Dt_Nasc_paciente VARCHAR(8), nu_CNS VARCHAR(15), co_Sexo VARCHAR(1), ds_Logradouro VARCHAR(25), "
    "Nu_logradouro VARCHAR(5), ds_Complemento VARCHAR(15), co_CEP VARCHAR(8), Co_Municipio VARCHAR(6), "
    "co_UF VARCHAR(2), co_operadora VARCHAR(6), nu_operadora VARCHAR(14), Co_Beneficiario VARCHAR(30), "
    "qt_nasc VARCHAR(1), qt_DiasUTI VARCHAR(3), nu_Obito VARCHAR(11), nu_nasc1 VARCHAR(11), "
    "nu_nasc2 VARCHAR(11), nu_nasc3 VARCHAR(11), nu_nasc4 VARCHAR(11), nu_nasc5 VARCHAR(11), "
    "dt_competencia VARCHAR(6), nu_status_mov VARCHAR(1), nu_remessa VARCHAR(13), Dt_Geracao_Remessa DATE)",
    "CREATE TABLE Tb_Estagio_Remessa (Nu_Remessa VARCHAR(13), Dt_Geracao_Remessa DATE, "
    "Dt_Chegada_Remessa DATE, Dt_Competencia VARCHAR(6), Nu_Status VARCHAR(1))",
    "CREATE TABLE Tb_Estagio_Remessa_Hosp (Co_Cnes VARCHAR(7) NOT NULL, Dt_Competencia VARCHAR(6) NOT NULL, "
    "Nu_Remessa VARCHAR(19), Dt_Geracao_Remessa DATE, Nu_Status CHAR(1))",
    "CREATE TABLE Tb_DSCPROC (Co_Seq_Proced VARCHAR(10), Ds_Procedimento VARCHAR(250))",
    "CREATE TABLE Tb_Estabelecimento (Co_Cnes VARCHAR(7), Nu_Cnpj VARCHAR(14), No_Razao_Social VARCHAR(60), "
    "No_Fantasia VARCHAR(60), Co_Estado_Gestor VARCHAR(2), Co_Munic_Gestor VARCHAR(6))",
    "CREATE TABLE Tb_Gestor (Identificacao VARCHAR(60), Estadual CHAR(1), UF VARCHAR(2), CodMunic "
    "VARCHAR(6), "
    "DirTrab VARCHAR(120))",
    "CREATE TABLE Tb_Cnes (Co_Cnes VARCHAR(7))",
};

class BancoAntigo {
public:
    // Delegates to the server constructor with the parameters test::embedded gives for the local
    // file.
    explicit BancoAntigo(const std::filesystem::path& arquivo) : BancoAntigo(test::embedded(arquivo)) {}
    // Through a server: `params` names it ("host:path").
    explicit BancoAntigo(ConnectionParams params) : params_(std::move(params)) {
        // Set before create, overwriting whatever dialect the caller passed, so that DATE columns
        // hold date and time as the old tables expect.
        params_.dialeto = 1;
        db_ = Database::create(params_);
        // The tables are created in the array's order, with one execute per statement.
        for (const char* sql : kTabelasAntigas) db_->execute(sql);
    }
    Database& db() { return *db_; }
    const ConnectionParams& params() const { return params_; }
    // The migration tests call this before the migration reads the same file through params().
    void fecha() { db_->detach(); }

    // Adds one movement row in which only the CNES, status, payment source and generation time
    // vary. The batch number is the CNES followed by "201104", so "2000016" gives "2000016201104".
    // Every other column is a fixed literal, including the accented procedure and patient names.
    void movimento(const std::string& cnes, const std::string& status, const std::string& fonte,
                   std::optional<DataHora> ger) {
        auto st = db_->prepare(
            "insert into Tb_Movimento (Co_Cnes, Nu_Prontuario, Dt_Internacao, Dt_Saida, co_Tipo_Alta, "
            "co_Proced_Realizado, co_Diag_Prin, Ds_Proced, co_Fonte_Remunera, No_Paciente, Dt_Nasc_paciente, "
            "nu_CNS, co_Sexo, ds_Logradouro, Nu_logradouro, ds_Complemento, co_CEP, Co_Municipio, co_UF, "
            "co_operadora, nu_operadora, Co_Beneficiario, qt_nasc, qt_DiasUTI, nu_Obito, nu_nasc1, nu_nasc5, "
            "dt_competencia, nu_status_mov, nu_remessa, Dt_Geracao_Remessa) values (:cnes, 'PR1', "
            "'01032011', "
            "'05032011', '11', '0303010037', 'A000', :ds, :fonte, :nome, '15061980', '700000000000005', 'F', "
            "'RUA A', '12', 'CASA', '30110000', '310620', '31', '123456', '11222333000181', 'BEN1', '1', "
            "'2', "
            "'', '11111111111', '55555555555', '201104', :st, :rem, :ger)");
        st.bind("cnes", cnes)
            .bind("ds", cp1252::fromUtf8("CIRURGIA DE FÊMUR"))
            .bind("fonte", fonte)
            .bind("nome", cp1252::fromUtf8("JOSÉ D'ÁVILA"))
            .bind("st", status)
            .bind("rem", cnes + "201104");
        // Without a time the column is bound to null, which gives a row with no generation time.
        if (ger)
            st.bind("ger", *ger);
        else
            st.bindNull("ger");
        st.execute();
    }

    void tabelasPequenas() {
        // The generation time carries a fraction of a second (1234) and the arrival time has none,
        // so a copy that drops fractions shows up.
        auto rem = db_->prepare("insert into Tb_Estagio_Remessa values (:rem, :ger, :che, '201104', '1')");
        rem.bind("rem", "2000016201104")
            .bind("ger", DataHora{2011, 5, 2, 10, 30, 15, 1234})
            .bind("che", DataHora{2011, 5, 3, 8, 0, 1})
            .execute();
        // The time is given as text here. The second row has a null time with batch 'ALGUM', which
        // is the control row without a generation time.
        db_->execute(
            "insert into Tb_Estagio_Remessa_Hosp values ('2000016', '201104', '310620201104', "
            "'2011-05-10 14:03:09', '1')");
        db_->execute("insert into Tb_Estagio_Remessa_Hosp values ('2000024', '201104', 'ALGUM', null, '2')");
        auto d = db_->prepare("insert into Tb_DSCPROC values ('0303010037', :ds)");
        d.bind("ds", cp1252::fromUtf8("TRATAMENTO DE DOENÇAS INFECCIOSAS")).execute();
        auto e = db_->prepare(
            "insert into Tb_Estabelecimento values ('2000016', '11222333000181', :raz, 'HOSPITAL', '31', "
            "'310620')");
        // The bound value contains an apostrophe and accents, which exercises quoting and encoding
        // on the copy.
        e.bind("raz", cp1252::fromUtf8("HOSPITAL SÃO JOÃO D'EL REI LTDA")).execute();
        auto g = db_->prepare("insert into Tb_Gestor values (:id, '2', '31', '310620', :dir)");
        g.bind("id", cp1252::fromUtf8("SECRETARIA MUNICIPAL D'ÁGUA BOA")).bind("dir", "/srv/velt").execute();
        db_->execute("insert into Tb_Cnes values ('2000016')");
        db_->execute("insert into Tb_Cnes values ('2000024')");
    }

private:
    // Holds the parameters after the constructor has forced dialect 1.
    ConnectionParams params_;
    // Owns the connection, which is created in the constructor.
    std::unique_ptr<Database> db_;
};

}  // namespace velt::test
