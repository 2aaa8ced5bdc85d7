#include "data/ServicoBanco.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <iterator>
#include <thread>
#include <vector>

#include "common/ArquivoAtomico.h"
#include "data/Firebird.h"

using namespace Firebird;

namespace velt {
namespace {

using fb::master;

// Where the service manager is and how it names the database: "host:path" goes to the server's
// service manager on host, with the path as the server sees it.
struct Destino {
    std::string servico;
    std::string banco;
};

Destino destinoDe(const ConnectionParams& p) {
    if (!p.remoto()) return {"service_mgr", p.local};
    auto colon = p.local.find(':');
    return {p.local.substr(0, colon) + ":service_mgr", p.local.substr(colon + 1)};
}

// The service reports what went wrong in its output ("gbak: ERROR:..." or "ERROR: Backup
// incomplete") and may still end without a failure status.
bool linhaDeErro(std::string_view linha) {
    auto inicio = linha.find_first_not_of(" \t");
    if (inicio == std::string_view::npos) return false;
    linha.remove_prefix(inicio);
    if (linha.substr(0, 5) == "gbak:") {
        linha.remove_prefix(5);
        auto resto = linha.find_first_not_of(" \t");
        if (resto == std::string_view::npos) return false;
        linha.remove_prefix(resto);
    }
    return linha.substr(0, 6) == "ERROR:";
}

std::string_view semFimDeLinha(std::string_view s) {
    while (!s.empty() && (s.back() == ' ' || s.back() == '\r' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

// The threads of this process, as the kernel lists them.
std::vector<std::string> threadsDoProcesso() {
    std::vector<std::string> ids;
    std::error_code ec;
    for (std::filesystem::directory_iterator it("/proc/self/task", ec), fim; !ec && it != fim;
         it.increment(ec))
        ids.push_back(it->path().filename().string());
    std::sort(ids.begin(), ids.end());
    return ids;
}

class Servico {
public:
    Servico(const ConnectionParams& p, const std::string& servico) {
        prepareEmbeddedEngine();
        auto spb = fb::xpb(st_, IXpbBuilder::SPB_ATTACH);
        spb->insertString(&st_, isc_spb_user_name, p.usuario.c_str());
        spb->insertString(&st_, isc_spb_password, p.senha.c_str());
        // Paths travel as the file system holds them (UTF-8): without this tag the engine takes
        // them in the system's narrow character set and refuses any accented folder name.
        spb->insertTag(&st_, isc_spb_utf8_filename);
        svc_.reset(fb::provider()->attachServiceManager(&st_, servico.c_str(), spb->getBufferLength(&st_),
                                                        spb->getBuffer(&st_)));
    }
    ~Servico() {
        fb::Status st;
        try {
            svc_->detach(&st);
            svc_.release();  // detached: the interface is gone with it
        } catch (const FbException&) {
        }
        esperaThreadDoServico();
    }
    Servico(const Servico&) = delete;
    Servico& operator=(const Servico&) = delete;

    void inicia(IXpbBuilder* acao) {
        const auto antes = threadsDoProcesso();
        try {
            svc_->start(&st_, acao->getBufferLength(&st_), acao->getBuffer(&st_));
        } catch (...) {
            threadsDoServico_ = novas(antes);
            throw;
        }
        threadsDoServico_ = novas(antes);
    }

    // Reads the output in blocks as large as a reply can carry (a few round trips instead of one
    // per line), handing each line on as it is complete, until the service reports the end of its
    // output. Returns the service's error lines.
    std::vector<std::string> leSaida(const LinhaServico& linha) {
        // At most a second between replies, so the log moves while a long table is copied.
        const unsigned char envio[] = {
            isc_info_svc_timeout, 4, 0, 1, 0, 0, 0};  // 2-byte length, 4-byte value
        const unsigned char pede[] = {isc_info_svc_to_eof};
        // The response length travels in 16 bits: a larger buffer comes back truncated.
        std::vector<unsigned char> buf(60 * 1024);
        std::vector<std::string> erros;
        std::string parcial;
        auto entrega = [&](std::string_view l) {
            if (linhaDeErro(l)) erros.emplace_back(semFimDeLinha(l));
            if (linha) linha(l);
        };
        for (;;) {
            svc_->query(&st_, sizeof envio, envio, sizeof pede, pede, static_cast<unsigned>(buf.size()),
                        buf.data());
            const unsigned char* p = buf.data();
            if (p[0] != isc_info_svc_to_eof)
                throw DatabaseError("resposta inesperada do serviço do banco de dados");
            unsigned tam = p[1] | (p[2] << 8);
            if (tam > buf.size() - 4) tam = static_cast<unsigned>(buf.size() - 4);
            const unsigned char marca = p[3 + tam];
            std::string_view dados(reinterpret_cast<const char*>(p + 3), tam);
            for (auto fim = dados.find('\n'); fim != std::string_view::npos; fim = dados.find('\n')) {
                if (parcial.empty()) {
                    entrega(dados.substr(0, fim));
                } else {
                    parcial.append(dados.substr(0, fim));
                    entrega(parcial);
                    parcial.clear();
                }
                dados.remove_prefix(fim + 1);
            }
            parcial.append(dados);
            const bool maisPorVir = marca == isc_info_truncated || marca == isc_info_data_not_ready ||
                                    marca == isc_info_svc_timeout;
            if (tam == 0 && !maisPorVir) break;
        }
        if (!parcial.empty()) entrega(parcial);
        esperaFim();
        return erros;
    }

    // The output ends a little before the service's own work does; detaching earlier leaves the
    // engine finishing it while the program may already be ending.
    void esperaFim() {
        const unsigned char pede[] = {isc_info_svc_running};
        unsigned char buf[64];
        for (int i = 0; i < 500; ++i) {
            svc_->query(&st_, 0, nullptr, sizeof pede, pede, sizeof buf, buf);
            if (buf[0] != isc_info_svc_running) return;
            // The flag follows the item at once, four bytes low first, with no length before it.
            unsigned v = buf[1] | (buf[2] << 8) | (buf[3] << 16) | (unsigned(buf[4]) << 24);
            if (v == 0) return;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }

    ThrowStatusWrapper& status() { return st_; }

private:
    static std::vector<std::string> novas(const std::vector<std::string>& antes) {
        std::vector<std::string> agora = threadsDoProcesso(), diferenca;
        std::set_difference(agora.begin(), agora.end(), antes.begin(), antes.end(),
                            std::back_inserter(diferenca));
        return diferenca;
    }

    // The engine runs the service on a thread of this process that it neither joins nor lets a
    // client wait for, and that goes on a moment after the service reports its end; a process
    // that exits meanwhile (the command line) crashes inside the unloading engine. So the end of
    // a service waits, a few seconds at most, for the threads its start created to be gone.
    void esperaThreadDoServico() {
        for (int i = 0; i < 500; ++i) {
            bool viva = false;
            for (const auto& id : threadsDoServico_)
                viva = viva || std::filesystem::exists("/proc/self/task/" + id);
            if (!viva) return;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }

    std::vector<std::string> threadsDoServico_;
    fb::Status st_;
    fb::Ref<IService> svc_;
};

std::string juntaLinhas(const std::vector<std::string>& linhas) {
    std::string texto;
    for (const auto& l : linhas) {
        if (!texto.empty()) texto += '\n';
        texto += l;
    }
    return texto;
}

// Runs one service action; a failure status or an error line of its output throws
// DatabaseError with the service's text. A backup file that ends early is not always an error
// to the service: the restore stops where the file does and reports success. Its verbose output
// ends with `ultimaEtapa` only when the work went through to the end.
template <typename F>
void comServico(const ConnectionParams& p, const LinhaServico& linha, std::string_view ultimaEtapa,
                F&& prepara) {
    std::vector<std::string> erros;
    std::string ultima;
    bool concluiu = false;
    try {
        Destino d = destinoDe(p);
        Servico s(p, d.servico);
        auto acao = fb::xpb(s.status(), IXpbBuilder::SPB_START);
        prepara(s.status(), acao.get(), d.banco);
        s.inicia(acao.get());
        erros = s.leSaida([&](std::string_view l) {
            if (l.find(ultimaEtapa) != std::string_view::npos) concluiu = true;
            if (!semFimDeLinha(l).empty()) ultima = semFimDeLinha(l);
            if (linha) linha(l);
        });
    } catch (const FbException& e) {
        fb::rethrow(e);
    }
    if (!erros.empty()) throw DatabaseError(juntaLinhas(erros));
    if (!concluiu)
        throw DatabaseError(
            "O serviço parou antes do fim: o arquivo de backup está incompleto ou danificado.\n" + ultima);
}

constexpr std::string_view kFimDoBackup = "closing file, committing, and finishing";
constexpr std::string_view kFimDoRestore = "finishing, closing, and going home";

void acaoDeBackup(ThrowStatusWrapper& st, IXpbBuilder* a, const std::string& banco,
                  const std::string& arquivo) {
    a->insertTag(&st, isc_action_svc_backup);
    a->insertString(&st, isc_spb_dbname, banco.c_str());
    a->insertString(&st, isc_spb_bkp_file, arquivo.c_str());
    a->insertTag(&st, isc_spb_verbose);
    a->insertInt(&st, isc_spb_options, isc_spb_bkp_ignore_limbo | isc_spb_bkp_non_transportable);
}

// A new name beside `alvo`, created empty and readable by owner and group only, so the service
// writes into a file nobody else can read and the final name never holds a partial backup. What
// a backup killed earlier left in the folder goes first.
std::filesystem::path criaTemporarioAoLado(const std::filesystem::path& alvo) {
    RemoveSobras(alvo.parent_path(), ".parcial-", [](std::string_view base) {
        return base.size() > 4 && base.substr(base.size() - 4) == ".gbk";
    });
    try {
        std::filesystem::path p;
        ::close(CriaTemporarioExclusivo(alvo, p));
        return p;
    } catch (const ErroArquivo& e) {
        throw DatabaseError(std::string("Não foi possível criar o arquivo de backup ") + e.what());
    }
}

}  // namespace

void BackupPeloServico(const ConnectionParams& banco, const std::string& arquivoBackup,
                       const LinhaServico& linha) {
    if (banco.remoto()) {
        // The file is the server's: written where the server sees it, by the server.
        comServico(banco, linha, kFimDoBackup,
                   [&](ThrowStatusWrapper& st, IXpbBuilder* a, const std::string& nome) {
                       acaoDeBackup(st, a, nome, arquivoBackup);
                   });
        return;
    }
    const std::filesystem::path temporario = criaTemporarioAoLado(arquivoBackup);
    // A caller that stops the backup from its output (a signal) finds the unfinished file gone at
    // once, while the service is still being let go.
    auto linhaLocal = [&](std::string_view l) {
        try {
            if (linha) linha(l);
        } catch (...) {
            std::error_code ec;
            std::filesystem::remove(temporario, ec);
            throw;
        }
    };
    try {
        comServico(banco, linhaLocal, kFimDoBackup,
                   [&](ThrowStatusWrapper& st, IXpbBuilder* a, const std::string& nome) {
                       acaoDeBackup(st, a, nome, temporario.string());
                   });
        RestringeArquivo(temporario);
        std::filesystem::rename(temporario, arquivoBackup);
    } catch (const std::filesystem::filesystem_error& e) {
        std::error_code ec;
        std::filesystem::remove(temporario, ec);
        throw DatabaseError(std::string("Não foi possível gravar o arquivo de backup: ") + e.what());
    } catch (const ErroArquivo& e) {
        std::error_code ec;
        std::filesystem::remove(temporario, ec);
        throw DatabaseError(std::string("Não foi possível gravar o arquivo de backup ") + e.what());
    } catch (...) {
        std::error_code ec;
        std::filesystem::remove(temporario, ec);
        throw;
    }
}

void RestorePeloServico(const ConnectionParams& destino, const std::string& arquivoBackup,
                        const LinhaServico& linha, bool substitui) {
    comServico(
        destino, linha, kFimDoRestore, [&](ThrowStatusWrapper& st, IXpbBuilder* a, const std::string& nome) {
            a->insertTag(&st, isc_action_svc_restore);
            a->insertString(&st, isc_spb_bkp_file, arquivoBackup.c_str());
            a->insertString(&st, isc_spb_dbname, nome.c_str());
            a->insertTag(&st, isc_spb_verbose);
            a->insertInt(&st, isc_spb_options,
                         (substitui ? isc_spb_res_replace : isc_spb_res_create) | isc_spb_res_use_all_space);
            a->insertInt(&st, isc_spb_res_buffers, 3000);
            a->insertInt(&st, isc_spb_res_page_size, 4096);
        });
}

}  // namespace velt
