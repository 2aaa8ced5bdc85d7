/*
 * Packs a transmission file into an encrypted zip archive whose every byte is shifted by 32, in
 * two ways. CompactaArquivoTransmissao builds the archive from a finished file with the zip
 * library, and DeslocaBytesZip then shifts that archive in place. ZipTransmissaoEmFluxo instead
 * takes the bytes as they are produced. It passes 1 MiB blocks through a bounded queue to a worker
 * thread that checksums, deflates, encrypts, shifts and writes them, and it writes the zip headers
 * itself. With it, call escreve any number of times and then conclui once. Destroying it or
 * calling descarta before that discards the partial archive.
 */
#include "export/ZipTransmissao.h"

#include <sys/stat.h>
#include <zip.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <fstream>
#include <mutex>
#include <optional>
#include <random>
#include <thread>
#include <vector>

#include "common/ArquivoAtomico.h"
#include "common/Driver.h"

namespace velt {

namespace fs = std::filesystem;

namespace {

// The byte shift of the archives sent on: every byte increased by 32, modulo 256.
void desloca(char* p, std::size_t n) {
    // Unsigned arithmetic wraps, so 0xF0 becomes 0x10 and 0x00 becomes 0x20.
    for (std::size_t k = 0; k < n; ++k) p[k] = static_cast<char>(static_cast<unsigned char>(p[k]) + 32);
}

// The zip library's failure in Portuguese: a system call's cause as the rest of the program says
// it, the library's own few cases otherwise.
std::string DescreveErroZip(const zip_error_t* erro) {
    // A system error is described with the program's shared text. A zero system code falls through
    // to the library's own code.
    if (zip_error_system_type(erro) == ZIP_ET_SYS && zip_error_code_system(erro) != 0)
        return DescreveErroSistema(zip_error_code_system(erro));
    switch (zip_error_code_zip(erro)) {
        case ZIP_ER_MEMORY:
            return "memória insuficiente";
        case ZIP_ER_NOENT:
            return "o arquivo não existe";
        case ZIP_ER_ZLIB:
        case ZIP_ER_COMPRESSED_DATA:
            return "falha na compressão dos dados";
        case ZIP_ER_ENCRNOTSUPP:
            return "criptografia não suportada";
        default:
            return "falha do compactador (código " + std::to_string(zip_error_code_zip(erro)) + ")";
    }
}

}  // namespace

// Returns an empty string on success and the cause in Portuguese otherwise. The failures it
// catches come back as text, not as exceptions.
std::string CompactaArquivoTransmissao(const fs::path& zip, const fs::path& arquivo,
                                       const std::string& entrada, const std::string& senha) {
    std::optional<CaminhoTemporario> temp;
    try {
        // The archive is built under a temporary name beside zip and put in place only after
        // zip_close succeeds. The temporary goes away with temp on any earlier return.
        temp.emplace(zip);
    } catch (const ErroArquivo& e) {
        return DescreveErroSistema(e.codigo());
    }
    int erro = 0;
    // ZIP_TRUNCATE discards whatever the temporary path already holds, so the archive ends with
    // just the one entry added below.
    zip_t* za = zip_open(temp->caminho().c_str(), ZIP_CREATE | ZIP_TRUNCATE, &erro);
    if (!za) {
        zip_error_t ze;
        zip_error_init_with_code(&ze, erro);
        std::string t = DescreveErroZip(&ze);
        zip_error_fini(&ze);
        return t;
    }
    // zip_discard also removes the scratch file the library writes beside the archive.
    auto falha = [&]() {
        std::string t = DescreveErroZip(zip_get_error(za));
        zip_discard(za);
        return t;
    };
    zip_source_t* fonte = zip_source_file(za, arquivo.c_str(), 0, -1);
    if (!fonte) return falha();
    zip_int64_t i = zip_file_add(za, entrada.c_str(), fonte, ZIP_FL_OVERWRITE);
    if (i < 0) {
        // When zip_file_add fails, the source still belongs to the caller and must be freed here.
        // Once it is added, the archive owns it.
        zip_source_free(fonte);
        return falha();
    }
    // Deflate at level 9 and traditional PKWARE encryption with senha. Both take effect when
    // zip_close writes the archive.
    if (zip_set_file_compression(za, static_cast<zip_uint64_t>(i), ZIP_CM_DEFLATE, 9) < 0 ||
        zip_file_set_encryption(za, static_cast<zip_uint64_t>(i), ZIP_EM_TRAD_PKWARE, senha.c_str()) < 0)
        return falha();
    // zip_close does the reading, compressing and writing. On failure it leaves za open, which
    // falha then discards.
    if (zip_close(za) < 0) return falha();
    try {
        temp->conclui();
    } catch (const ErroArquivo& e) {
        return DescreveErroSistema(e.codigo());
    }
    return {};
}

// Shifts every byte of an existing archive, reading it in 1 MiB blocks and writing them back
// through ArquivoAtomico. If the archive cannot be opened, this throws. A file error after that is
// shown through the driver, and the archive itself is removed.
void DeslocaBytesZip(const fs::path& zip, Driver& driver) {
    std::ifstream in(zip, std::ios::binary);
    if (!in)
        throw fs::filesystem_error("Não foi possível abrir o arquivo", zip,
                                   std::make_error_code(std::errc::no_such_file_or_directory));
    try {
        ArquivoAtomico out(zip, std::size_t(1) << 20);
        std::vector<char> buf(1 << 20);
        // The last read is short or empty and sets failbit. gcount still gives the bytes read, so
        // the tail is shifted too, and a zero count writes nothing.
        while (in) {
            in.read(buf.data(), static_cast<std::streamsize>(buf.size()));
            auto n = in.gcount();
            desloca(buf.data(), static_cast<std::size_t>(n));
            out.escreve(buf.data(), static_cast<std::size_t>(n));
        }
        // End of file also stops the loop, so only bad() tells a failed read from a finished one.
        if (in.bad()) throw ErroArquivo(zip, EIO);
        out.conclui();
    } catch (const ErroArquivo&) {
        driver.erro("Falha na compactação do arquivo - reexecutar a operação");
        std::error_code ec;
        fs::remove(zip, ec);
    }
}

namespace {

// Traditional zip encryption: three keys moved by every plain byte.
class CifraZip {
public:
    // The three keys start from fixed values and are moved by each byte of the password before any
    // data.
    explicit CifraZip(std::string_view senha) {
        for (char c : senha) atualiza(static_cast<std::uint8_t>(c));
    }
    std::uint8_t cifra(std::uint8_t claro) {
        // The keystream byte comes from k2 alone. The keys are then moved by the plain byte, so
        // the same byte encrypted twice in a row usually gives different results.
        const std::uint32_t t = (k2_ | 2u) & 0xffffu;
        const auto c = static_cast<std::uint8_t>(claro ^ static_cast<std::uint8_t>((t * (t ^ 1u)) >> 8));
        atualiza(claro);
        return c;
    }

private:
    // One step of the table-driven CRC-32, using zlib's table, which is fetched once on first use.
    static std::uint32_t crc(std::uint32_t valor, std::uint8_t b) {
        static const z_crc_t* tabela = get_crc_table();
        return static_cast<std::uint32_t>(tabela[(valor ^ b) & 0xffu]) ^ (valor >> 8);
    }
    void atualiza(std::uint8_t c) {
        k0_ = crc(k0_, c);
        k1_ = (k1_ + (k0_ & 0xffu)) * 134775813u + 1u;
        k2_ = crc(k2_, static_cast<std::uint8_t>(k1_ >> 24));
    }
    std::uint32_t k0_ = 0x12345678u, k1_ = 0x23456789u, k2_ = 0x34567890u;
};

// Little-endian fields of the zip headers.
void poe16(std::string& s, std::uint32_t v) {
    // Low byte first: 0x1234 becomes 0x34, then 0x12.
    s += static_cast<char>(v & 0xffu);
    s += static_cast<char>((v >> 8) & 0xffu);
}
void poe32(std::string& s, std::uint32_t v) {
    poe16(s, v & 0xffffu);
    poe16(s, v >> 16);
}

constexpr std::size_t kBloco = std::size_t(1) << 20;  // bytes handed to the thread at a time
// With kFila blocks queued, one being filled and one being compressed, the streaming writer holds
// about six blocks of data however long the input.
constexpr std::size_t kFila = 4;                      // blocks waiting at most
constexpr std::uint16_t kVersaoNecessaria = 20;
constexpr std::uint16_t kVersaoUnix = (3u << 8) | 63u;
constexpr std::uint16_t kBits = 0x0001u | 0x0002u | 0x0008u;  // encrypted, maximum level, descriptor

}  // namespace

struct ZipTransmissaoEmFluxo::Impl {
    ArquivoAtomico arquivo;
    std::string entrada;
    CifraZip cifra;
    std::uint16_t hora = 0, dia = 0;  // the entry's time in the zip's own form
    std::uint32_t crc = 0;
    std::uint64_t tamanho = 0, comprimido = 0;
    // The compressor, released however the construction or the run ends.
    struct Compressor {
        z_stream z{};
        bool iniciado = false;
        ~Compressor() {
            if (iniciado) deflateEnd(&z);
        }
    } compressor;
    z_stream& z = compressor.z;

    // m guards fila, livres, fim, parar, falhou and erro. temBloco wakes the worker, and temVaga
    // wakes the producer.
    std::mutex m;
    std::condition_variable temBloco, temVaga;
    std::deque<std::string> fila;
    // Emptied block strings handed back by the worker, reused for the next block instead of
    // allocating a new one.
    std::vector<std::string> livres;
    bool fim = false, parar = false, falhou = false;
    std::string erro;
    std::string atual;  // the block being filled by the generating thread
    std::thread trabalho;
    bool concluido = false;

    Impl(const fs::path& zip, std::string nome, const std::string& senha, std::time_t data)
        : arquivo(zip, kBloco), entrada(std::move(nome)), cifra(senha) {
        std::tm tm{};
        localtime_r(&data, &tm);
        if (tm.tm_year < 80) {  // the zip's clock begins in 1980
            tm = std::tm{};
            tm.tm_year = 80;
            tm.tm_mday = 1;
        }
        // Seconds are kept in two-second steps: 14:35:22 gives (14 << 11) | (35 << 5) | 11 =
        // 29803.
        hora = static_cast<std::uint16_t>((tm.tm_hour << 11) | (tm.tm_min << 5) | (tm.tm_sec >> 1));
        dia = static_cast<std::uint16_t>(((tm.tm_year - 80) << 9) | ((tm.tm_mon + 1) << 5) | tm.tm_mday);
        crc = static_cast<std::uint32_t>(crc32(0L, Z_NULL, 0));
        // A negative window size makes zlib write raw deflate data, with no zlib header or
        // trailer, which is what a zip entry holds.
        if (deflateInit2(&z, 9, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
            throw std::runtime_error("falha na compressão dos dados");
        compressor.iniciado = true;
        atual.reserve(kBloco);
        // The local header now, its sizes and check sum once they are known.
        grava(cabecalhoLocal());
        std::random_device aleatorio;
        std::uniform_int_distribution<int> byte(0, 255);
        std::string cabecalhoCifra;
        for (int i = 0; i < 11; ++i) cabecalhoCifra += static_cast<char>(byte(aleatorio));
        // With the data descriptor the reader checks the last byte against the entry's time.
        cabecalhoCifra += static_cast<char>(hora >> 8);
        // The twelve-byte encryption header is encrypted like the data and counted in comprimido,
        // since the entry's compressed size includes it.
        cifraEGrava(cabecalhoCifra.data(), cabecalhoCifra.size());
        // The worker starts last, so a throw anywhere above leaves no thread to join.
        trabalho = std::thread([this] { trabalha(); });
    }

    // Check sum and sizes, as the local header, the data descriptor and the central header hold them.
    void somaETamanhos(std::string& s) const {
        // The casts keep the low 32 bits. termina refuses larger sizes before the final headers
        // are written.
        poe32(s, crc);
        poe32(s, static_cast<std::uint32_t>(comprimido));
        poe32(s, static_cast<std::uint32_t>(tamanho));
    }
    // From the version needed to the name's length: what the local and central headers share.
    void camposDaEntrada(std::string& s) const {
        poe16(s, kVersaoNecessaria);
        poe16(s, kBits);
        poe16(s, Z_DEFLATED);
        poe16(s, hora);
        poe16(s, dia);
        somaETamanhos(s);
        poe16(s, static_cast<std::uint32_t>(entrada.size()));
    }

    std::string cabecalhoLocal() const {
        std::string h;
        // On the first call the check sum and sizes are still zero, but the header has the same
        // length as the final one. That equal length is what lets termina overwrite it in place.
        poe32(h, 0x04034b50u);
        camposDaEntrada(h);
        poe16(h, 0);  // extra field
        return h + entrada;
    }

    // Every byte of the archive goes to the disk shifted.
    void grava(std::string bytes) {
        // grava takes its bytes by value and shifts that copy.
        desloca(bytes.data(), bytes.size());
        arquivo.escreve(bytes);
    }
    // Encrypts, then shifts, then writes. Every byte written here counts toward the compressed
    // size.
    void cifraEGrava(const char* p, std::size_t n) {
        std::string saida(n, '\0');
        for (std::size_t i = 0; i < n; ++i)
            saida[i] = static_cast<char>(cifra.cifra(static_cast<std::uint8_t>(p[i])));
        desloca(saida.data(), n);
        arquivo.escreve(saida);
        comprimido += n;
    }

    void comprime(const std::string& bloco, int modo) {
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bloco.data()));
        z.avail_in = static_cast<uInt>(bloco.size());
        char saida[64 * 1024];
        int r;
        // The loop repeats while an output buffer fills completely, since deflate may have more to
        // give. With Z_FINISH it goes on until the stream has ended.
        do {
            z.next_out = reinterpret_cast<Bytef*>(saida);
            z.avail_out = sizeof saida;
            r = deflate(&z, modo);
            if (r == Z_STREAM_ERROR) throw std::runtime_error("falha na compressão dos dados");
            cifraEGrava(saida, sizeof saida - z.avail_out);
        } while (z.avail_out == 0 || (modo == Z_FINISH && r != Z_STREAM_END));
    }

    void termina() {
        // An empty input with Z_FINISH flushes what deflate still holds and ends the stream.
        comprime(std::string(), Z_FINISH);
        if (tamanho > 0xffffffffu || comprimido > 0xffffffffu)
            throw std::runtime_error("o arquivo passa de 4 GB, o maior que o zip guarda");
        std::string descritor;
        poe32(descritor, 0x08074b50u);
        somaETamanhos(descritor);
        grava(descritor);
        // The central directory starts right after the data descriptor, at the file's current
        // size.
        const std::uint64_t inicioCentral = arquivo.tamanho();
        std::string central;
        poe32(central, 0x02014b50u);
        poe16(central, kVersaoUnix);
        camposDaEntrada(central);
        poe16(central, 0);  // extra field
        poe16(central, 0);  // comment
        poe16(central, 0);  // disk
        poe16(central, 0);  // internal attributes
        // External attributes: the Unix file type and mode go in the high 16 bits.
        poe32(central, static_cast<std::uint32_t>(S_IFREG | kModoArquivoPaciente) << 16);
        // Zero because the single entry's local header is the first thing in the file.
        poe32(central, 0);  // the entry's offset
        central += entrada;
        std::string fimCentral;
        poe32(fimCentral, 0x06054b50u);
        poe16(fimCentral, 0);
        poe16(fimCentral, 0);
        // One entry on this disk and one entry in all.
        poe16(fimCentral, 1);
        poe16(fimCentral, 1);
        poe32(fimCentral, static_cast<std::uint32_t>(central.size()));
        poe32(fimCentral, static_cast<std::uint32_t>(inicioCentral));
        poe16(fimCentral, 0);
        grava(central + fimCentral);
        // The local header again, now with the real check sum and sizes. It is shifted like
        // everything else and written over the placeholder at offset 0.
        std::string local = cabecalhoLocal();
        desloca(local.data(), local.size());
        arquivo.reescreve(0, local.data(), local.size());
    }

    // Runs on the worker thread and takes blocks in queue order, so the data keeps the order
    // escreve gave it.
    void trabalha() {
        try {
            for (;;) {
                std::string bloco;
                {
                    std::unique_lock lk(m);
                    temBloco.wait(lk, [&] { return !fila.empty() || fim || parar; });
                    // A stop returns at once, without termina, and para then discards the partial
                    // archive.
                    if (parar) return;
                    if (fila.empty()) break;  // the end, every block written
                    bloco = std::move(fila.front());
                    fila.pop_front();
                }
                // Notified outside the lock: a slot has just been freed for a producer waiting in
                // enfileira.
                temVaga.notify_one();
                // The check sum and size are taken over the plain bytes, before compression.
                crc = static_cast<std::uint32_t>(crc32(crc, reinterpret_cast<const Bytef*>(bloco.data()),
                                                       static_cast<uInt>(bloco.size())));
                tamanho += bloco.size();
                comprime(bloco, Z_NO_FLUSH);
                bloco.clear();
                std::lock_guard lk(m);
                livres.push_back(std::move(bloco));
            }
            // Reached only when fim is set and every queued block is written.
            termina();
        } catch (const ErroArquivo& e) {
            falha(DescreveErroSistema(e.codigo()));
        } catch (const std::exception& e) {
            falha(e.what());
        }
    }

    // Clearing the queue and waking the producer keeps enfileira from waiting forever on a worker
    // that has stopped.
    void falha(std::string motivo) {
        {
            std::lock_guard lk(m);
            falhou = true;
            erro = std::move(motivo);
            fila.clear();
        }
        temVaga.notify_all();
    }

    void enfileira() {
        std::unique_lock lk(m);
        // Blocks while kFila blocks are already queued.
        temVaga.wait(lk, [&] { return fila.size() < kFila || falhou || parar; });
        if (falhou || parar) {
            // After a failure or a stop the block's data is dropped. The failure comes back from
            // conclui.
            atual.clear();
            return;
        }
        fila.push_back(std::move(atual));
        // The next block reuses a returned buffer when one is waiting.
        if (livres.empty()) {
            atual = std::string();
            atual.reserve(kBloco);
        } else {
            atual = std::move(livres.back());
            livres.pop_back();
        }
        lk.unlock();
        temBloco.notify_one();
    }

    // Stops the worker, waits for it and discards the partial archive. It is noexcept so that the
    // destructor can run it.
    void para() noexcept {
        {
            std::lock_guard lk(m);
            parar = true;
        }
        temBloco.notify_all();
        temVaga.notify_all();
        if (trabalho.joinable()) trabalho.join();
        arquivo.descarta();
    }
};

ZipTransmissaoEmFluxo::ZipTransmissaoEmFluxo(const fs::path& zip, const std::string& entrada,
                                             const std::string& senha, std::time_t data)
    : impl_(std::make_unique<Impl>(zip, entrada, senha, data)) {}

ZipTransmissaoEmFluxo::~ZipTransmissaoEmFluxo() {
    // concluido is set only by a successful conclui, so any other end stops the worker and
    // discards the partial archive.
    if (impl_ && !impl_->concluido) impl_->para();
}

void ZipTransmissaoEmFluxo::escreve(std::string_view bytes) {
    Impl& i = *impl_;
    while (!bytes.empty()) {
        // Fills the current block up to kBloco and queues it when full. With atual empty, 1.5 MiB
        // of input queues one full block and leaves 0.5 MiB in atual.
        const std::size_t cabe = std::min(bytes.size(), kBloco - i.atual.size());
        i.atual.append(bytes.substr(0, cabe));
        bytes.remove_prefix(cabe);
        if (i.atual.size() == kBloco) i.enfileira();
    }
}

std::string ZipTransmissaoEmFluxo::conclui() {
    Impl& i = *impl_;
    // A partial last block is queued before fim is set, so the worker takes it before it sees the
    // end.
    if (!i.atual.empty()) i.enfileira();
    {
        std::lock_guard lk(i.m);
        i.fim = true;
    }
    i.temBloco.notify_all();
    // After the join the worker is gone, so falhou and erro can be read without the lock.
    if (i.trabalho.joinable()) i.trabalho.join();
    if (i.falhou) {
        i.arquivo.descarta();
        return i.erro;
    }
    try {
        // The archive takes the target's place only here.
        i.arquivo.conclui();
    } catch (const ErroArquivo& e) {
        return DescreveErroSistema(e.codigo());
    }
    i.concluido = true;
    return {};
}

void ZipTransmissaoEmFluxo::descarta() noexcept {
    if (impl_ && !impl_->concluido) impl_->para();
}

}  // namespace velt
