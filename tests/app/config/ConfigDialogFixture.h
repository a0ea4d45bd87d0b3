// The configuration dialogs as the program installs them: a real Form1 started in a temporary
// folder with a scripted platform, and mConfig with its AddFile made for it.
#pragma once

#include "FakePlatform.h"
#include "ModalAnswer.h"
#include "SessionSpy.h"

#include "config/ui/AddFile.h"
#include "config/ui/mConfig.h"
#include "shell/ui/Form1.h"
#include "shell/ui/Startup.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>

// Readable texts in failure messages; global, beside QString, so GoogleTest finds it.
inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace quillet::test {

// Three notes at the top edge; the second is hidden.
inline const char ThreeTabs[] = "Wrap lines=False\r\n"
                                "Position=Top\r\n"
                                "Screen coverage (%)=50\r\n"
                                "Edit with mouse button:2\r\n"
                                "Line Size=30\r\n"
                                "Tab:One\t1\tone.txt\t0\ttxt\t255-0-0\t0-0-0\t12\t0-5\r\n"
                                "Tab:Two\t0\ttwo.txt\t1\ttxt\t0-255-0\t0-0-128\t0\t0\r\n"
                                "Tab:Three\t1\tthree.rtf\t0\trtf\t0-0-255\t0-0-0\t0\t0\r\n";

class ConfigDialogTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        // The window first, as in the program: the dialogs outlive the window that calls them.
        form.reset();
        config.reset();
    }

    QString path(const QString &name) const { return folder.filePath(name); }

    void writeFile(const QString &name, const QByteArray &bytes)
    {
        QFile file(path(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    QByteArray readFile(const QString &name) const
    {
        QFile file(path(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }

    // Starts the program on `cfg` (nothing: a first start) with the notes it names present. With
    // `realSession` the window keeps its own encryption session instead of the spy.
    void start(const QByteArray &cfg = QByteArray(), bool realSession = false)
    {
        if (!cfg.isEmpty()) {
            writeFile(QStringLiteral("Quillet.cfg"), cfg);
            for (const char *note : { "one.txt", "two.txt", "three.rtf" })
                writeFile(QString::fromLatin1(note), QByteArray("text of ") + note);
        }
        form = startQuillet(
            state, fake.platform(), folder.path(), QString(), [this, realSession](Form1 &window) {
                config = installConfigDialogs(window, state, fake.desktop, folder.path());
                window.collaborators().showHelp = [this] { calls << QStringLiteral("showHelp"); };
                if (realSession)
                    return;
                auto spy = std::make_unique<SessionSpy>(state, window.sessionHost(), calls);
                session = spy.get();
                window.replaceSession(std::move(spy));
            });
        ASSERT_TRUE(form);
        ASSERT_TRUE(config);
        // The editor and the start-up backups come with the first turn of the event loop.
        form->ensureEditor();
        fake.effects.clear();
    }

    // The dialog as ShowConfig opens it.
    void openConfig()
    {
        form->ShowConfig();
        calls.clear();
        fake.effects.clear();
    }

    AddFile &entry() { return config->addFile(); }

    QStringList listLines() const
    {
        QStringList lines;
        for (int i = 0; i < config->List1->count(); ++i) {
            const QListWidgetItem *line = config->List1->item(i);
            lines << (line->checkState() == Qt::Checked ? QStringLiteral("[x] ") : QStringLiteral("[ ] "))
                    + line->text();
        }
        return lines;
    }

    QStringList messages() const { return fake.effects.filter(QStringLiteral("messageBox: ")); }

    QTemporaryDir folder;
    FakePlatform fake;
    AppState state;
    QStringList calls; // the main window's collaborators and password passes that were called
    SessionSpy *session = nullptr; // owned by the window
    std::unique_ptr<mConfig> config;
    std::unique_ptr<Form1> form;
};

} // namespace quillet::test
