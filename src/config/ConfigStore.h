// Quillet.cfg on disk: finding or creating it, reading it into the state, writing it back.
#pragma once

#include "config/ConfigText.h"
#include "documents/FileIO.h"
#include "documents/TextEncoding.h"

#include <QByteArray>
#include <QString>

#include <functional>

namespace quillet {

// Owns the configuration file of one program folder. It keeps the encoding the file was read
// in, so a save writes it back the same way (or as UTF-8 with a BOM when a description needs
// it), and it guards against the one way a save could lose the user's data: after a load that
// stopped part-way, the state holds only the tabs read before the fault, so the next save would
// drop the rest. Before that save the file as it stands is copied to Quillet.cfg.bad.
//
// It does no UI: load() returns what the main window must do and say.
class ConfigStore
{
public:
    // Turns a password into the verifier stored in the file (makePasswordVerifier).
    using VerifierFunction = std::function<QString(const QString &password)>;

    explicit ConfigStore(const QString &programFolder);

    QString configPath() const; // <folder>/Quillet.cfg
    QString legacyPath() const; // <folder>/Scriva.cfg, taken over when Quillet.cfg is missing
    QString badCopyPath() const; // <folder>/Quillet.cfg.bad

    // Reads Quillet.cfg into `state`. When it is missing, Scriva.cfg is copied to it (the old
    // file stays); when neither exists, `editorText` (normally empty) is written as a new
    // Quillet.cfg and parsed. A file that cannot be read or created fails the load.
    ConfigLoadReport load(AppState &state, const QString &editorText = QString());

    // Rewrites Quillet.cfg from `state`. The password line holds Settings.PasswordVerifier when
    // it is in the salted form or no `verifier` is given. Otherwise a new one is made with
    // `verifier`: from the password held when none is stored, and from the password an old-form
    // verifier decrypts to (once per run; later saves repeat that replacement). Nothing stored
    // and no password held, or an old verifier that decrypts to nothing: written as it is.
    // Nothing is written, and the reason is returned, when the file or the safety copy owed
    // after a failed load cannot be written.
    WriteResult save(const AppState &state, const VerifierFunction &verifier = {});

    // True between a failed load and the save that makes the safety copy.
    bool badCopyPending() const { return m_badCopyPending; }

private:
    QString verifierToStore(const AppState &state, const VerifierFunction &verifier);

    QString m_folder;
    TextEncoding m_encoding = TextEncoding::Windows1252;
    bool m_badCopyPending = false;
    // The old-form verifier last replaced, and what replaced it.
    QString m_renewedFrom;
    QString m_renewed;
};

} // namespace quillet
