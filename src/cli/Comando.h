#pragma once
#include <chrono>
#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/Driver.h"

namespace velt {
class TDM;
}

namespace velt::cli {

// A usage error: wrong or missing options (exit status 2).
class UsoIncorreto : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// One option of a command, as its help shows it and the parser checks it before the command runs.
struct Opcao {
    enum class Tipo { Chave, Texto, Competencia, Pasta, Arquivo };
    std::string nome;       // "--competencia"
    std::string valor;      // what the value looks like in the help ("MM/AAAA"); empty for a switch
    std::string descricao;  // one line
    Tipo tipo = Tipo::Texto;
    bool obrigatoria = false;
    std::size_t maximo = 0;  // the longest value its column holds, in characters; 0: no limit
};

// The usual kinds, so that a command's table reads as its help does.
Opcao chave(std::string nome, std::string descricao);
Opcao texto(std::string nome, std::string valor, std::string descricao, bool obrigatoria = false,
            std::size_t maximo = 0);
Opcao competencia(bool obrigatoria, std::string descricao = "competência (mês/ano)");
Opcao pasta(std::string nome, std::string descricao, bool obrigatoria = true);
Opcao arquivo(std::string nome, std::string valor, std::string descricao, bool obrigatoria = true);

// The arguments that are not options (files, as a rule).
struct Posicionais {
    std::string nome;  // "ARQUIVO.ZIP"; empty: the command takes none
    std::string descricao;
    std::size_t minimo = 0;
    bool varios = false;  // any number from minimo up
    std::string falta;    // the usage error when fewer than minimo are given
    Opcao::Tipo tipo = Opcao::Tipo::Arquivo;
};

// What the parser found on the command line: values of the options given, switches given and the
// other arguments, each already checked against its command's table.
class Opcoes {
public:
    Opcoes() = default;
    Opcoes(std::map<std::string, std::string> valores, std::set<std::string> chaves,
           std::vector<std::string> posicionais)
        : valores_(std::move(valores)), chaves_(std::move(chaves)), posicionais_(std::move(posicionais)) {}
    std::optional<std::string> valor(const std::string& nome) const;
    std::string obrigatorio(const std::string& nome) const;  // UsoIncorreto when absent
    bool chave(const std::string& nome) const { return chaves_.count(nome) > 0; }
    const std::vector<std::string>& posicionais() const { return posicionais_; }
    bool vazio() const { return valores_.empty() && chaves_.empty() && posicionais_.empty(); }

private:
    std::map<std::string, std::string> valores_;
    std::set<std::string> chaves_;
    std::vector<std::string> posicionais_;
};

// The command line's answer to the engines: messages and status lines on standard error,
// questions answered as the command's flags say, progress only on a terminal.
class CliDriver : public Driver {
public:
    CliDriver();
    void mensagem(std::string_view titulo, std::string_view texto, Icone icone) override;
    bool pergunta(std::string_view titulo, std::string_view texto) override;
    void progresso(std::int64_t posicao, std::int64_t maximo) override;
    void status(std::string_view linha) override;
    // The notice goes to standard error; an interrupt (Ctrl+C) gives the wait up.
    void aguardando(std::string_view aviso) override;

    void respostaPadrao(bool sim) { resposta_ = sim; }
    int erros() const { return erros_; }

private:
    // A line written while the progress line is drawn goes above it: the progress line is wiped first.
    void apagaProgresso();

    bool resposta_ = false;
    int erros_ = 0;
    bool terminal_ = false;
    bool desenhado_ = false;
    std::int64_t maximoAtual_ = -1, inicioPosicao_ = 0;
    std::chrono::steady_clock::time_point inicio_, ultimoDesenho_;
};

// The progress line: percent, items done of total, rate and time left after `segundos` since the
// run's start (at position `inicio`).
std::string TextoProgresso(std::int64_t posicao, std::int64_t maximo, std::int64_t inicio, double segundos);

struct Contexto {
    CliDriver& driver;
    // Starts the data module (velt.ini of the current directory, connection, upgrade) on first use.
    std::function<TDM&()> dm;
};

struct Comando {
    std::string nome;    // "importar", or "carregar cid" for a kind under a family of commands
    std::string resumo;  // one line in the list of commands
    std::vector<Opcao> opcoes;
    Posicionais posicionais;
    std::string exemplo;  // one command line, shown by --help
    bool precisaBanco = true;
    // Returns the exit status: 0 ran to its end, 1 stopped on an error. Throws UsoIncorreto
    // for a usage error the table of options cannot express.
    std::function<int(Contexto&, const Opcoes&)> executa;
};

// Commands register themselves from their own files; a family ("carregar", "relatorio") is
// registered once with its summary, its kinds as "família tipo".
bool registra(Comando comando);
bool registraFamilia(std::string nome, std::string resumo);
const std::map<std::string, Comando>& comandos();
const std::map<std::string, std::string>& familias();

// The PDFs need Qt's fonts and painter; the command line has no windows, so the offscreen
// platform serves wherever it runs. Starts it once, on first need.
void GaranteAplicacaoGrafica();

// Parses the command line, runs the command and returns the exit status (help and --version
// included). `abreBanco` starts the data module for the commands that need it.
int ExecutaLinhaDeComando(const std::vector<std::string>& args, CliDriver& driver,
                          const std::function<TDM&()>& abreBanco);

}  // namespace velt::cli
