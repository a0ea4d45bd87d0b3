// A running Quillet on a temporary program folder with a scripted platform: the fixture the app
// tests of notes share. Files are named relative to the folder.
#pragma once

#include "FakePlatform.h"

#include "crypto/TabFileCrypto.h"
#include "shell/AppState.h"
#include "shell/ui/Form1.h"
#include "shell/ui/Startup.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace quillet::test {

class NotesFixture : public ::testing::Test
{
protected:
    QString path(const char *name) const { return folder.filePath(QLatin1String(name)); }

    void writeFile(const char *name, const QByteArray &bytes) const
    {
        QFile file(path(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << name;
        file.write(bytes);
    }

    QByteArray readFile(const char *name) const
    {
        QFile file(path(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }

    bool exists(const char *name) const { return QFileInfo::exists(path(name)); }

    // The session holds a password, and it is the one the stored check accepts.
    bool knows(const QString &password) const
    {
        return form && form->session().known() && verifierMatches(state.Settings.PasswordVerifier, password);
    }

    // Starts Quillet the way main() does, on the folder's Quillet.cfg.
    void startQuilletHere(const std::function<void(Form1 &)> &beforeLoad = {})
    {
        form = startQuillet(state, fake.platform(), folder.path(), QString(), beforeLoad);
        ASSERT_TRUE(form);
    }

    QTemporaryDir folder;
    FakePlatform fake;
    AppState state;
    std::unique_ptr<Form1> form; // last, so it goes before the state and platform it uses
};

} // namespace quillet::test
