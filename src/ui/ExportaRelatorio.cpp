/*
 * Exports a banded report as PDF, RTF or a workbook, straight to a path or through a save dialog.
 * formato maps each format to its display name, dialog filter and suffix; exportaRelatorio
 * dispatches on the format: PDF goes to the report itself, RTF is built by rtfDasLinhas and
 * written through ArquivoAtomico, and the workbook goes to the writer held in a function-local
 * static that defineGravadorPlanilha replaces. exportaComDialogo wraps exportaRelatorio with the
 * dialog, an overwrite question and the success or error box.
 */
#include "ui/ExportaRelatorio.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

#include "common/ArquivoAtomico.h"
#include "render/RelatorioBandas.h"
#include "ui/AbreArquivo.h"
#include "ui/DialogoArquivo.h"
#include "ui/QtDriver.h"
#include "ui/Texto.h"

namespace velt::ui {
namespace {

// Created on first use and empty until defineGravadorPlanilha installs a writer;
// temGravadorPlanilha and the workbook export test it for emptiness.
GravadorPlanilha& gravador() {
    static GravadorPlanilha g;
    return g;
}

struct Formato {
    const char* nome;
    const char* filtro;
    const char* sufixo;
};

Formato formato(FormatoExportacao f) {
    switch (f) {
        case FormatoExportacao::Pdf:
            return {"Documento PDF", "Documento PDF |*.pdf", "pdf"};
        case FormatoExportacao::RichText:
            return {"Formato RichText", "Formato RichText |*.rtf", "rtf"};
        case FormatoExportacao::Planilha:
            // Planilha, and any value outside the enum, falls through to the workbook entry below.
            break;
    }
    return {"Planilha Excel", "Planilha Excel |*.xlsx", "xlsx"};
}

// A name for the file from the report's title: letters, digits, blanks and dashes only.
QString nomeSugerido(const QString& titulo) {
    QString n;
    // Any other character becomes "_" before runs of blanks collapse, e.g. "Folha: 03/2012" gives
    // "Folha_ 03_2012"; only an empty or blank title falls back to "Relatório".
    for (QChar c : titulo.trimmed()) n += c.isLetterOrNumber() || c == ' ' || c == '-' ? c : QChar('_');
    return n.simplified().isEmpty() ? QString::fromUtf8("Relatório") : n.simplified();
}

void escapaRtf(QByteArray& saida, const QString& texto) {
    for (QChar c : texto) {
        const char16_t u = c.unicode();
        // Backslash and braces are RTF control characters, so each gets a backslash in front.
        if (u == '\\' || u == '{' || u == '}') {
            saida += '\\';
            saida += char(u);
        } else if (u == '\t') {
            saida += "\\tab ";
        } else if (u < 0x80) {
            saida += char(u);
        } else {
            // A signed 16-bit number and "?" for readers without Unicode.
            saida += "\\u" + QByteArray::number(int(qint16(u))) + "?";
        }
    }
}

}  // namespace

QString nomeDoFormato(FormatoExportacao f) {
    return QString::fromUtf8(formato(f).nome);
}

void defineGravadorPlanilha(GravadorPlanilha g) {
    gravador() = std::move(g);
}

bool temGravadorPlanilha() {
    return bool(gravador());
}

QByteArray rtfDasLinhas(const QString& titulo, const std::vector<QStringList>& linhas) {
    QByteArray r = "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fmodern Courier New;}}\\f0\\fs18\n";
    r += "{\\b ";
    escapaRtf(r, titulo);
    r += "}\\par\n";
    for (const QStringList& l : linhas) {
        // A line's cells are joined by tabs, which escapaRtf writes as \tab, one paragraph per
        // line.
        escapaRtf(r, l.join('\t'));
        r += "\\par\n";
    }
    r += "}\n";
    return r;
}

void exportaRelatorio(const render::RelatorioBandas& relatorio, FormatoExportacao f, const QString& arquivo) {
    // The path is handed on in UTF-8 for the RTF and workbook writers; the PDF writer takes the
    // QString itself.
    const std::filesystem::path destino(arquivo.toStdString());
    switch (f) {
        case FormatoExportacao::Pdf:
            relatorio.salvaPdf(arquivo);
            return;
        case FormatoExportacao::RichText: {
            const QByteArray rtf = rtfDasLinhas(relatorio.titulo, relatorio.linhasDeTexto());
            ArquivoAtomico a(destino);
            a.escreve(std::string_view(rtf.constData(), std::size_t(rtf.size())));
            a.conclui();
            return;
        }
        case FormatoExportacao::Planilha: {
            // Checked before the lines are converted; the exception reaches exportaComDialogo's
            // error box.
            if (!gravador()) throw std::runtime_error("Nenhum gravador de planilhas disponível");
            std::vector<std::vector<std::string>> linhas;
            for (const QStringList& l : relatorio.linhasDeTexto()) {
                std::vector<std::string> celulas;
                for (const QString& t : l) celulas.push_back(t.toStdString());
                linhas.push_back(std::move(celulas));
            }
            // The report's title becomes the sheet name.
            gravador()(destino, relatorio.titulo.toStdString(), linhas);
            return;
        }
    }
}

bool exportaComDialogo(const render::RelatorioBandas& relatorio, FormatoExportacao f, QWidget* pai) {
    const Formato fm = formato(f);
    // The dialog opens in the home folder with the suggested name preselected, since
    // preparaDialogo opens a file path in its folder and selects the name.
    QString pasta = QDir::homePath();
    const QString arquivo =
        pedeArquivo(pai, PedidoArquivo{PedidoArquivo::Modo::Salvar,
                                       QString::fromUtf8("Exportar: ") + QString::fromUtf8(fm.nome),
                                       pasta + "/" + nomeSugerido(relatorio.titulo) + "." + fm.sufixo,
                                       QString::fromUtf8(fm.filtro), fm.sufixo, "DialogoExportacao"});
    if (arquivo.isEmpty()) return false;
    // Asked here because preparaDialogo turns off the dialog's own overwrite confirmation in save
    // mode; declining counts as cancelled.
    if (QFileInfo::exists(arquivo) &&
        !mostraCaixa(pai, Caixa{"VELT02",
                                QString::fromUtf8("O arquivo %1 já existe. Deseja substituí-lo?")
                                    .arg(QDir::toNativeSeparators(arquivo)),
                                Driver::Icone::Pergunta, true}))
        return false;
    try {
        exportaRelatorio(relatorio, f, arquivo);
    } catch (const std::exception& e) {
        // Only std::exception is caught; its message goes to the error box and the export counts
        // as failed.
        mostraCaixa(pai, Caixa{"VELT02", QString::fromUtf8(e.what()), Driver::Icone::Erro, false});
        return false;
    }
    avisaArquivoGravado(pai, QString::fromUtf8("Relatório exportado (%1).").arg(QString::fromUtf8(fm.nome)),
                        arquivo);
    return true;
}

}  // namespace velt::ui
