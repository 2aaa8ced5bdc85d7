/*
 * Writes the ini and detaches before starting the module as the program would. Every startup
 * question is answered false, and the module is registered only if startup succeeds.
 */
#include "support/ui/DataModuleDeTeste.h"

#include "support/ScriptedDriver.h"
#include "ui/Contexto.h"

namespace velt::test {

std::unique_ptr<TDM> iniciaDataModule(TestDatabase& banco, const std::filesystem::path& pasta) {
    banco.escreveVeltIni(pasta);
    banco.db().detach();
    auto dm = std::make_unique<TDM>(pasta);
    ScriptedDriver inicio;
    if (!dm->DataModuleCreate(inicio)) return nullptr;
    ui::defineDataModule(dm.get());
    return dm;
}

}  // namespace velt::test
