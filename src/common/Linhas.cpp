#include "common/Linhas.h"

#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace velt {

namespace {
// A line this long is no line of any layout: it is handed out in pieces rather than held whole.
constexpr std::size_t kMaiorBuffer = 8u << 20;
}  // namespace

LeitorLinhas::LeitorLinhas(const std::filesystem::path& arquivo) : buffer_(1 << 20) {
    arquivo_ = std::fopen(arquivo.c_str(), "rb");
    if (!arquivo_) throw std::runtime_error("Não foi possível abrir o arquivo " + arquivo.string());
}

LeitorLinhas::~LeitorLinhas() {
    if (arquivo_) std::fclose(arquivo_);
}

bool LeitorLinhas::proxima(std::string_view& linha) {
    for (;;) {
        const char* base = buffer_.data();
        // The LF found is kept while lines end at CRs before it, so a file of CR line ends is
        // not searched to the end of the buffer once per line.
        if (!lfConhecido_ || lf_ < inicio_) {
            const void* nl = std::memchr(base + inicio_, '\n', fim_ - inicio_);
            lf_ = nl ? static_cast<std::size_t>(static_cast<const char*>(nl) - base) : fim_;
            lfConhecido_ = true;
        }
        if (const void* cr = std::memchr(base + inicio_, '\r', lf_ - inicio_)) {
            const std::size_t pos = static_cast<const char*>(cr) - base;
            // A CR at the end of what was read may be the first half of a CR LF.
            if (pos + 1 < fim_ || fimArquivo_) {
                linha = std::string_view(base + inicio_, pos - inicio_);
                inicio_ = pos + 1;
                if (inicio_ < fim_ && base[inicio_] == '\n') ++inicio_;
                return true;
            }
        } else if (lf_ < fim_) {
            linha = std::string_view(base + inicio_, lf_ - inicio_);
            inicio_ = lf_ + 1;
            return true;
        } else if (fimArquivo_) {
            if (inicio_ == fim_) return false;
            linha = std::string_view(base + inicio_, fim_ - inicio_);
            inicio_ = fim_;
            return true;
        }
        // Keep the incomplete line at the start of the buffer and fill the rest.
        if (inicio_ > 0) {
            std::memmove(buffer_.data(), buffer_.data() + inicio_, fim_ - inicio_);
            fim_ -= inicio_;
            inicio_ = 0;
        }
        if (fim_ == buffer_.size()) {
            if (buffer_.size() >= kMaiorBuffer) {
                linha = std::string_view(buffer_.data(), fim_);
                inicio_ = fim_;
                return true;
            }
            buffer_.resize(buffer_.size() * 2);
        }
        const std::size_t lidos = std::fread(buffer_.data() + fim_, 1, buffer_.size() - fim_, arquivo_);
        if (lidos == 0) {
            if (std::ferror(arquivo_)) throw std::runtime_error(std::strerror(errno));
            fimArquivo_ = true;
        }
        fim_ += lidos;
        lfConhecido_ = false;
    }
}

bool LeitorLinhas::proxima(std::string& linha) {
    std::string_view v;
    if (!proxima(v)) return false;
    linha.assign(v);
    return true;
}

std::int64_t ContaLinhas(const std::filesystem::path& arquivo) {
    std::FILE* f = std::fopen(arquivo.c_str(), "rb");
    if (!f) return 0;
    std::fclose(f);
    LeitorLinhas leitor(arquivo);
    std::int64_t linhas = 0;
    std::string_view linha;
    while (leitor.proxima(linha)) ++linhas;
    return linhas;
}

}  // namespace velt
