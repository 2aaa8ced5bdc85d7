#pragma once

namespace velt {

// The password of the establishments' batch archives and of the transmission archives: the
// import opens the one, the compaction writes the other.
inline constexpr const char* kSenhaRemessa = "QZPWR7N5TX3K";

}  // namespace velt
