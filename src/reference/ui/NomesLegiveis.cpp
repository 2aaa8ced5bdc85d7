/*
 * Turns a reference-table column name into a title a clerk can read. Trailing blanks are dropped
 * first. The name is then looked up in a fixed table, comparing letters without regard to case. A
 * name not in the table is decoded from CP1252 and its underscores become blanks.
 */
#include "reference/ui/NomesLegiveis.h"

#include "common/Texto.h"
#include "ui/Texto.h"

namespace velt::ui {
namespace {

struct Nome {
    const char* coluna;
    const char* titulo;
};

// The table is searched in order and the first match wins. Some titles are shared: CO_CNES and
// NU_CNES both read "CNES", and DS_PROCEDIMENTO and DS_CID both read "Descrição".
constexpr Nome kNomes[] = {
    {"CO_PROCEDIMENTO", "Código"},
    {"DS_PROCEDIMENTO", "Descrição"},
    {"CO_SEXO", "Sexo"},
    {"NU_ID_MIN", "Idade mínima"},
    {"NU_ID_MAX", "Idade máxima"},
    {"CO_CID10", "CID"},
    {"DS_CID", "Descrição"},
    {"CO_OPC", "Opção"},
    {"CO_CATEGORIA", "Categoria"},
    {"CO_SUB_CATEGORIA", "Subcategoria"},
    {"ST_AGRAVO", "Agravo"},
    {"CO_OPERADORA", "Código"},
    {"NU_OPERADORA", "Registro"},
    {"NO_RAZAO_SOCIAL", "Razão social"},
    {"NO_FANTASIA", "Nome fantasia"},
    {"DT_INCLUSAO", "Inclusão"},
    {"CO_CNES", "CNES"},
    {"NU_CNES", "CNES"},
    {"NU_CNPJ", "CNPJ"},
    {"CO_MUNICIPIO", "Código IBGE"},
    {"DS_MUNICIPIO", "Município"},
    {"CO_SIGLA_ESTADO", "UF"},
    {"NU_ID", "Número"},
    {"CO_ESTADO_GESTOR", "UF do gestor"},
    {"CO_MUNIC_GESTOR", "Município do gestor"},
    {"ST_LEITO", "Possui leito UTI"},
    {"CO_REGRA", "Regra"},
    {"CMPT_INICIAL", "Competência inicial"},
    {"CMPT_FINAL", "Competência final"},
};

// Two names are equal when their lengths match and every position agrees after maiuscula, so
// "co_cnes" equals "CO_CNES".
bool iguais(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (maiuscula(a[i]) != maiuscula(b[i])) return false;
    return true;
}

}  // namespace

QString tituloLegivel(std::string_view coluna) {
    while (!coluna.empty() && coluna.back() == ' ') coluna.remove_suffix(1);
    for (const Nome& n : kNomes)
        if (iguais(coluna, n.coluna)) return QString::fromUtf8(n.titulo);
    // A name not in the table keeps its own letters, so "NO_PACIENTE" reads "NO PACIENTE".
    QString t = deCp1252(coluna);
    t.replace('_', ' ');
    return t;
}

}  // namespace velt::ui
