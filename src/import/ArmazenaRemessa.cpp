#include "import/ArmazenaRemessa.h"

#include <algorithm>
#include <array>
#include <set>

#include "common/Cp1252.h"
#include "common/Driver.h"
#include "common/Texto.h"
#include "common/Validacao.h"
#include "data/Blocos.h"
#include "data/EsperaTrava.h"
#include "data/Schema.h"
#include "import/CopiaEstagio.h"
#include "import/LeitorRemessa.h"

namespace velt {

namespace {

// Shown while another workstation holds the numbering counters until its batch commits.
constexpr std::string_view kAvisoTrava =
    "Aguardando outra estação terminar de gravar no banco de dados (numeração de pacientes e "
    "internações)...";

// Equality as the server answers it: trailing blanks ignored, a NULL never equal.
bool igual(const std::optional<std::string>& armazenado, std::string_view parametro) {
    return armazenado && aparaDireita(*armazenado) == aparaDireita(parametro);
}

std::string chave(std::initializer_list<std::string_view> partes) {
    std::string k;
    for (auto p : partes) {
        k.append(aparaDireita(p));
        k.push_back('\x1f');
    }
    return k;
}

std::optional<std::string> opcional(const Cursor& c, std::string_view coluna) {
    if (c.isNull(coluna)) return std::nullopt;
    return c.text(coluna);
}

std::optional<std::string_view> vista(const std::optional<std::string>& t) {
    return t ? std::optional<std::string_view>(*t) : std::nullopt;
}

// A failure that is not about the row's values (no space, a lost connection, a lock timeout)
// ends the batch; only the others are said row by row.
bool foraDosDados(const std::exception& e) {
    const auto* d = dynamic_cast<const DatabaseError*>(&e);
    return d && !d->falhaDeDados();
}

// A row of a block was refused: not a std::exception, so that no step takes it for its own
// failure; the batch is stored again row by row.
struct RecusaNoBloco {};

enum class ClasseCns { Vazio, Valido, Outro };

// Medical record numbers asked at a time. The engine joins the answers of the look-ups of one
// statement at a cost that grows faster than their number: measured here, lots of about sixteen
// cost half as much as lots of a few hundred, and a statement per number twice as much again.
constexpr std::size_t kLoteProntuarios = 16;

// The name of a lot's parameter: its letter and the entry's place ("p3").
std::string parametro(char letra, std::size_t i) {
    std::string nome(1, letra);
    nome += std::to_string(i);
    return nome;
}

std::string nomeProntuario(std::size_t i) {
    return parametro('p', i);
}

// The stored patients one lot of the batch's patients can meet, each entry i (key :p<i>, :n<i>,
// :m<i>, :s<i>, CNS :c<i>) in two conditions: the key's newest row, whose number the descending
// index by key and number gives at once, found then by that number alone (the key is checked
// again on it, not walked); and the key's rows with that exact CNS, one look-up on every column
// of the index by key and CNS. The key's other rows, one more each month the patient returns,
// decide nothing: a patient is taken as its key's newest row or, for a CNS, the newest with it.
std::string lotePacientes() {
    std::string lista;
    for (std::size_t i = 0; i < kLoteProntuarios; ++i) {
        const std::string n = std::to_string(i);
        // The key's five columns of `tabela` equal to the entry's, `eq` after each column.
        const auto chave = [&](std::string_view tabela, std::string_view eq) {
            std::string c;
            const std::pair<const char*, const char*> partes[] = {{"co_cnes", ":cnes"},
                                                                  {"nu_prontuario", ":p"},
                                                                  {"dt_nasc_paciente", ":n"},
                                                                  {"no_paciente", ":m"},
                                                                  {"co_sexo", ":s"}};
            for (const auto& [coluna, valor] : partes) {
                if (!c.empty()) c += " and ";
                c.append(tabela).append(coluna).append(eq).append(" = ").append(valor);
                if (std::string_view(valor) != ":cnes") c += n;
            }
            return c;
        };
        if (i) lista += " or ";
        lista += "(p.nu_seq_id_paciente = (select first 1 q.nu_seq_id_paciente from tb_paciente q where ";
        lista += chave("q.", "");
        lista +=
            " order by q.co_cnes desc, q.nu_prontuario desc, q.dt_nasc_paciente desc, q.no_paciente desc, "
            "q.co_sexo desc, q.nu_seq_id_paciente desc) and ";
        lista += chave("p.", " || ''");
        lista += ") or (";
        lista += chave("p.", "");
        lista += " and p.nu_cns = :c";
        lista += n;
        lista += ")";
    }
    return "(" + lista + ")";
}

// The attendances of one lot of medical record numbers that end on or after a date: each number
// is a stretch of the index by CNES, record number and discharge date (parameters :d<i>, the
// stretch's start, and :k<i>, its end: the number's prefix followed by bytes above any a date
// holds), so the patient's earlier months are not read; the CNES and number are checked again on
// the rows, each of them exactly as the server compares.
std::string loteSaidas() {
    const std::string chave = std::string("(") + schema::kChaveSaida + ")";
    std::string lista;
    for (std::size_t i = 0; i < kLoteProntuarios; ++i) {
        const std::string n = std::to_string(i);
        lista += (i ? " or " : "") + std::string("(") + chave + " between :d" + n + " and :k" + n +
                 " and co_cnes || '' = :cnes and nu_prontuario || '' = :" + nomeProntuario(i) + ")";
    }
    return "(" + lista + ")";
}

ClasseCns classe(std::string_view cns, bool nulo) {
    if (nulo || cns.empty()) return ClasseCns::Vazio;
    return ValidaCNS(std::string(cns)) ? ClasseCns::Valido : ClasseCns::Outro;
}

}  // namespace

// The staged columns read back, in the order of the fields of Registro.
constexpr std::array<const char*, 36> kColunasEstagio{"TP_REGISTRO",
                                                      "CO_CNES",
                                                      "NU_PRONTUARIO",
                                                      "DT_INTERNACAO",
                                                      "DT_SAIDA",
                                                      "CO_TIPO_ALTA",
                                                      "CO_PROCED_REALIZADO",
                                                      "CO_DIAG_PRIN",
                                                      "CO_DIAG_SEC",
                                                      "DS_PROCED",
                                                      "CO_FONTE_REMUNERA",
                                                      "NO_PACIENTE",
                                                      "DT_NASC_PACIENTE",
                                                      "NU_CNS",
                                                      "CO_SEXO",
                                                      "DS_LOGRADOURO",
                                                      "NU_LOGRADOURO",
                                                      "DS_COMPLEMENTO",
                                                      "CO_CEP",
                                                      "CO_MUNICIPIO",
                                                      "CO_UF",
                                                      "CO_OPERADORA",
                                                      "NU_OPERADORA",
                                                      "CO_BENEFICIARIO",
                                                      "QT_NASC",
                                                      "QT_DIASUTI",
                                                      "NU_OBITO",
                                                      "NU_NASC1",
                                                      "NU_NASC2",
                                                      "NU_NASC3",
                                                      "NU_NASC4",
                                                      "NU_NASC5",
                                                      "DT_COMPETENCIA",
                                                      "NU_QUANTIDADE",
                                                      "CO_MODALIDADE",
                                                      "NU_TISS"};

// One staged row of TB_MOVIMENTO, as staged.
// The fields view the current row of where it was read: a Registro lives until the next row is read.
struct ArmazenaRemessa::Registro {
    std::string_view tipo, cnes, pront, internacao, saida, alta, proc, diagPrin, diagSec, dsProc, fonte, nome,
        nasc, cns, sexo, logradouro, numero, complemento, cep, municipio, uf, operadora, cnpj, beneficiario,
        qtNasc, uti, obito, nasc1, nasc2, nasc3, nasc4, nasc5, competencia, quantidade, modalidade, tiss;
    // `v`: the staged columns in the order of kColunasEstagio.
    explicit Registro(const std::array<std::string_view, 36>& v)
        : tipo(v[0]),
          cnes(v[1]),
          pront(v[2]),
          internacao(v[3]),
          saida(v[4]),
          alta(v[5]),
          proc(v[6]),
          diagPrin(v[7]),
          diagSec(v[8]),
          dsProc(v[9]),
          fonte(v[10]),
          nome(v[11]),
          nasc(v[12]),
          cns(v[13]),
          sexo(v[14]),
          logradouro(v[15]),
          numero(v[16]),
          complemento(v[17]),
          cep(v[18]),
          municipio(v[19]),
          uf(v[20]),
          operadora(v[21]),
          cnpj(v[22]),
          beneficiario(v[23]),
          qtNasc(v[24]),
          uti(v[25]),
          obito(v[26]),
          nasc1(v[27]),
          nasc2(v[28]),
          nasc3(v[29]),
          nasc4(v[30]),
          nasc5(v[31]),
          competencia(v[32]),
          quantidade(v[33]),
          modalidade(v[34]),
          tiss(v[35]) {}

    std::string chavePaciente() const { return chave({pront, nasc, nome, sexo}); }
};

ArmazenaRemessa::ArmazenaRemessa(Database& db, Driver& driver)
    : driver_(driver),
      retido_(driver),
      insPaciente_(db.prepare("insert into tb_paciente values (:cnes,:pront,:CNS,"
                              ":nomep,:DtNasc,:sexo,:Logrp,:nump,:complp,"
                              ":CEPp,:mun,:uf,:seq)")),
      // The patient card changes only when one is given: NULL leaves the stored one.
      updPaciente_(db.prepare("update tb_paciente set DS_LOGRADOURO = :Logrp,"
                              "NU_LOGRADOURO = :nump,DS_COMPLEMENTO = :complp,"
                              "CO_CEP = :CEPp,CO_MUNICIPIO = :mun, CO_UF = :uf, "
                              "NU_CNS = coalesce(:cns, NU_CNS) "
                              "where NU_SEQ_ID_PACIENTE = :pac ")),
      insInternacao_(db.prepare("insert into tb_internacao values (:rem,:ger,:cnes,"
                                ":pront,:int,:sai,:alta,:proc,:pri,:sec,:dscproc,"
                                ":remu,:sx,:nasc,:qtn,:n1,:n2,:n3,:n4,:n5,:obt,:uti,"
                                ":oper,:cnpj,:ben,:mun,:qtd,:mod,:sqint,:sqpac,:cmpt,:tiss)")),
      insConsolidado_(db.prepare("insert into tb_a_consolidado values (:rem,:ger,:cnes,"
                                 ":cmpt,:proc,:qtd,:remu,:oper)")),
      selConsolidado_(
          db.prepare("select co_procedimento, co_fonte_remunera, co_operadora from tb_a_consolidado "
                     "where co_cnes = :cnes and dt_competencia = :cmpt")),
      selControle_(db.prepare("select valor from tb_controle where campo = :campo")),
      travaControle_(db.prepare("select valor from tb_controle where campo = :campo with lock")),
      updControle_(db.prepare("update tb_controle set valor = :seq where campo = :campo")),
      // The batch number alone finds the rows; the CNES is only checked on them (through an index
      // it would walk the establishment's whole history).
      delInternacao_(
          db.prepare("delete from tb_internacao where co_cnes || '' = :cnes and nu_remessa = :rem")),
      delConsolidado_(
          db.prepare("delete from tb_a_consolidado where co_cnes || '' = :cnes and nu_remessa = :rem ")),
      selPacientes_(
          db.prepare("select p.RDB$DB_KEY as LINHA, p.NU_SEQ_ID_PACIENTE, p.NU_CNS, p.NU_PRONTUARIO, "
                     "p.DT_NASC_PACIENTE, p.NO_PACIENTE, p.CO_SEXO from tb_paciente p where " +
                     lotePacientes())),
      // A stored attendance can overlap a record only when its discharge is not before the
      // record's admission or discharge: those ending before the batch's earliest date are left.
      selInternacoes_(db.prepare("select NU_SEQ_ID_PACIENTE, NU_PRONTUARIO, CO_MODALIDADE, "
                                 "CO_PROCED_REALIZADO, CO_FONTE_REMUNERA, DT_INTERNACAO, DT_SAIDA from "
                                 "tb_internacao where " +
                                 loteSaidas() +
                                 " and (substring(dt_saida from 5 for 4)||substring(dt_saida from 3 for "
                                 "2)||substring(dt_saida from 1 for 2)) >= :desde")),
      totInternacoes_(db.prepare("select count(*) as TOTREG from tb_internacao where nu_remessa = :remessa")),
      // Each of the two tables is read once for its figures: the month's individual rows of the
      // establishment for the ambulatory sum and the hospitalisation count, its consolidated rows
      // for their count and sum.
      somaIndividuais_(db.prepare(
          "select Sum(case when co_modalidade = :ambulatorial then cast(NU_QUANTIDADE as Integer) end) as "
          "TotalA, "
          "Sum(case when co_modalidade = :hospitalar then 1 else 0 end) as TOTINT from tb_internacao "
          "where co_cnes = :cnes and NU_CMPT=:cmpt ")),
      somaConsolidados_(
          db.prepare("select count(*) as TOTREG, Sum(CAST(NU_QUANTIDADE AS INTEGER)) as TotalC from "
                     "tb_a_consolidado where co_cnes = :cnes and dt_competencia = :cmpt ")),
      lotePacientes_(insPaciente_),
      loteAtualizacoes_(updPaciente_),
      loteInternacoes_(insInternacao_),
      loteConsolidados_(insConsolidado_),
      consultaPacientes_(selPacientes_),
      consultaInternacoes_(selInternacoes_),
      emBlocos_(lotePacientes_.porBloco() > 1) {
    // An update may be of a patient inserted earlier in the same batch.
    loteAtualizacoes_.depoisDe(lotePacientes_);
}

ArmazenaRemessa::~ArmazenaRemessa() = default;

void ArmazenaRemessa::apagaAnteriores(Transaction& tx, const std::string& cnes, const std::string& remessa) {
    try {
        delInternacao_.bind("cnes", cnes).bind("rem", remessa).execute(tx);
    } catch (const DatabaseError& falha) {
        if (!falha.falhaDeDados()) throw;
        driver_.erro("Erro no delete da TB_INTERNACAO ");
    }
    try {
        delConsolidado_.bind("cnes", cnes).bind("rem", remessa).execute(tx);
    } catch (const DatabaseError& falha) {
        if (!falha.falhaDeDados()) throw;
        driver_.erro("Erro no delete da TB_A_CONSOLIDADO ");
    }
}

std::string_view ArmazenaRemessa::Internacao::texto(Texto t) const {
    std::size_t inicio = 0;
    for (int i = 0; i < t; ++i) inicio += tamanhos[i];
    return {textos + inicio, tamanhos[t]};
}

void ArmazenaRemessa::liberaIndices() {
    indice_.limpa();
    indiceInternacoes_.limpa();
    pacientes_ = {};
    internacoes_ = {};
    consolidados_ = {};
}

void ArmazenaRemessa::novoPaciente(std::uint32_t& primeiro, std::int64_t seq,
                                   std::optional<std::string_view> cns) {
    pacientes_.push_back(Paciente{seq, cns ? indice_.guarda(*cns) : std::string_view{}, !cns, primeiro});
    primeiro = static_cast<std::uint32_t>(pacientes_.size() - 1);
}

const std::string& ArmazenaRemessa::chaveInternacoes(std::string_view pront, std::int64_t seqPaciente) {
    chave_.assign(aparaDireita(pront));
    chave_.push_back('\x1f');
    chave_ += std::to_string(seqPaciente);
    return chave_;
}

void ArmazenaRemessa::novaInternacao(std::int64_t seq, std::string_view pront, std::string_view modalidade,
                                     std::optional<std::string_view> procedimento,
                                     std::optional<std::string_view> fonte, std::string_view entrada,
                                     std::optional<std::string_view> saida) {
    std::string textos;
    Internacao i{};
    i.seq = seq;
    i.semProcedimento = !procedimento;
    i.semFonte = !fonte;
    i.semSaida = !saida;
    const std::string_view partes[] = {modalidade, procedimento.value_or(""), fonte.value_or(""), entrada,
                                       saida.value_or("")};
    for (std::size_t k = 0; k < 5; ++k) {
        textos.append(partes[k]);
        i.tamanhos[k] = static_cast<std::uint16_t>(partes[k].size());
    }
    i.textos = indiceInternacoes_.guarda(textos).data();
    std::uint32_t& primeiro = indiceInternacoes_.entrada(chaveInternacoes(pront, seq));
    i.proximo = primeiro;
    internacoes_.push_back(i);
    primeiro = static_cast<std::uint32_t>(internacoes_.size() - 1);
}

void ArmazenaRemessa::carregaIndices(Transaction& tx, const std::string& cnes, const Alcance& alcance) {
    liberaIndices();
    // Every lot of the batch's medical record numbers bound to `st` as one run of `consultas`;
    // the places left over repeat the lot's first number, which changes nothing in the answer.
    auto lotes = [&](Statement& st, ConsultaEmLote& consultas) {
        const std::string prefixoCnes = std::string(aparaDireita(cnes)) + "|";
        for (std::size_t inicio = 0; inicio < alcance.prontuarios.size(); inicio += kLoteProntuarios) {
            st.bind("cnes", cnes);
            for (std::size_t i = 0; i < kLoteProntuarios; ++i) {
                const std::size_t k = inicio + i < alcance.prontuarios.size() ? inicio + i : inicio;
                st.bind(nomeProntuario(i), alcance.prontuarios[k]);
                const std::string prefixo = prefixoCnes + alcance.prontuarios[k] + "|";
                st.bind(parametro('k', i), prefixo + std::string(9, '\xFF'))
                    .bind(parametro('d', i), prefixo + alcance.desde);
            }
            consultas.adiciona();
        }
    };
    {
        // Each key's patients newest first, those of one number in the order the server gives them.
        struct Lido {
            std::uint32_t chave;  // its key's place in indice_
            std::int64_t seq;
            std::optional<std::string> cns;
        };
        std::vector<Lido> lidos;
        // A row two lots meet (a key with several CNS) is taken once.
        std::set<std::string, std::less<>> linhas;
        for (std::size_t inicio = 0; inicio < alcance.pacientes.size(); inicio += kLoteProntuarios) {
            selPacientes_.bind("cnes", cnes);
            for (std::size_t i = 0; i < kLoteProntuarios; ++i) {
                // The places left over match nothing and so read nothing.
                if (inicio + i >= alcance.pacientes.size()) {
                    for (char letra : {'p', 'n', 'm', 's', 'c'}) selPacientes_.bindNull(parametro(letra, i));
                    continue;
                }
                const PacienteDoLote& p = alcance.pacientes[inicio + i];
                selPacientes_.bind(parametro('p', i), p.pront)
                    .bind(parametro('n', i), p.nasc)
                    .bind(parametro('m', i), p.nome)
                    .bind(parametro('s', i), p.sexo);
                if (p.cns.empty())
                    selPacientes_.bindNull(parametro('c', i));
                else
                    selPacientes_.bind(parametro('c', i), p.cns);
            }
            consultaPacientes_.adiciona();
        }
        consultaPacientes_.percorre(tx, [&](const Cursor& c) {
            if (c.isNull("NU_SEQ_ID_PACIENTE") || c.isNull("CO_SEXO")) return;  // never equal on the server
            if (!linhas.insert(c.text("LINHA")).second) return;
            lidos.push_back(Lido{indice_.chave(chave({c.text("NU_PRONTUARIO"), c.text("DT_NASC_PACIENTE"),
                                                      c.text("NO_PACIENTE"), c.text("CO_SEXO")})),
                                 c.integer("NU_SEQ_ID_PACIENTE"), opcional(c, "NU_CNS")});
        });
        // Chained from the oldest, each new one first: the newest ends up first, and of two rows
        // with one number the one the server gave first stays ahead.
        std::vector<std::size_t> ordem(lidos.size());
        for (std::size_t i = 0; i < ordem.size(); ++i) ordem[i] = ordem.size() - 1 - i;
        std::stable_sort(ordem.begin(), ordem.end(),
                         [&](std::size_t a, std::size_t b) { return lidos[a].seq < lidos[b].seq; });
        pacientes_.reserve(lidos.size());
        for (std::size_t i : ordem) {
            const Lido& l = lidos[i];
            novoPaciente(indice_.numero(l.chave), l.seq, vista(l.cns));
        }
    }
    selInternacoes_.bind("desde", alcance.desde);
    lotes(selInternacoes_, consultaInternacoes_);
    consultaInternacoes_.percorre(tx, [&](const Cursor& c) {
        if (c.isNull("NU_SEQ_ID_PACIENTE")) return;
        if (c.isNull("CO_MODALIDADE")) return;  // no query of the overlap check can match it
        auto texto = [&](const char* coluna) -> std::optional<std::string> {
            if (c.isNull(coluna)) return std::nullopt;
            return std::string(aparaDireita(c.text(coluna)));
        };
        const auto modalidade = texto("CO_MODALIDADE"), procedimento = texto("CO_PROCED_REALIZADO"),
                   fonte = texto("CO_FONTE_REMUNERA");
        const std::string entrada = dataInvertida(c.text("DT_INTERNACAO"));
        std::optional<std::string> saida;
        if (!c.isNull("DT_SAIDA")) saida = dataInvertida(c.text("DT_SAIDA"));
        novaInternacao(c.integer("NU_SEQ_ID_PACIENTE"), c.text("NU_PRONTUARIO"), *modalidade,
                       vista(procedimento), vista(fonte), entrada, vista(saida));
    });
}

std::int64_t ArmazenaRemessa::leControle(Transaction& tx, const char* campo) {
    Cursor c = selControle_.bind("campo", campo).open(tx);
    return c.next() ? c.integer("VALOR") : 0;
}

void ArmazenaRemessa::gravaControle(Transaction& tx, const char* campo, std::int64_t base,
                                    std::int64_t valor) {
    try {
        // The counter row is held until the batch commits. Numbers taken meanwhile by another
        // import (another workstation on the same server) were given here too: the batch is
        // stored again by the run.
        bool achou = false;
        std::int64_t atual = 0;
        AguardaTrava(tx.database(), driver_, kAvisoTrava, [&] {
            Cursor c = travaControle_.bind("campo", campo).open(tx);
            achou = c.next();
            if (achou) atual = c.integer("VALOR");
        });
        if (achou && atual > base)
            throw NumeracaoTomada(std::string("Os números de ") + campo +
                                  " da TB_CONTROLE foram usados por outra importação ao mesmo tempo");
        updControle_.bind("seq", valor).bind("campo", campo).execute(tx);
    } catch (const NumeracaoTomada&) {
        throw;
    } catch (const DatabaseError& falha) {
        if (!falha.falhaDeDados()) throw;
        // Numbers given but not recorded would be given again: the batch cannot be kept.
        driver_.erro("Erro no update da tb_controle");
        throw;
    }
}

void ArmazenaRemessa::armazena(Transaction& tx, CopiaEstagio& estagiados, const std::string& cnes,
                               const std::string& remessa, const DataHora& geracao, Numeracao& numeracao) {
    // Where each of kColunasEstagio stands in the copy: the CNES, or the field staged into it.
    static const std::array<std::size_t, 36> campo = [] {
        std::array<std::size_t, 36> r{};
        for (std::size_t k = 0; k < kColunasEstagio.size(); ++k) {
            r[k] = kCamposRemessa;  // the CNES
            for (const auto& p : kLayoutRemessa)
                if (std::string_view(p.coluna) == kColunasEstagio[k])
                    r[k] = static_cast<std::size_t>(p.campo);
        }
        return r;
    }();
    // A first reading gathers what of the stored rows the records can meet.
    Alcance alcance;
    {
        std::set<std::string, std::less<>> prontuarios;
        std::set<PacienteDoLote> pacientes;
        bool primeira = true;
        const auto data = [&](CampoRemessa c) {
            std::string d = dataInvertida(estagiados[c]);
            if (primeira || comparaTexto(d, alcance.desde) < 0) alcance.desde = std::move(d);
            primeira = false;
        };
        estagiados.releitura();
        while (estagiados.proxima()) {
            const std::string_view tipo = estagiados[CampoRemessa::TipoRegistro];
            if (tipo != "2" && tipo != "4") continue;
            data(CampoRemessa::DataInternacao);
            data(CampoRemessa::DataSaida);
            prontuarios.emplace(aparaDireita(estagiados[CampoRemessa::Prontuario]));
            const auto texto = [&](CampoRemessa c) { return std::string(aparaDireita(estagiados[c])); };
            pacientes.insert(PacienteDoLote{texto(CampoRemessa::Prontuario),
                                            texto(CampoRemessa::DataNascimento),
                                            texto(CampoRemessa::NomePaciente), texto(CampoRemessa::Sexo),
                                            std::string(apara(estagiados[CampoRemessa::CNS]))});
        }
        alcance.prontuarios.assign(prontuarios.begin(), prontuarios.end());
        alcance.pacientes.assign(pacientes.begin(), pacientes.end());
    }
    const auto passo = [&] {
        estagiados.releitura();
        armazenaLinhas(
            tx,
            [&](std::array<std::string_view, 36>& linha) {
                if (!estagiados.proxima()) return false;
                for (std::size_t k = 0; k < linha.size(); ++k)
                    linha[k] = campo[k] == kCamposRemessa ? estagiados.cnes()
                                                          : estagiados[static_cast<CampoRemessa>(campo[k])];
                return true;
            },
            alcance, cnes, remessa, geracao, numeracao);
    };
    if (!emBlocos_) {
        passo();
        return;
    }
    tx.execute("SAVEPOINT VELT_ARMAZENA");
    retido_.retem();
    // A row refused in a block (or a step that ends a regional file's pass): the batch's rows are
    // undone and stored once more one by one, where each refusal is said in its place.
    const auto deNovo = [&] {
        descartaLotes();
        retido_.descarta();
        tx.execute("ROLLBACK TO SAVEPOINT VELT_ARMAZENA");
        emBlocos_ = false;
        struct Volta {
            bool& emBlocos;
            ~Volta() { emBlocos = true; }
        } volta{emBlocos_};
        passo();
    };
    try {
        passo();
        retido_.libera();
    } catch (const RecusaNoBloco&) {
        deNovo();
    } catch (const std::exception& falha) {
        if (foraDosDados(falha)) {
            descartaLotes();
            retido_.libera();
            throw;
        }
        deNovo();
    }
    tx.execute("RELEASE SAVEPOINT VELT_ARMAZENA ONLY");
}

bool ArmazenaRemessa::grava(Transaction& tx, Statement& st, LoteDeLinhas& lote) {
    if (emBlocos_) {
        lote.adiciona(tx, [](const DatabaseError&) { throw RecusaNoBloco{}; });
        return true;
    }
    try {
        st.execute(tx);
        return true;
    } catch (const DatabaseError& falha) {
        if (!falha.falhaDeDados()) throw;
        return false;
    }
}

void ArmazenaRemessa::descartaLotes() {
    for (LoteDeLinhas* l : {&lotePacientes_, &loteAtualizacoes_, &loteInternacoes_, &loteConsolidados_})
        l->descarta();
}

template <class Proxima>
void ArmazenaRemessa::armazenaLinhas(Transaction& tx, Proxima&& proxima, const Alcance& alcance,
                                     const std::string& cnes, const std::string& remessa,
                                     const DataHora& geracao, Numeracao& numeracao) {
    pacientesInseridos_ = internacoesInseridas_ = consolidadosInseridos_ = 0;
    carregaIndices(tx, cnes, alcance);
    pacLido_ = leControle(tx, "SEQ_PAC");
    intLido_ = leControle(tx, "SEQ_INT");
    seqPac_ = pacBase_ = std::max(pacLido_, numeracao.paciente);
    seqInt_ = intBase_ = std::max(intLido_, numeracao.internacao);

    // The staged rows stream in one at a time while the stores run: memory does not grow with
    // the size of the batch.
    std::array<std::string_view, 36> linha;
    std::size_t lidos = 0;
    while (proxima(linha)) {
        const Registro r(linha);
        if (r.tipo == "2" || r.tipo == "4") {
            try {
                passoPaciente(tx, r);
            } catch (const std::exception& falha) {
                if (regional_ || foraDosDados(falha)) throw;
                retido_.erro("Erro ao inserir paciente!");
            }
            try {
                passoInternacao(tx, r, remessa, geracao);
            } catch (const std::exception& falha) {
                if (regional_ || foraDosDados(falha)) throw;
                retido_.erro("Erro ao inserir internacao!");
            }
        } else if (r.tipo == "5") {
            try {
                passoConsolidado(tx, r, remessa, geracao);
            } catch (const std::exception& falha) {
                if (regional_ || foraDosDados(falha)) throw;
                retido_.erro("Erro ao inserir consolidado!");
            }
        }
        // Often enough for the screen to repaint, rarely enough to cost nothing.
        if ((++lidos & 255) == 0) driver_.processaEventos();
    }
    lotePacientes_.envia(tx);
    loteAtualizacoes_.envia(tx);
    loteInternacoes_.envia(tx);
    loteConsolidados_.envia(tx);
    numeracao.paciente = seqPac_;
    numeracao.internacao = seqInt_;
    // The indexes serve this batch only: the next one loads its establishment's own.
    liberaIndices();
}

void ArmazenaRemessa::travaNumeracao(Transaction& tx) {
    AguardaTrava(tx.database(), driver_, kAvisoTrava, [&] {
        for (const char* campo : {"SEQ_PAC", "SEQ_INT"}) {
            Cursor c = travaControle_.bind("campo", campo).open(tx);
            while (c.next()) {
            }
        }
    });
}

void ArmazenaRemessa::gravaNumeracao(Transaction& tx) {
    if (seqPac_ != pacLido_) gravaControle(tx, "SEQ_PAC", pacBase_, seqPac_);
    if (seqInt_ != intLido_) gravaControle(tx, "SEQ_INT", intBase_, seqInt_);
}

std::uint32_t& ArmazenaRemessa::pacientesDaChave(const Registro& r) {
    return indice_.entrada(r.chavePaciente());
}

// The patient's address as the record gives it, in the parameters both patient statements name
// alike.
Statement& ArmazenaRemessa::bindEndereco(Statement& st, const Registro& r) {
    return st.bind("Logrp", r.logradouro)
        .bind("nump", r.numero)
        .bind("complp", r.complemento)
        .bind("CEPp", r.cep)
        .bind("mun", r.municipio)
        .bind("uf", r.uf);
}

void ArmazenaRemessa::passoPaciente(Transaction& tx, const Registro& r) {
    std::uint32_t& primeiro = pacientesDaChave(r);
    auto insere = [&] {
        std::int64_t seq = seqPac_ + 1;
        bindEndereco(insPaciente_, r)
            .bind("cnes", r.cnes)
            .bind("pront", r.pront)
            .bind("CNS", r.cns)
            .bind("nomep", r.nome)
            .bind("DtNasc", r.nasc)
            .bind("sexo", r.sexo)
            .bind("seq", seq);
        if (!grava(tx, insPaciente_, lotePacientes_)) {
            retido_.erro("Erro no insert da TB_PACIENTE ");
            return;
        }
        seqPac_ = seq;
        ++pacientesInseridos_;
        novoPaciente(primeiro, seq, r.cns);
    };
    auto atualiza = [&](Paciente& p, bool comCns) {
        Statement& st = bindEndereco(updPaciente_, r).bind("pac", p.seq);
        if (comCns)
            st.bind("cns", r.cns);
        else
            st.bindNull("cns");
        if (!grava(tx, st, loteAtualizacoes_)) {
            retido_.erro("Erro no update da TB_PACIENTE ");
            return;
        }
        // Every row with this number changes on the server; ours holds one.
        if (comCns) {
            p.cns = indice_.guarda(r.cns);
            p.cnsNulo = false;
        }
    };

    if (primeiro == IndiceTextos::kNenhum) {
        insere();
        return;
    }
    Paciente& p = pacientes_[primeiro];
    const std::string R(apara(r.cns));
    const ClasseCns cr = R.empty() ? ClasseCns::Vazio : (ValidaCNS(R) ? ClasseCns::Valido : ClasseCns::Outro);
    const ClasseCns cs = classe(p.cns, p.cnsNulo);
    const bool mesmo = !p.cnsNulo && p.cns == R;
    switch (cr) {
        case ClasseCns::Vazio:
            if (cs == ClasseCns::Valido)
                insere();
            else
                atualiza(p, true);
            break;
        case ClasseCns::Valido:
            if (mesmo)
                atualiza(p, true);
            else if (cs == ClasseCns::Valido)
                insere();
            else
                atualiza(p, true);
            break;
        case ClasseCns::Outro:
            if (mesmo)
                atualiza(p, true);
            else if (cs == ClasseCns::Outro) {
            } else
                atualiza(p, false);
            break;
    }
}

bool ArmazenaRemessa::sobrepoe(const Registro& r, std::int64_t seqPaciente) {
    const bool internacao = r.modalidade == "02";
    const bool ambulatorial = r.modalidade == "01" && corta(r.proc, 7, 3) != "000";
    if (!internacao && !ambulatorial) return false;
    const std::uint32_t* primeiro = indiceInternacoes_.acha(chaveInternacoes(r.pront, seqPaciente));
    if (!primeiro) return false;
    const std::string a = dataInvertida(r.internacao), d = dataInvertida(r.saida);
    for (std::uint32_t i = *primeiro; i != IndiceTextos::kNenhum; i = internacoes_[i].proximo) {
        const Internacao& s = internacoes_[i];
        if (s.texto(Internacao::Modalidade) != aparaDireita(r.modalidade)) continue;
        if (ambulatorial &&
            (s.semProcedimento || s.semFonte || s.texto(Internacao::Procedimento) != aparaDireita(r.proc) ||
             s.texto(Internacao::Fonte) != aparaDireita(r.fonte)))
            continue;
        if (s.semSaida) continue;  // a NULL discharge makes both sides of the condition unknown
        const std::string_view A = s.texto(Internacao::Entrada);
        const std::string_view D = s.texto(Internacao::Saida);
        if ((comparaTexto(a, D) < 0 && comparaTexto(D, a) > 0 && comparaTexto(A, d) < 0) ||
            (comparaTexto(a, A) == 0 && comparaTexto(D, d) == 0))
            return true;
    }
    return false;
}

void ArmazenaRemessa::passoInternacao(Transaction& tx, const Registro& r, const std::string& remessa,
                                      const DataHora& geracao) {
    const std::string R(apara(r.cns));
    const Paciente* p = nullptr;
    for (std::uint32_t i = pacientesDaChave(r); i != IndiceTextos::kNenhum; i = pacientes_[i].proximo) {
        const Paciente& c = pacientes_[i];
        if (R.empty() || (!c.cnsNulo && aparaDireita(c.cns) == aparaDireita(R))) {
            p = &c;
            break;
        }
    }
    if (!p) throw std::runtime_error("paciente não encontrado");
    const std::int64_t seqPaciente = p->seq;
    if (sobrepoe(r, seqPaciente)) return;

    std::int64_t seq = seqInt_ + 1;
    const std::string fonte(apara(r.fonte));
    insInternacao_.bind("rem", remessa)
        .bind("ger", geracao)
        .bind("cnes", r.cnes)
        .bind("pront", r.pront)
        .bind("int", r.internacao)
        .bind("sai", r.saida)
        .bind("alta", r.alta)
        .bind("proc", r.proc)
        .bind("pri", r.diagPrin)
        .bind("sec", r.diagSec)
        .bind("dscproc", r.dsProc)
        .bind("remu", fonte)
        .bind("sx", r.sexo)
        .bind("nasc", r.nasc)
        .bind("qtn", r.qtNasc)
        .bind("n1", r.nasc1)
        .bind("n2", r.nasc2)
        .bind("n3", r.nasc3)
        .bind("n4", r.nasc4)
        .bind("n5", r.nasc5)
        .bind("obt", r.obito)
        .bind("uti", r.uti)
        .bind("oper", r.operadora)
        .bind("cnpj", r.cnpj)
        .bind("ben", r.beneficiario)
        .bind("mun", r.municipio)
        .bind("qtd", r.quantidade)
        .bind("mod", r.modalidade)
        .bind("sqint", seq)
        .bind("sqpac", seqPaciente)
        .bind("cmpt", r.competencia)
        .bind("tiss", r.tiss);
    if (!grava(tx, insInternacao_, loteInternacoes_)) {
        retido_.erro("Erro no insert da tb_internacao");
        return;
    }
    seqInt_ = seq;
    ++internacoesInseridas_;
    novaInternacao(seqPaciente, r.pront, aparaDireita(r.modalidade), aparaDireita(r.proc),
                   aparaDireita(fonte), dataInvertida(r.internacao), dataInvertida(r.saida));
}

void ArmazenaRemessa::passoConsolidado(Transaction& tx, const Registro& r, const std::string& remessa,
                                       const DataHora& geracao) {
    const std::string cnes(apara(r.cnes)), cmpt(apara(r.competencia)), proc(apara(r.proc)),
        fonte(apara(r.fonte)), oper(apara(r.operadora));
    auto it = consolidados_.find(cmpt);
    if (it == consolidados_.end()) {
        std::vector<Consolidado> linhas;
        Cursor c = selConsolidado_.bind("cnes", cnes).bind("cmpt", cmpt).open(tx);
        while (c.next()) {
            Consolidado k;
            if (auto v = opcional(c, "CO_PROCEDIMENTO")) k.procedimento = std::string(aparaDireita(*v));
            if (auto v = opcional(c, "CO_FONTE_REMUNERA")) k.fonte = std::string(aparaDireita(*v));
            if (auto v = opcional(c, "CO_OPERADORA")) k.operadora = std::string(aparaDireita(*v));
            linhas.push_back(std::move(k));
        }
        it = consolidados_.emplace(cmpt, std::move(linhas)).first;
    }
    for (const Consolidado& k : it->second) {
        if (!igual(k.procedimento, proc)) continue;
        if (!fonte.empty() && (!igual(k.fonte, fonte) || !igual(k.operadora, oper))) continue;
        if (regional_) return;
        retido_.avisa(
            "Aviso tb_a_consolidado - registro não inserido por já existir na base em versão anterior a "
            "1.0.2.0");
        return;
    }
    insConsolidado_.bind("rem", remessa)
        .bind("ger", geracao)
        .bind("cnes", r.cnes)
        .bind("cmpt", r.competencia)
        .bind("proc", r.proc)
        .bind("qtd", r.quantidade)
        .bind("remu", fonte)
        .bind("oper", oper);
    if (!grava(tx, insConsolidado_, loteConsolidados_)) {
        if (regional_) {
            retido_.erro("Erro no insert da tb_a_consolidado");
            return;
        }
        retido_.erro("Erro no insert da tb_a_consolidado " + remessa + " " + geracao.ddmmyyyy() + " " +
                     cp1252::toUtf8(r.cnes) + " " + cp1252::toUtf8(r.competencia) + " " +
                     cp1252::toUtf8(r.quantidade) + " " + cp1252::toUtf8(fonte) + " " + cp1252::toUtf8(oper));
        return;
    }
    ++consolidadosInseridos_;
    it->second.push_back(Consolidado{proc, fonte, oper});
}

EstatisticaRemessa ArmazenaRemessa::estatistica(Transaction& tx, const std::string& cnes,
                                                const Competencia& competencia, const std::string& remessa) {
    // A figure of the first row; a sum over no row is NULL: 0.
    auto figura = [](const Cursor& c, std::size_t coluna) {
        std::string t = c.text(coluna);
        return t.empty() ? 0LL : std::stoll(t);
    };
    EstatisticaRemessa e;
    {
        Cursor c = totInternacoes_.bind("remessa", remessa).open(tx);
        if (c.next()) e.inseridos = figura(c, 0);
    }
    {
        Cursor c = somaIndividuais_.bind("cnes", cnes)
                       .bind("cmpt", competencia.aaaamm())
                       .bind("ambulatorial", "01")
                       .bind("hospitalar", "02")
                       .open(tx);
        if (c.next()) {
            e.ambulatoriais = figura(c, 0);
            e.internacoes = figura(c, 1);
        }
    }
    {
        Cursor c = somaConsolidados_.bind("cnes", cnes).bind("cmpt", competencia.aaaamm()).open(tx);
        if (c.next()) {
            e.inseridos += figura(c, 0);
            e.consolidados = figura(c, 1);
        }
    }
    return e;
}

}  // namespace velt
