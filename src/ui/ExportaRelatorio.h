#pragma once
#include <QString>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

class QWidget;

namespace velt::render {
class RelatorioBandas;
}

namespace velt::ui {

// The exports every report preview offers, with the save dialog: the pages as a PDF document,
// and the report's lines as rich text or as a workbook.
enum class FormatoExportacao { Pdf, RichText, Planilha };

// The preview's button text: "Documento PDF", "Formato RichText", "Planilha Excel".
QString nomeDoFormato(FormatoExportacao f);

// The workbook writer (an engine's); the main window installs it. Without one the preview offers
// no workbook.
using GravadorPlanilha = std::function<void(const std::filesystem::path& arquivo, const std::string& folha,
                                            const std::vector<std::vector<std::string>>& linhas)>;
void defineGravadorPlanilha(GravadorPlanilha g);
bool temGravadorPlanilha();

// Writes the report to `arquivo` in the format (whole or not at all); throws on failure.
void exportaRelatorio(const render::RelatorioBandas& relatorio, FormatoExportacao formato,
                      const QString& arquivo);

// Asks where (save dialog, the report's title as the name), writes, and says where it went with
// "Abrir pasta"; a failure is shown in the error box. False when cancelled or failed.
bool exportaComDialogo(const render::RelatorioBandas& relatorio, FormatoExportacao formato, QWidget* pai);

// The rich-text document of the report's lines (Windows-1252 text, tabs between a line's texts).
QByteArray rtfDasLinhas(const QString& titulo, const std::vector<QStringList>& linhas);

}  // namespace velt::ui
