// Where Quillet.cfg and the program's other files live.
#pragma once

#include <QString>

namespace quillet {

// The executable's folder when it already holds Quillet.cfg or Scriva.cfg, or when it is
// writable (a portable install); otherwise the per-user configuration folder, created if
// needed. `perUserFolder` replaces the system's per-user folder (tests pass a temporary one).
QString programFolder(const QString &executableDir, const QString &perUserFolder = QString());

} // namespace quillet
