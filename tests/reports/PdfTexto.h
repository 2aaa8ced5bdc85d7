#pragma once
// Reading a written PDF back with an independent reader (poppler's pdftotext), page by page.
#include <QGuiApplication>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "support/Processo.h"

namespace velt::test {

// The painter and the fonts need a Qt application; tests without windows use the offscreen one.
inline void garanteQt() {
    if (QCoreApplication::instance()) return;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char nome[] = "test_reports";
    static char* argv[] = {nome, nullptr};
    static auto app = std::make_unique<QGuiApplication>(argc, argv);
}

// The text of every page (pdftotext -layout), one entry per page.
inline std::vector<std::string> paginasPdf(const std::filesystem::path& pdf) {
    const SaidaProcesso s = executa({"/usr/bin/pdftotext", "-layout", pdf.string(), "-"}, pdf.parent_path());
    std::vector<std::string> paginas;
    std::string atual;
    for (char c : s.out) {
        if (c == '\f') {
            paginas.push_back(atual);
            atual.clear();
        } else {
            atual += c;
        }
    }
    if (!atual.empty() && atual.find_first_not_of(" \n") != std::string::npos) paginas.push_back(atual);
    return paginas;
}

inline std::vector<std::string> linhasDe(const std::string& texto) {
    std::vector<std::string> l;
    std::istringstream in(texto);
    for (std::string s; std::getline(in, s);) l.push_back(s);
    return l;
}

// Blanks collapsed, so a test compares words rather than the layout's spacing.
inline std::string compacta(const std::string& s) {
    std::string r;
    for (char c : s) {
        if (c == ' ' || c == '\t') {
            if (!r.empty() && r.back() != ' ') r += ' ';
        } else {
            r += c;
        }
    }
    while (!r.empty() && r.back() == ' ') r.pop_back();
    return r;
}

inline std::string paginaInfo(const std::filesystem::path& pdf) {
    return executa({"/usr/bin/pdfinfo", pdf.string()}, pdf.parent_path()).out;
}

}  // namespace velt::test
