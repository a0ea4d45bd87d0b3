// Quillet.cfg on disk: finding or creating it, reading it into the state, writing it back.
#pragma once

#include "config/ConfigText.h"
#include "documents/FileIO.h"
#include "documents/TextEncoding.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>

namespace quillet {

// Why a save happens: only a change the user made in the configuration dialog may drop the
// "Tab:" lines the last load could not use.
enum class ConfigSaveOrigin {
    Program, // a note was saved, a password pass ended, an option changed from the menu
    ConfigDialog, // OK in the configuration dialog
};

// Owns the configuration file of one program folder. It keeps the encoding the file was read
// in, so a save writes it back the same way (or as UTF-8 with a BOM when a description needs
// it), and it guards against the ways a save could lose what the user wrote by hand:
//
// - After a load that left "Tab:" lines unread (a faulty entry and those after it, or more than
//   the strip's 21), every save writes those lines back after the tabs, as the file had them, until
//   the user changes something in the configuration dialog and confirms it: the file never holds
//   fewer notes than it did behind the user's back.
// - Before the first save after a load that was not complete, the file as it stands is copied to
//   Quillet.cfg.bad, or Quillet.cfg.bad.2, .3 ... when that exists: a copy is never overwritten,
//   and none is made when one of them already holds the same bytes.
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
    // Where the next safety copy goes: Quillet.cfg.bad, else the first free Quillet.cfg.bad.N.
    QString badCopyPath() const;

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
    // after an incomplete load cannot be written.
    WriteResult save(const AppState &state, const VerifierFunction &verifier = {},
        ConfigSaveOrigin origin = ConfigSaveOrigin::Program);

    // True between an incomplete load and the save that makes the safety copy.
    bool badCopyPending() const { return m_badCopyPending; }
    // The "Tab:" lines the last load did not use, written back by every save until the list is
    // changed in the configuration dialog.
    const QStringList &keptTabLines() const { return m_keptTabLines; }

private:
    QString verifierToStore(const AppState &state, const VerifierFunction &verifier);
    QString copyPath(int number) const;
    WriteResult keepSafetyCopy();
    // The safety copy that holds `bytes` already, or empty.
    QString copyHolding(const QByteArray &bytes);

    QString m_folder;
    TextEncoding m_encoding = TextEncoding::Windows1252;
    bool m_badCopyPending = false;
    QStringList m_keptTabLines;
    QByteArray m_lastWritten; // what this store last wrote to Quillet.cfg
    QString m_lastCopy; // the safety copy this store last made or found
    // What the configuration dialog shows of the state as it was loaded, to tell a change there.
    QString m_loadedDialogView;
    // The old-form verifier last replaced, and what replaced it.
    QString m_renewedFrom;
    QString m_renewed;
};

} // namespace quillet
