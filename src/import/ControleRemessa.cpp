/*
 * Keeps the import's control tables: the constructor prepares every statement once, and each
 * method binds and runs them inside the caller's transaction. The CNES (first seven characters)
 * and the competência (the next six) are taken from the batch number itself. `situacao` decides,
 * before a file is stored, whether it is new, refused or replaces a loaded batch. The other
 * methods then record the outcome. Data failures in the row writers are reported through the
 * driver, or returned as text by `linhaEstatistica`, and the pass goes on; any other database
 * error propagates.
 */
#include "import/ControleRemessa.h"

#include "common/Driver.h"
#include "import/ArmazenaRemessa.h"

namespace velt {

// The driver is kept by reference, so it must outlive this object; the statements are prepared on
// `db` here and reused on every call.
ControleRemessa::ControleRemessa(Database& db, Driver& driver)
    : driver_(driver),
      selDuplicada_(db.prepare(R"(select *
          from tb_estagio_remessa
          where nu_remessa = :remessa and dt_geracao_remessa >= :geracao and dt_competencia = :cmpt)")),
      selImportada_(db.prepare(R"(select *
          from tb_estagio_remessa
          where nu_remessa = :remessa and dt_competencia = :cmpt and nu_status = :st)")),
      delHosp_(
          db.prepare("delete from tb_estagio_remessa_hosp where co_cnes = :cnes and dt_competencia = :cmpt")),
      updSubstituida_(db.prepare(R"(update tb_estagio_remessa
              set nu_status= :st1
              where nu_remessa = :remessa and dt_competencia = :cmpt and nu_status = :st2 )")),
      insHosp_(db.prepare(
          R"(insert into tb_estagio_remessa_hosp(CO_CNES,DT_COMPETENCIA,NU_STATUS)values (:cnes,:cmpt,:st))")),
      insRemessa_(db.prepare("insert into tb_estagio_remessa values (:remessa,:geracao,:chegada,:cmpt,:st)")),
      selEstatistica_(db.prepare("SELECT nu_remessa from TB_REMESSA_ESTATISTICA WHERE NU_REMESSA = :v1")),
      insEstatistica_(db.prepare(R"(INSERT INTO TB_REMESSA_ESTATISTICA
              (nu_remessa,dt_chegada_remessa,dt_competencia,QT_AT_AMB,QT_AT_INT,QT_AT_CON,QT_TOT_AT,QT_REG_LIDOS,QT_REG_INSERIDOS)
              VALUES
              (:nu_rem,:dt_cheg,:dt_comp,:QT_AT_AMB,:QT_AT_INT,:QT_AT_CON,:QT_TOT_AT,:QT_REG_LID,:QT_REG_INSER))")),
      // The batch number is a parameter: it comes from a file name and may hold a quote.
      updEstatistica_(db.prepare(R"(UPDATE TB_REMESSA_ESTATISTICA
              SET
              dt_chegada_remessa=:dt_cheg,dt_competencia=:dt_comp,QT_AT_AMB=:QT_AT_AMB,QT_AT_INT=:QT_AT_INT,QT_AT_CON=:QT_AT_CON,QT_TOT_AT=:QT_TOT_AT,QT_REG_LIDOS=:QT_REG_LID,QT_REG_INSERIDOS=:QT_REG_INSER
              WHERE nu_remessa= :nu_rem)")) {}

Competencia ControleRemessa::competencia(const std::string& remessa) {
    // Zero-based positions 7 to 12 hold the competência. A number shorter than 13 gives an empty
    // `Competencia`, and its `aaaamm` text is what gets bound in the queries.
    return remessa.size() >= 13 ? Competencia::deAAAAMM(remessa.substr(7, 6)) : Competencia();
}

ControleRemessa::Situacao ControleRemessa::situacao(Transaction& tx, const std::string& remessa,
                                                    const DataHora& geracao) {
    const std::string cmpt = competencia(remessa).aaaamm();
    {
        // A row of the same number and competência generated at or after this file means it was
        // imported already or is older. This check runs first so it wins over `Carregada`, and the
        // block closes the cursor before the next query.
        Cursor c =
            selDuplicada_.bind("remessa", remessa).bind("geracao", geracao).bind("cmpt", cmpt).open(tx);
        if (c.next()) return Situacao::Recusada;
    }
    // Otherwise, a row still in status `kImportada` means stored data exists that this file may
    // replace.
    Cursor c = selImportada_.bind("remessa", remessa).bind("cmpt", cmpt).bind("st", kImportada).open(tx);
    return c.next() ? Situacao::Carregada : Situacao::Nova;
}

void ControleRemessa::marcaSubstituida(Transaction& tx, const std::string& remessa) {
    const std::string cmpt = competencia(remessa).aaaamm();
    // No catch here: a failure of either statement propagates, so the caller's transaction can
    // undo both.
    delHosp_.bind("cnes", remessa.substr(0, 7)).bind("cmpt", cmpt).execute(tx);
    // Only rows still `kImportada` become `kSubstituida`; refused or already replaced rows keep
    // their status.
    updSubstituida_.bind("st1", kSubstituida)
        .bind("remessa", remessa)
        .bind("cmpt", cmpt)
        .bind("st2", kImportada)
        .execute(tx);
}

void ControleRemessa::linhaEstabelecimento(Transaction& tx, const std::string& remessa, const char* status) {
    const std::string cnes = remessa.substr(0, 7), cmpt = competencia(remessa).aaaamm();
    try {
        // Deleting before inserting keeps one row per CNES and competência. A data failure is
        // reported and the insert still runs.
        delHosp_.bind("cnes", cnes).bind("cmpt", cmpt).execute(tx);
    } catch (const DatabaseError& falha) {
        // Only data failures are reported and skipped; connection or other errors are rethrown.
        if (!falha.falhaDeDados()) throw;
        driver_.erro("Erro no delete da tb_estagio_remessa_hosp");
    }
    try {
        insHosp_.bind("cnes", cnes).bind("cmpt", cmpt).bind("st", status).execute(tx);
    } catch (const DatabaseError& falha) {
        if (!falha.falhaDeDados()) throw;
        driver_.erro("Erro no insert da tb_remessa_hosp");
    }
}

void ControleRemessa::linhaRemessa(Transaction& tx, const std::string& remessa, const DataHora& geracao,
                                   const char* status) {
    try {
        // The arrival time is the moment of this insert, taken from `agora()`.
        insRemessa_.bind("remessa", remessa)
            .bind("geracao", geracao)
            .bind("chegada", agora())
            .bind("cmpt", competencia(remessa).aaaamm())
            .bind("st", status)
            .execute(tx);
    } catch (const DatabaseError& falha) {
        if (!falha.falhaDeDados()) throw;
        driver_.erro("Erro no insert da tb_estagio_remessa");
    }
}

std::string ControleRemessa::linhaEstatistica(Transaction& tx, const std::string& remessa,
                                              const Competencia& cmpt, const EstatisticaRemessa& e,
                                              long long lidos) {
    bool existe = false;
    {
        // The scoped cursor is closed before the chosen statement runs in the same transaction.
        Cursor c = selEstatistica_.bind("v1", remessa).open(tx);
        existe = c.next();
    }
    Statement& st = existe ? updEstatistica_ : insEstatistica_;
    // Both statements use the same parameter names, so one binding chain serves either. The
    // quantities are bound as text, and the competência is the run's rather than one taken from
    // the number.
    st.bind("nu_rem", remessa)
        .bind("dt_cheg", agora())
        .bind("dt_comp", cmpt.aaaamm())
        .bind("QT_AT_AMB", std::to_string(e.ambulatoriais))
        .bind("QT_AT_INT", std::to_string(e.internacoes))
        .bind("QT_AT_CON", std::to_string(e.consolidados))
        .bind("QT_TOT_AT", std::to_string(e.total()))
        .bind("QT_REG_LID", std::to_string(lidos))
        .bind("QT_REG_INSER", std::to_string(e.inseridos));
    try {
        st.execute(tx);
    } catch (const DatabaseError& falha) {
        if (!falha.falhaDeDados()) throw;
        // The failure is returned as text instead of being reported through the driver, for
        // example "Erro de UPDATE na TB_REMESSA_ESTATISTICA" when the row already existed.
        return std::string("Erro de ") + (existe ? "UPDATE" : "INSERT") + " na TB_REMESSA_ESTATISTICA";
    }
    return {};
}

}  // namespace velt
