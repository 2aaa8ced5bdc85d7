/*
 * Opens paths with the desktop's own program, or with a function that tests install, and shows the
 * program's boxes when opening fails and when a file was written. defineAbridor stores the
 * function in a static that abreNoSistema checks on every call, falling back to QDesktopServices
 * when it is empty.
 */
#include "ui/AbreArquivo.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QUrl>

#include "ui/QtDriver.h"

namespace velt::ui {
namespace {

std::function<bool(const QString&)>& abridor() {
    static std::function<bool(const QString&)> f;
    return f;
}

}  // namespace

void defineAbridor(std::function<bool(const QString&)> f) {
    abridor() = std::move(f);
}

bool abreNoSistema(QWidget* pai, const QString& caminho) {
    const QString nativo = QDir::toNativeSeparators(caminho);
    const bool abriu =
        abridor() ? abridor()(caminho) : QDesktopServices::openUrl(QUrl::fromLocalFile(caminho));
    if (!abriu) {
        const QString oque =
            QFileInfo(caminho).isDir() ? QString::fromUtf8("a pasta") : QString::fromUtf8("o arquivo");
        mostraCaixa(
            pai, Caixa{"VELT02",
                       QString::fromUtf8("Não foi possível abrir %1 %2: nenhum programa do sistema o abriu.")
                           .arg(oque, nativo),
                       Driver::Icone::Aviso, false});
    }
    return abriu;
}

// The file name is added only when the text does not already hold it in native form; the box also
// gets the file's absolute folder.
void avisaArquivoGravado(QWidget* pai, const QString& texto, const QString& arquivo) {
    const QString nativo = QDir::toNativeSeparators(arquivo);
    const QString pasta = QFileInfo(arquivo).absolutePath();
    mostraCaixa(pai, Caixa{"VELT02", texto.contains(nativo) ? texto : texto + "\n\n" + nativo,
                           Driver::Icone::Informacao, false, pasta});
}

}  // namespace velt::ui
