#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "common/Driver.h"

namespace velt {

// Holds back messages until what they are about is known to stay: the storage of a batch while
// the batch before it is still finishing (they then come after that batch's protocol, as they
// would one batch after the other), or a batch's rows gathered in blocks not yet accepted.
// Everything else goes straight through.
class DriverAdiado : public Driver {
public:
    explicit DriverAdiado(Driver& destino) : destino_(destino) {}
    void mensagem(std::string_view titulo, std::string_view texto, Icone icone) override {
        if (retem_)
            retidas_.push_back({std::string(titulo), std::string(texto), icone});
        else
            destino_.mensagem(titulo, texto, icone);
    }
    bool pergunta(std::string_view titulo, std::string_view texto) override {
        libera();
        return destino_.pergunta(titulo, texto);
    }
    void progresso(std::int64_t posicao, std::int64_t maximo) override {
        destino_.progresso(posicao, maximo);
    }
    void status(std::string_view linha) override { destino_.status(linha); }
    void processaEventos() override { destino_.processaEventos(); }
    void aguardando(std::string_view aviso) override { destino_.aguardando(aviso); }
    bool desistiu() override { return destino_.desistiu(); }
    void fimDaEspera() override { destino_.fimDaEspera(); }

    void retem() { retem_ = true; }
    // What was held is never said: the batch it was about is dropped.
    void descarta() {
        retem_ = false;
        retidas_.clear();
    }
    void libera() {
        retem_ = false;
        for (const auto& m : retidas_) destino_.mensagem(m.titulo, m.texto, m.icone);
        retidas_.clear();
    }

private:
    struct Retida {
        std::string titulo, texto;
        Icone icone;
    };
    Driver& destino_;
    bool retem_ = false;
    std::vector<Retida> retidas_;
};

}  // namespace velt
