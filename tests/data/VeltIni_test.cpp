#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>
#include <string>

#include "data/DataModule.h"
#include "data/VeltIni.h"
#include "support/ScriptedDriver.h"
#include "support/TestDatabase.h"

namespace velt {
namespace {

using test::escreveArquivo;
using test::TempDir;

// An empty or garbled connection file names its wrong line instead of handing garbage to the
// engine; the start-up shows that text in its error box.
TEST(VeltIni, ArquivoVazioOuDanificadoDizALinhaErrada) {
    struct Caso {
        const char* nome;
        std::string conteudo;
        std::string problema;  // after "Erro no arquivo <path>"
    } casos[] = {
        {"vazio", "",
         ": o arquivo está vazio; a linha 1 deve ter o usuário do banco de dados, a linha 2 a senha e a "
         "linha 3 o "
         "local do banco de dados."},
        {"só linhas em branco", "\r\n  \r\n\r\n",
         ": o arquivo está vazio; a linha 1 deve ter o usuário do banco de dados, a linha 2 a senha e a "
         "linha 3 o "
         "local do banco de dados."},
        {"duas linhas", "SYSDBA\r\nmasterkey\r\n", ", linha 3: falta o local do banco de dados."},
        {"local em branco", "SYSDBA\r\nmasterkey\r\n   \r\n", ", linha 3: falta o local do banco de dados."},
        {"usuário em branco", "\r\nmasterkey\r\n/dados/VELT02.FDB\r\n",
         ", linha 1: falta o usuário do banco de dados."},
        {"binário na senha", std::string("SYSDBA\r\nmaster\0\x01key\r\n/dados/VELT02.FDB\r\n", 40),
         ", linha 2: a senha do banco de dados tem caracteres que não são texto."},
        {"salvo em UTF-16", std::string("\xFF\xFES\0Y\0S\0\r\0\n\0", 12),
         ", linha 1: o usuário do banco de dados tem caracteres que não são texto."},
        {"caractere de controle no local", "SYSDBA\r\nmasterkey\r\n/dados/VELT\x0b02.FDB\r\n",
         ", linha 3: o local do banco de dados tem caracteres que não são texto."},
        {"seções e chaves", "[VELT]\r\nusuario=SYSDBA\r\nsenha=masterkey\r\n",
         ", linha 1: o arquivo não tem seções nem nomes de chave; a linha 1 deve ter só o usuário do banco "
         "de dados, "
         "a linha 2 a senha e a linha 3 o local do banco de dados."},
    };
    for (const auto& c : casos) {
        TempDir dir;
        escreveArquivo(dir / "velt.ini", c.conteudo);
        const std::string esperado = "Erro no arquivo " + (dir / "velt.ini").string() + c.problema;
        try {
            LeVeltIni(dir.path());
            ADD_FAILURE() << c.nome << ": accepted";
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(std::string(e.what()), esperado) << c.nome;
        }

        test::ScriptedDriver driver;
        TDM dm(dir.path());
        EXPECT_FALSE(dm.DataModuleCreate(driver)) << c.nome;
        EXPECT_EQ(driver.textos(), std::vector<std::string>{esperado}) << c.nome;
    }
}

// What a hand-edited file may hold stays accepted: an editor's byte order mark, an empty password,
// blanks kept in the password, accented letters in the location, lines past the third.
TEST(VeltIni, ArquivoValidoComoUmEditorDeixa) {
    TempDir dir;
    escreveArquivo(dir / "velt.ini",
                   "\xEF\xBB\xBFSYSDBA\r\n\r\n/dados/Usu\xC3\xA1rios/VELT02.FDB\nqualquer coisa\x01\r\n");
    auto p = LeVeltIni(dir.path());
    EXPECT_EQ(p.usuario, "SYSDBA");
    EXPECT_EQ(p.senha, "");
    EXPECT_EQ(p.local, "/dados/Usu\xC3\xA1rios/VELT02.FDB");
    escreveArquivo(dir / "velt.ini", "SYSDBA\n  senha com brancos  \nservidor:C:\\DADOS\\VELT02.GDB");
    p = LeVeltIni(dir.path());
    EXPECT_EQ(p.senha, "  senha com brancos  ");
    EXPECT_EQ(p.local, "servidor:C:\\DADOS\\VELT02.GDB");
}

// Line ends of any editor, and blanks an editor leaves after the path, give the same three values:
// the path is never taken with its trailing blanks (a file of that name does not exist).
TEST(VeltIni, FinsDeLinhaEBrancosAposOCaminho) {
    const struct {
        const char* nome;
        std::string conteudo;
    } casos[] = {
        {"CR LF", "SYSDBA\r\nmasterkey\r\n/dados/Sa\xC3\xBAde/VELT02.FDB\r\n"},
        {"LF", "SYSDBA\nmasterkey\n/dados/Sa\xC3\xBAde/VELT02.FDB\n"},
        {"só CR", "SYSDBA\rmasterkey\r/dados/Sa\xC3\xBAde/VELT02.FDB\r"},
        {"só CR sem o último", "SYSDBA\rmasterkey\r/dados/Sa\xC3\xBAde/VELT02.FDB"},
        {"brancos após o caminho", "SYSDBA\r\nmasterkey\r\n/dados/Sa\xC3\xBAde/VELT02.FDB  \t \r\n"},
        {"brancos e só CR", "SYSDBA\rmasterkey\r/dados/Sa\xC3\xBAde/VELT02.FDB \r\r"},
    };
    for (const auto& c : casos) {
        TempDir dir;
        escreveArquivo(dir / "velt.ini", c.conteudo);
        try {
            auto p = LeVeltIni(dir.path());
            EXPECT_EQ(p.usuario, "SYSDBA") << c.nome;
            EXPECT_EQ(p.senha, "masterkey") << c.nome;
            EXPECT_EQ(p.local, "/dados/Sa\xC3\xBAde/VELT02.FDB") << c.nome;
        } catch (const std::exception& e) {
            ADD_FAILURE() << c.nome << ": " << e.what();
        }
    }
}

}  // namespace
}  // namespace velt
