/*
 * Runs the velt02-cli command line from one registry that commands fill during static
 * initialisation. ExecutaLinhaDeComando screens the first word, builds an Analisador (a CLI11 tree
 * made from comandos() and familias()), and parses the arguments. It then gathers the Opcoes,
 * opens the database when the command asks, and runs the command. The general, family and command
 * help, the manual page and the bash completion are all generated from the same two maps.
 * CliDriver reports messages, questions and progress on stderr. The exit statuses are 0 for done,
 * 1 for what a command returns as failure, and 2 for incorrect use.
 */
#include "cli/Comando.h"

#include <unistd.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <memory>
#include <sstream>

namespace velt::cli {

// A switch takes no value placeholder, is never mandatory and has no length limit. Opcoes reports
// only whether it was given.
Opcao chave(std::string nome, std::string descricao) {
    return {std::move(nome), "", std::move(descricao), Opcao::Tipo::Chave, false, 0};
}

// maximo is measured in characters, not bytes, by caracteres. A value of 0 means no limit.
Opcao texto(std::string nome, std::string valor, std::string descricao, bool obrigatoria,
            std::size_t maximo) {
    return {std::move(nome), std::move(valor), std::move(descricao), Opcao::Tipo::Texto, obrigatoria, maximo};
}

// The name and the MM/AAAA placeholder are fixed. validador checks the shape of the value.
Opcao competencia(bool obrigatoria, std::string descricao) {
    return {"--competencia", "MM/AAAA", std::move(descricao), Opcao::Tipo::Competencia, obrigatoria, 0};
}

Opcao pasta(std::string nome, std::string descricao, bool obrigatoria) {
    return {std::move(nome), "PASTA", std::move(descricao), Opcao::Tipo::Pasta, obrigatoria, 0};
}

Opcao arquivo(std::string nome, std::string valor, std::string descricao, bool obrigatoria) {
    return {std::move(nome), std::move(valor), std::move(descricao), Opcao::Tipo::Arquivo, obrigatoria, 0};
}

// valores_ holds only options that were given a value on the command line. An absent option yields
// nullopt.
std::optional<std::string> Opcoes::valor(const std::string& nome) const {
    auto it = valores_.find(nome);
    if (it == valores_.end()) return std::nullopt;
    return it->second;
}

// The UsoIncorreto thrown here, even from inside a command body, is caught in
// ExecutaLinhaDeComando, which prints the command's usage and returns 2.
std::string Opcoes::obrigatorio(const std::string& nome) const {
    auto v = valor(nome);
    if (!v) throw UsoIncorreto("falta a opção " + nome);
    return *v;
}

// ---------------------------------------------------------------------------------------------
// Progress

std::string TextoProgresso(std::int64_t posicao, std::int64_t maximo, std::int64_t inicio, double segundos) {
    // The position is clamped to 0..maximo so the percentage stays within 0–100 and the counts are
    // never negative.
    posicao = std::clamp<std::int64_t>(posicao, 0, maximo);
    // Integer division truncates, so 999 of 1000 shows 99%.
    const int pct = maximo > 0 ? static_cast<int>(posicao * 100 / maximo) : 0;
    char linha[160];
    int n = std::snprintf(linha, sizeof linha, "%3d%%  %lld de %lld", pct, static_cast<long long>(posicao),
                          static_cast<long long>(maximo));
    // Only the items done since this stage began at inicio count toward the rate. A stage that
    // resumes at 500 of 1000 therefore does not look fast.
    const double feitos = static_cast<double>(posicao - inicio);
    // No rate or remaining time is shown before half a second has passed or while nothing has been
    // done. This also keeps taxa from being zero in the division below.
    if (segundos >= 0.5 && feitos > 0) {
        const double taxa = feitos / segundos;
        // For example, posicao 400, inicio 100, maximo 1000 and 10 s give a rate of 300/10 = 30/s,
        // and ceil(600/30) = 20 s left. The line reads " 40%  400 de 1000  30.0/s  restam
        // 0:00:20".
        const auto resta = static_cast<long long>(std::ceil(static_cast<double>(maximo - posicao) / taxa));
        n += std::snprintf(linha + n, sizeof linha - n, "  %.1f/s  restam %lld:%02lld:%02lld", taxa,
                           resta / 3600, resta / 60 % 60, resta % 60);
    }
    return std::string(linha, static_cast<std::size_t>(n));
}

// Decided once, from whether stderr is a terminal. Off a terminal, progresso draws nothing.
CliDriver::CliDriver() : terminal_(isatty(STDERR_FILENO) == 1) {}

// "\r\033[K" returns to the first column and clears the line, so the next message does not follow
// the progress text. Nothing is written when no progress line is on screen.
void CliDriver::apagaProgresso() {
    if (!desenhado_) return;
    std::cerr << "\r\033[K";
    desenhado_ = false;
}

// Error messages are counted in erros_. The title is left out when it is empty or is the program's
// own name.
void CliDriver::mensagem(std::string_view titulo, std::string_view texto, Icone icone) {
    apagaProgresso();
    if (icone == Icone::Erro) ++erros_;
    if (!titulo.empty() && titulo != "VELT02") std::cerr << titulo << ": ";
    std::cerr << texto << std::endl;
}

// Never reads input. It prints the question followed by the preset answer (Sim or Não) and returns
// that answer. registra's wrapper sets it from --aceitar-reducao before a reload runs.
bool CliDriver::pergunta(std::string_view titulo, std::string_view texto) {
    apagaProgresso();
    std::cerr << texto << (resposta_ ? " Sim" : " Não") << std::endl;
    return resposta_;
}

void CliDriver::progresso(std::int64_t posicao, std::int64_t maximo) {
    // Off a terminal (a log, a pipe) the run's own lines are all there is: no control characters.
    if (!terminal_ || maximo <= 0) return;
    const auto agora = std::chrono::steady_clock::now();
    // A new maximum, or a position that goes backwards, starts a new stage. The clock and the
    // starting position are reset so that rate and remaining time describe only this stage.
    if (maximo != maximoAtual_ || posicao < inicioPosicao_) {  // a new stage of the run
        maximoAtual_ = maximo;
        inicioPosicao_ = posicao;
        inicio_ = agora;
    } else if (posicao < maximo && desenhado_ && agora - ultimoDesenho_ < std::chrono::milliseconds(100)) {
        return;  // a terminal redrawn ten times a second is enough, and costs the run nothing
    }
    ultimoDesenho_ = agora;
    const double segundos = std::chrono::duration<double>(agora - inicio_).count();
    std::cerr << "\r\033[K" << TextoProgresso(posicao, maximo, inicioPosicao_, segundos);
    desenhado_ = true;
    // At the end the line stays on screen, closed by a newline. maximoAtual_ becomes -1 so that
    // the next call, even with the same maximum, starts a new stage.
    if (posicao >= maximo) {
        std::cerr << "\n";
        desenhado_ = false;
        maximoAtual_ = -1;
    }
    std::cerr << std::flush;
}

// Clears any progress line first, so status text never lands after it.
void CliDriver::status(std::string_view linha) {
    apagaProgresso();
    std::cerr << linha << std::endl;
}

// Same order as status: the progress line is erased before the notice is written.
void CliDriver::aguardando(std::string_view aviso) {
    apagaProgresso();
    std::cerr << aviso << std::endl;
}

// ---------------------------------------------------------------------------------------------
// Registry

namespace {

// A function-local static, so registrations made by other files' static initialisers find the map
// already built. Keys are full names such as "carregar cid", kept sorted.
std::map<std::string, Comando>& registro() {
    static std::map<std::string, Comando> r;
    return r;
}

std::map<std::string, std::string>& registroFamilias() {
    static std::map<std::string, std::string> r;
    return r;
}

}  // namespace

// A name registered twice keeps the later command. Every command named "carregar ..." gains the
// --aceitar-reducao switch, and its body is wrapped so the driver's preset answer is set before
// the engine can ask.
bool registra(Comando comando) {
    // Every reload of a whole table may be refused for leaving it empty or halved: one switch,
    // the same for each kind, answers the engine's question yes.
    if (comando.nome.rfind("carregar ", 0) == 0) {
        comando.opcoes.push_back(chave("--aceitar-reducao",
                                       "grava mesmo um arquivo que deixaria a tabela vazia ou com menos da "
                                       "metade das linhas"));
        // The original body is moved into the wrapper, which is the only place it still lives
        // after this assignment.
        comando.executa = [executa = std::move(comando.executa)](Contexto& ctx, const Opcoes& op) {
            ctx.driver.respostaPadrao(op.chave("--aceitar-reducao"));
            return executa(ctx, op);
        };
    }
    // The key is copied out before comando is moved into the map.
    auto nome = comando.nome;
    registro()[nome] = std::move(comando);
    return true;
}

// A family registered twice keeps the later summary.
bool registraFamilia(std::string nome, std::string resumo) {
    registroFamilias()[std::move(nome)] = std::move(resumo);
    return true;
}

const std::map<std::string, Comando>& comandos() {
    return registro();
}

const std::map<std::string, std::string>& familias() {
    return registroFamilias();
}

// ---------------------------------------------------------------------------------------------
// Help texts

namespace {

const char* const kPrograma = "velt02-cli";
const char* const kAjudaOpcao = "mostra esta ajuda e sai";

// Counts bytes that are not UTF-8 continuation bytes (10xxxxxx). "média" is 6 bytes but 5
// characters.
std::size_t largura(const std::string& s) {  // characters, not bytes
    return static_cast<std::size_t>(
        std::count_if(s.begin(), s.end(), [](char c) { return (c & 0xC0) != 0x80; }));
}

// Two columns: the name, then its description aligned; a name too long for the column gets its
// description on the next line.
std::string colunas(const std::vector<std::pair<std::string, std::string>>& linhas) {
    // The column is as wide as the longest name, capped at 28 characters.
    std::size_t w = 0;
    for (const auto& [a, b] : linhas) w = std::max(w, largura(a));
    w = std::min<std::size_t>(w, 28);
    std::string s;
    for (const auto& [a, b] : linhas) {
        s += "  " + a;
        // For example, with w = 28, a 30-character name gets its description on the next line,
        // indented w + 4 = 32 spaces. With w = 13, a 13-character name gets a two-space gap.
        if (largura(a) > w)
            s += "\n" + std::string(w + 4, ' ');
        else
            s += std::string(w - largura(a) + 2, ' ');
        s += b + "\n";
    }
    return s;
}

std::string usoDaOpcao(const Opcao& o) {
    // Switches show only their name. Other options show their placeholder as well, e.g. "--pasta
    // PASTA".
    return o.valor.empty() ? o.nome : o.nome + " " + o.valor;
}

// Optional options are shown in brackets. Positionals get "..." when several are allowed, and
// brackets when their minimum is 0.
std::string usoDoComando(const Comando& c) {
    std::string s = std::string(kPrograma) + " " + c.nome;
    for (const auto& o : c.opcoes) s += " " + (o.obrigatoria ? usoDaOpcao(o) : "[" + usoDaOpcao(o) + "]");
    if (!c.posicionais.nome.empty()) {
        std::string p = c.posicionais.nome + (c.posicionais.varios ? "..." : "");
        s += " " + (c.posicionais.minimo > 0 ? p : "[" + p + "]");
    }
    return s;
}

// The commands of the top level or of a family, each one line, families once.
std::vector<std::pair<std::string, std::string>> listaDe(const std::string& familia) {
    std::vector<std::pair<std::string, std::string>> linhas;
    std::set<std::string> vistas;
    for (const auto& [nome, c] : comandos()) {
        // At the top level, commands without a space are listed as they are. A command with a
        // space stands for its family, which is listed once as "FAMILY TIPO" with the family's
        // summary, or an empty summary if none was registered.
        if (familia.empty()) {
            const auto espaco = nome.find(' ');
            if (espaco == std::string::npos) {
                linhas.emplace_back(nome, c.resumo);
            } else {
                const std::string f = nome.substr(0, espaco);
                if (vistas.insert(f).second) {
                    auto it = familias().find(f);
                    linhas.emplace_back(f + " TIPO", it == familias().end() ? "" : it->second);
                }
            }
        } else if (nome.rfind(familia + " ", 0) == 0) {
            linhas.emplace_back(nome.substr(familia.size() + 1), c.resumo);
        }
    }
    return linhas;
}

// Also used as CLI11's formatter for the root, for "ajuda", and for a bare command line.
std::string ajudaGeral() {
    std::string s = std::string(kPrograma) +
                    ": comandos do VELT02 pela linha de comando (lê velt.ini da pasta corrente)\n\n"
                    "uso: velt02-cli COMANDO [opções]\n\ncomandos:\n";
    s += colunas(listaDe(""));
    s += "\nopções:\n";
    s += colunas({{"-h, --help", kAjudaOpcao}, {"--version", "mostra a versão do programa e sai"}});
    s += "\nAjuda de cada comando: velt02-cli COMANDO --help\n"
         "saída: 0 comando executado até o fim, 1 interrompido por erro, 2 uso incorreto\n";
    return s;
}

// Also installed as the family node's formatter in Analisador, so "FAMILY --help" prints this
// text.
std::string ajudaFamilia(const std::string& familia) {
    auto it = familias().find(familia);
    std::string s = "uso: velt02-cli " + familia + " TIPO [opções]\n\n";
    if (it != familias().end()) s += it->second + "\n\n";
    s += "tipos:\n" + colunas(listaDe(familia));
    s += "\nopções:\n" + colunas({{"-h, --help", kAjudaOpcao}});
    s += "\nAjuda de cada tipo: velt02-cli " + familia + " TIPO --help\n";
    return s;
}

// Also installed as the formatter of each leaf subcommand. Mandatory options are marked
// "(obrigatória)", and the help switch is always listed last.
std::string ajudaComando(const Comando& c) {
    std::string s = "uso: " + usoDoComando(c) + "\n\n" + c.resumo + "\n\nopções:\n";
    std::vector<std::pair<std::string, std::string>> linhas;
    for (const auto& o : c.opcoes)
        linhas.emplace_back(usoDaOpcao(o), o.descricao + (o.obrigatoria ? " (obrigatória)" : ""));
    if (!c.posicionais.nome.empty())
        linhas.emplace_back(c.posicionais.nome + (c.posicionais.varios ? "..." : ""),
                            c.posicionais.descricao);
    linhas.emplace_back("-h, --help", kAjudaOpcao);
    s += colunas(linhas);
    if (!c.exemplo.empty()) s += "\nexemplo:\n  " + c.exemplo + "\n";
    return s;
}

// ---------------------------------------------------------------------------------------------
// The manual page and the shell completion, written from the same tables as the help.

std::string roff(const std::string& t) {
    // Backslashes become \e and hyphens become \-. A '.' or '\'' at the start of a line gets \& in
    // front so roff does not read the line as a request. inicio is true at the start and after
    // each newline.
    std::string s;
    bool inicio = true;
    for (char c : t) {
        if (c == '\\')
            s += "\\e";
        else if (c == '-')
            s += "\\-";
        else if (inicio && (c == '.' || c == '\''))
            s += std::string("\\&") + c;
        else
            s += c;
        inicio = c == '\n';
    }
    return s;
}

// Each help text is placed between .nf and .fi, so the manual keeps the terminal layout of the
// columns.
std::string manual(const std::string& versao) {
    std::string s = ".TH VELT02-CLI 1 \"\" \"velt02 " + versao +
                    "\" \"Comandos do usuário\"\n"
                    ".SH NOME\nvelt02\\-cli \\- comandos do VELT02 pela linha de comando\n"
                    ".SH SINOPSE\n.B velt02\\-cli\n.I COMANDO\n[\\fIopções\\fR]\n.br\n"
                    ".B velt02\\-cli\n\\-\\-help | \\-\\-version\n"
                    ".SH DESCRIÇÃO\nExecuta pela linha de comando os mesmos trabalhos do programa "
                    "\\fBvelt02\\fR(1): importação de remessas, recarga de tabelas de referência, "
                    "compactação, relatórios e manutenção do banco. Lê \\fIvelt.ini\\fR da pasta corrente. "
                    "Mensagens vão para a saída de erro; numa janela de terminal os trabalhos longos "
                    "mostram uma linha de progresso.\n"
                    ".SH \"AJUDA GERAL\"\n.nf\n" +
                    roff(ajudaGeral()) + ".fi\n.SH COMANDOS\n";
    // One subsection per family and then one per command, both in map order, which is sorted by
    // name.
    for (const auto& [f, resumo] : familias())
        s += ".SS \"" + f + "\"\n.nf\n" + roff(ajudaFamilia(f)) + ".fi\n";
    for (const auto& [nome, c] : comandos())
        s += ".SS \"" + nome + "\"\n.nf\n" + roff(ajudaComando(c)) + ".fi\n";
    s += ".SH \"STATUS DE SAÍDA\"\n.TP\n0\ncomando executado até o fim\n.TP\n1\ninterrompido por erro, ou "
         "nada "
         "a fazer\n.TP\n2\nuso incorreto\n"
         ".SH ARQUIVOS\n.TP\n.I velt.ini\nna pasta corrente: usuário, senha e local do banco de dados\n"
         ".SH \"VEJA TAMBÉM\"\n\\fBvelt02\\fR(1)\n";
    return s;
}

std::string completacaoBash() {
    // Per command: its options, the options that take a folder or a file, and its arguments' kind.
    std::string casos;
    // An empty list becomes "--nenhuma--", so no bash case pattern is ever empty. That placeholder
    // never matches a previous word.
    auto palavras = [](const Comando& c, Opcao::Tipo t) {
        std::string s;
        for (const auto& o : c.opcoes)
            if (o.tipo == t) s += (s.empty() ? "" : "|") + o.nome;
        return s.empty() ? std::string("--nenhuma--") : s;
    };
    for (const auto& [nome, c] : comandos()) {
        std::string opcoes = "--help";
        for (const auto& o : c.opcoes) opcoes += " " + o.nome;
        // After an option that takes free text or a competence, nothing is offered and the case
        // returns.
        std::string valores;
        for (const auto& o : c.opcoes)
            if (o.tipo == Opcao::Tipo::Texto || o.tipo == Opcao::Tipo::Competencia)
                valores += (valores.empty() ? "" : "|") + o.nome;
        casos += "        \"" + nome + "\")\n            case \"$ant\" in\n";
        casos += "                " + palavras(c, Opcao::Tipo::Pasta) + ") _filedir -d; return ;;\n";
        casos += "                " + palavras(c, Opcao::Tipo::Arquivo) + ") _filedir; return ;;\n";
        casos +=
            "                " + (valores.empty() ? std::string("--nenhuma--") : valores) + ") return ;;\n";
        casos += "            esac\n";
        // When the current word starts with "-", or the command has no positionals, options are
        // offered. Otherwise file names are offered. The -z test on a literal "" or "x" turns that
        // C++ choice into bash.
        casos += "            if [[ \"$atual\" == -* || -z \"" +
                 std::string(c.posicionais.nome.empty() ? "" : "x") +
                 "\" ]]; then COMPREPLY=($(compgen -W \"" + opcoes +
                 "\" -- \"$atual\")); else _filedir; fi\n            ;;\n";
    }
    std::string topo = "--help --version";
    // Family entries from listaDe read "FAMILY TIPO", so the part after the space is cut off to
    // leave only the family name.
    for (const auto& [n, r] : listaDe("")) topo += " " + n.substr(0, n.find(' '));
    std::string familiasCaso;
    // As the second word after a family name, that family's kinds are offered, along with --help.
    for (const auto& [f, r] : familias()) {
        std::string tipos;
        for (const auto& [t, d] : listaDe(f)) tipos += " " + t;
        familiasCaso +=
            "        " + f + ") COMPREPLY=($(compgen -W \"--help" + tipos + "\" -- \"$atual\")); return ;;\n";
    }
    return "# bash completion for velt02-cli\n"
           "_velt02_cli() {\n"
           "    local atual ant comando i\n"
           "    atual=\"${COMP_WORDS[COMP_CWORD]}\"\n"
           "    ant=\"${COMP_WORDS[COMP_CWORD-1]}\"\n"
           "    COMPREPLY=()\n"
           "    if [ \"$COMP_CWORD\" -eq 1 ]; then\n"
           "        COMPREPLY=($(compgen -W \"" +
           topo +
           "\" -- \"$atual\")); return\n"
           "    fi\n"
           "    comando=\"${COMP_WORDS[1]}\"\n"
           "    if [ \"$COMP_CWORD\" -eq 2 ]; then\n"
           "        case \"$comando\" in\n" +
           familiasCaso +
           "        esac\n"
           "    fi\n"
           "    case \"$comando\" in\n" +
           [] {
               // Inside a family, $comando is rewritten to "FAMILY KIND" so the per-command case
               // below can match full names such as "carregar cid".
               std::string s;
               for (const auto& [f, r] : familias())
                   s += "        " + f + ") comando=\"$comando ${COMP_WORDS[2]}\" ;;\n";
               return s;
           }() +
           "    esac\n"
           "    case \"$comando\" in\n" +
           casos +
           "    esac\n"
           "}\n"
           "complete -F _velt02_cli velt02-cli\n";
}

// ---------------------------------------------------------------------------------------------
// Parsing

// CLI11 words its few own errors in English: each is given again in Portuguese, naming the option.
std::string traduz(const CLI::Error& e) {
    // The text is matched on CLI11's message wording. Any unrecognised error keeps its English
    // text behind "uso incorreto: ".
    const std::string texto = e.what();
    if (dynamic_cast<const CLI::ExtrasError*>(&e)) {
        // "…not expected: C B A" lists the extra arguments last first.
        const std::string resto = texto.substr(texto.find(": ") + 2);
        // The arguments were given to CLI11 reversed, so the last word of its list is the first
        // extra argument on the real command line. For example, "...not expected: c b a" yields
        // "a".
        const std::string primeiro = resto.substr(resto.rfind(' ') + 1);
        return (primeiro.rfind("-", 0) == 0 ? "opção desconhecida: " : "argumento inesperado: ") + primeiro;
    }
    if (dynamic_cast<const CLI::ArgumentMismatch*>(&e)) {
        // By default the option is the text before the first ':'. When the message contains
        // "arguments to ", the name runs from after those 13 characters up to the next comma.
        std::string opcao = texto.substr(0, texto.find(':'));
        const auto a = texto.find("arguments to ");
        if (a != std::string::npos) opcao = texto.substr(a + 13, texto.find(',', a) - a - 13);
        return "a opção " + opcao + " pede um valor";
    }
    if (dynamic_cast<const CLI::ConversionError*>(&e) &&
        texto.find("too many inputs for a flag") != std::string::npos)
        return "a opção " + texto.substr(0, texto.find(':')) + " não leva valor";
    // ValidationError carries the Portuguese text returned by validador.
    if (dynamic_cast<const CLI::ValidationError*>(&e)) return texto;  // the message is ours
    return "uso incorreto: " + texto;
}

std::size_t caracteres(const std::string& s) {
    return largura(s);
}

CLI::Validator validador(const Opcao& o) {
    // Only the shape is checked: seven characters, '/' at index 2, one slash and digits elsewhere.
    // "12/2020" passes, while "1/2020" and "12-2020" fail.
    if (o.tipo == Opcao::Tipo::Competencia)
        return CLI::Validator(
            [](std::string& v) -> std::string {
                const bool ok =
                    v.size() == 7 && v[2] == '/' &&
                    std::all_of(
                        v.begin(), v.end(),
                        [](char c) { return c == '/' || std::isdigit(static_cast<unsigned char>(c)); }) &&
                    std::count(v.begin(), v.end(), '/') == 1;
                return ok ? "" : "a competência se escreve MM/AAAA (por exemplo 12/2020), não \"" + v + "\"";
            },
            "MM/AAAA");
    // An empty returned string means the value is accepted. When maximo is 0 every value passes.
    const std::size_t maximo = o.maximo;
    return CLI::Validator(
        [maximo](std::string& v) -> std::string {
            if (maximo > 0 && caracteres(v) > maximo)
                return "no máximo " + std::to_string(maximo) + " caracteres, não " +
                       std::to_string(caracteres(v));
            return "";
        },
        "");
}

// Builds a CLI11 tree from the registry on each run. It also maps each leaf node back to its
// Comando and each family node to its name, which help, usage and option collection use after
// parsing.
struct Analisador {
    CLI::App raiz{"", kPrograma};
    std::map<const CLI::App*, const Comando*> comandoDe;
    std::map<const CLI::App*, std::string> familiaDe;
    bool querManual = false, querCompletacao = false;
    // std::map nodes do not move as the map grows, so the vector each add_option keeps a reference
    // to stays valid.
    std::map<const CLI::App*, std::vector<std::string>> posicionais_;  // nodes stay put as it grows

    Analisador() {
        raiz.set_help_flag("-h,--help", kAjudaOpcao);
        raiz.set_version_flag("--version", std::string(kPrograma) + " " + VELT_VERSAO, "mostra a versão");
        raiz.add_flag("--manual", querManual)->group("");
        raiz.add_flag("--completacao-bash", querCompletacao)->group("");
        // At most one subcommand may be chosen. Zero is accepted here, and ExecutaLinhaDeComando
        // reports the missing command itself.
        raiz.require_subcommand(0, 1);
        raiz.formatter_fn([](const CLI::App*, std::string, CLI::AppFormatMode) { return ajudaGeral(); });
        std::map<std::string, CLI::App*> grupos;
        for (const auto& [nome, c] : comandos()) {
            CLI::App* pai = &raiz;
            std::string folha = nome;
            // A name with a space becomes a leaf under a family node. The family node is created
            // the first time one of its commands appears, with its own help switch and formatter.
            if (const auto espaco = nome.find(' '); espaco != std::string::npos) {
                const std::string f = nome.substr(0, espaco);
                folha = nome.substr(espaco + 1);
                auto& g = grupos[f];
                if (!g) {
                    g = raiz.add_subcommand(f, "");
                    g->set_help_flag("-h,--help", kAjudaOpcao);
                    g->require_subcommand(0, 1);
                    g->formatter_fn(
                        [f](const CLI::App*, std::string, CLI::AppFormatMode) { return ajudaFamilia(f); });
                    familiaDe[g] = f;
                }
                pai = g;
            }
            CLI::App* sub = pai->add_subcommand(folha, c.resumo);
            sub->set_help_flag("-h,--help", kAjudaOpcao);
            const Comando* comando = &c;
            sub->formatter_fn([comando](const CLI::App*, std::string, CLI::AppFormatMode) {
                return ajudaComando(*comando);
            });
            for (const auto& o : c.opcoes) {
                // Switches become flags. Every other kind takes a value and gets its validator.
                CLI::Option* op = o.tipo == Opcao::Tipo::Chave ? sub->add_flag(o.nome, o.descricao)
                                                               : sub->add_option(o.nome, o.descricao);
                if (o.tipo != Opcao::Tipo::Chave) op->check(validador(o));
                // When an option is repeated, only its last value is kept.
                op->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
            }
            if (!c.posicionais.nome.empty()) {
                CLI::Option* p = sub->add_option("posicionais", posicionais_[sub], c.posicionais.descricao);
                // Any number of positionals is accepted here. opcoesDe then enforces varios and
                // minimo with Portuguese messages.
                p->expected(0, CLI::detail::expected_max_vector_size);
            }
            comandoDe[sub] = comando;
        }
    }

    // The deepest command chosen on the command line.
    const CLI::App* escolhido() const {
        // Follows the first chosen subcommand down from the root until a node has none. A bare
        // command line ends at the root.
        const CLI::App* app = &raiz;
        for (;;) {
            auto subs = app->get_subcommands();
            if (subs.empty()) return app;
            app = subs.front();
        }
    }

    // Leaves give their full usage and family nodes give "FAMILY TIPO". Anything else points to
    // the general help.
    std::string usoDe(const CLI::App* app) const {
        if (auto it = comandoDe.find(app); it != comandoDe.end()) return usoDoComando(*it->second);
        if (auto it = familiaDe.find(app); it != familiaDe.end())
            return "velt02-cli " + it->second + " TIPO [opções]";
        return "velt02-cli COMANDO [opções] (velt02-cli --help)";
    }

    // Collects only the options that were actually given. Mandatory options are checked here
    // rather than in CLI11, and switches are never checked. For example, a command without varios
    // that receives two positionals fails on the second one with "argumento inesperado".
    Opcoes opcoesDe(const CLI::App* app, const Comando& c) const {
        std::map<std::string, std::string> valores;
        std::set<std::string> chaves;
        std::vector<std::string> posicionais;
        for (const auto& o : c.opcoes) {
            const CLI::Option* op = app->get_option(o.nome);
            // An option that was not given is skipped, so Opcoes::valor returns nullopt for it.
            if (op->count() == 0) continue;
            if (o.tipo == Opcao::Tipo::Chave)
                chaves.insert(o.nome);
            else
                valores[o.nome] = op->results().back();
        }
        if (auto it = posicionais_.find(app); it != posicionais_.end()) posicionais = it->second;
        for (const auto& o : c.opcoes)
            if (o.obrigatoria && o.tipo != Opcao::Tipo::Chave && !valores.count(o.nome))
                throw UsoIncorreto("falta a opção " + o.nome);
        if (!c.posicionais.varios && posicionais.size() > 1)
            throw UsoIncorreto("argumento inesperado: " + posicionais[1]);
        if (posicionais.size() < c.posicionais.minimo)
            throw UsoIncorreto(c.posicionais.falta.empty() ? "falta " + c.posicionais.nome
                                                           : c.posicionais.falta);
        return Opcoes(std::move(valores), std::move(chaves), std::move(posicionais));
    }
};

}  // namespace

int ExecutaLinhaDeComando(const std::vector<std::string>& args, CliDriver& driver,
                          const std::function<TDM&()>& abreBanco) {
    // A bare command line prints the general help and counts as incorrect use (2).
    if (args.empty()) {
        std::cout << ajudaGeral();
        return 2;
    }
    // The command names are the contract's first word: an unknown one keeps its own message.
    const std::string& primeiro = args.front();
    // Anything other than an option, "ajuda", a family or a top-level command is rejected here
    // with its own message, before CLI11 sees it.
    if (primeiro.rfind("-", 0) != 0 && primeiro != "ajuda" && !familias().count(primeiro) &&
        !comandos().count(primeiro)) {
        std::cerr << "comando desconhecido: " << primeiro << " (velt02-cli --help)" << std::endl;
        return 2;
    }
    if (primeiro == "ajuda") {
        std::cout << ajudaGeral();
        return 0;
    }
    Analisador a;
    std::vector<std::string> invertidos(args.rbegin(), args.rend());  // CLI11 takes them last first
    try {
        a.raiz.parse(invertidos);
    } catch (const CLI::CallForHelp&) {
        // Help is shown for the deepest node reached, so its formatter chooses between the
        // general, family and command help.
        std::cout << a.escolhido()->help();
        return 0;
    } catch (const CLI::CallForVersion& v) {
        std::cout << v.what() << std::endl;
        return 0;
    } catch (const CLI::ExtrasError& e) {
        // A word after a family is the kind it does not have.
        if (auto f = a.familiaDe.find(a.escolhido()); f != a.familiaDe.end()) {
            const std::string texto = e.what();
            std::cerr << "tipo desconhecido: " << texto.substr(texto.rfind(' ') + 1)
                      << "\nuso: " << a.usoDe(a.escolhido()) << std::endl;
            return 2;
        }
        std::cerr << traduz(e) << "\nuso: " << a.usoDe(a.escolhido()) << std::endl;
        return 2;
    } catch (const CLI::ParseError& e) {
        std::cerr << traduz(e) << "\nuso: " << a.usoDe(a.escolhido()) << std::endl;
        return 2;
    }
    // The hidden --manual and --completacao-bash flags act only after a successful parse, and both
    // exit 0.
    if (a.querManual) {
        std::cout << manual(VELT_VERSAO);
        return 0;
    }
    if (a.querCompletacao) {
        std::cout << completacaoBash();
        return 0;
    }
    const CLI::App* app = a.escolhido();
    auto it = a.comandoDe.find(app);
    // A family or the root was reached without a leaf. A family lists its kinds in the message.
    if (it == a.comandoDe.end()) {
        std::string falta = "falta o comando";
        if (auto f = a.familiaDe.find(app); f != a.familiaDe.end()) {
            falta = "falta o tipo:";
            for (const auto& [t, d] : listaDe(f->second)) falta += " " + t;
        }
        std::cerr << falta << "\nuso: " << a.usoDe(app) << std::endl;
        return 2;
    }
    const Comando& c = *it->second;
    try {
        // opcoesDe runs inside the try, so a missing option or a wrong positional count also exits
        // with 2.
        Opcoes op = a.opcoesDe(app, c);
        Contexto ctx{driver, abreBanco};
        // The database is opened before the body runs only when the command asks for it.
        // Exceptions other than UsoIncorreto pass out of this function.
        if (c.precisaBanco) abreBanco();
        return c.executa(ctx, op);
    } catch (const UsoIncorreto& e) {
        std::cerr << e.what() << "\nuso: " << usoDoComando(c) << std::endl;
        return 2;
    }
}

}  // namespace velt::cli
