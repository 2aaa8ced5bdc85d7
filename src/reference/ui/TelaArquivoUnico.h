#pragma once
#include "reference/ui/TelaCargaReferencia.h"

namespace velt {
struct MembroArquivoUnico;
}

namespace velt::ui {

// The reload screens of one file each: the frame plus the member that says which file and table.
class TelaArquivoUnico : public TelaCargaReferencia {
    Q_OBJECT
public:
    TelaArquivoUnico(QWidget* dono, const QString& objeto, const QString& titulo, const QString& rotulo,
                     QString& pastaLembrada, const MembroArquivoUnico& membro);

protected:
    void executa() override;

private:
    const MembroArquivoUnico& membro_;
};

}  // namespace velt::ui
