#pragma once
// The program's data module over a test database, started as the program starts it.
#include <filesystem>
#include <memory>

#include "data/DataModule.h"
#include "support/TestDatabase.h"

namespace velt::test {

// Writes the ini into `pasta`, lets the test's own attachment go (it attaches again when next
// used), starts the module and makes it the screens' current one. Empty when the start failed;
// the caller clears it with ui::defineDataModule(nullptr) before the module dies.
std::unique_ptr<TDM> iniciaDataModule(TestDatabase& banco, const std::filesystem::path& pasta);

}  // namespace velt::test
