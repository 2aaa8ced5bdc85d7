#include <iostream>
#include <map>
#include <vector>

#include "cli/Carregar.h"

namespace velt::cli {
namespace {

struct Carga {
    std::string uso;
    ExecutaCarga executa;
};

// Function-local so kinds registered from other files' static initialisers find it built.
std::map<std::string, Carga>& cargas() {
    static std::map<std::string, Carga> c;
    return c;
}

std::string tipos() {
    std::string t;
    for (const auto& [nome, c] : cargas()) t += (t.empty() ? "" : "|") + nome;
    return t;
}

int carregar(Contexto& ctx, const std::vector<std::string>& args) {
    if (args.empty()) throw UsoIncorreto("falta o tipo de tabela: " + tipos());
    if (args[0] == "--help" || args[0] == "-h") {
        std::cout << "uso: velt02-cli carregar TIPO [opções] [--aceitar-reducao]\n";
        for (const auto& [nome, c] : cargas()) std::cout << "  carregar " << c.uso << "\n";
        std::cout << "--aceitar-reducao: grava mesmo um arquivo que deixaria a tabela vazia ou com menos da "
                     "metade das linhas\n";
        return 0;
    }
    auto it = cargas().find(args[0]);
    if (it == cargas().end())
        throw UsoIncorreto("tipo de tabela desconhecido: " + args[0] + " (" + tipos() + ")");
    // Every kind: a file that would leave its table empty or halved is refused unless the user
    // says so here (the engines ask, the command line answers with this switch).
    std::vector<std::string> resto;
    bool aceitaReducao = false;
    for (auto a = args.begin() + 1; a != args.end(); ++a) {
        if (*a == "--aceitar-reducao")
            aceitaReducao = true;
        else
            resto.push_back(*a);
    }
    ctx.driver.respostaPadrao(aceitaReducao);
    ctx.dm();
    return it->second.executa(ctx, resto);
}

const bool registrado =
    registra({"carregar", "carregar TIPO [opções]      recarrega uma tabela de referência (carregar --help)",
              false, carregar});

}  // namespace

bool registraCarga(std::string tipo, std::string uso, ExecutaCarga executa) {
    cargas()[tipo] = Carga{std::move(uso), std::move(executa)};
    return true;
}

}  // namespace velt::cli
