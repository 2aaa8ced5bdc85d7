#pragma once
#include <string>

// Who works, and where: the operations log names the workstation and the operating-system user
// of each operation. Both come from the process that runs the operation, so through a database
// server they are the client's, never the server's.
namespace velt::estacao {

// The host name of this machine ("" when the system does not say).
std::string nome();

// The name the operating-system user logged in under ("" when the system does not say).
std::string usuario();

}  // namespace velt::estacao
