#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace velt {

// Reads a text file line by line through a buffer. A line ends at CR LF, at LF alone or at CR
// alone; a last line without an end counts too. Memory does not grow with the size of the file.
class LeitorLinhas {
public:
    // Throws std::runtime_error when the file cannot be opened.
    explicit LeitorLinhas(const std::filesystem::path& arquivo);
    ~LeitorLinhas();
    LeitorLinhas(const LeitorLinhas&) = delete;
    LeitorLinhas& operator=(const LeitorLinhas&) = delete;

    // The next line without its end, valid until the next call; false at the end of the file.
    // Throws std::runtime_error when the file cannot be read.
    bool proxima(std::string_view& linha);
    bool proxima(std::string& linha);

private:
    std::FILE* arquivo_ = nullptr;
    std::vector<char> buffer_;
    std::size_t inicio_ = 0, fim_ = 0;
    std::size_t lf_ = 0;  // the next LF at or after inicio_, fim_ when the buffer holds none
    bool lfConhecido_ = false;
    bool fimArquivo_ = false;
};

// The number of lines LeitorLinhas reads from the file; 0 when it does not exist.
std::int64_t ContaLinhas(const std::filesystem::path& arquivo);

}  // namespace velt
