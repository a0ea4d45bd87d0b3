// The desktop's own dialogs as Quillet opens them, answered the way a user would.
#include "ModalAnswer.h"

#include "platform/QtDesktop.h"

#include <QApplication>
#include <QColorDialog>
#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using namespace quillet;

namespace {

using FileChoice = platform::Desktop::FileChoice;

TEST(QtDesktopDialogs, OpenFileTakesANewNameTypedIntoTheFolder)
{
    QTemporaryDir folder;
    platform::QtDesktop desktop;
    // A dialog that refuses the name stays open, maybe under a warning: both are closed, so the
    // test fails instead of waiting.
    QTimer refused;
    refused.setSingleShot(true);
    QObject::connect(&refused, &QTimer::timeout, [] {
        while (auto *open = qobject_cast<QDialog *>(QApplication::activeModalWidget()))
            open->reject();
    });
    refused.start(3000);
    test::answerNextModal([](QWidget *box) {
        auto *name = box->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(name, nullptr);
        QTest::keyClicks(name, QStringLiteral("brand-new.txt"));
        QTest::keyClick(name, Qt::Key_Return);
    });
    const std::optional<QString> chosen = desktop.openFileName(QStringLiteral("Open File"),
        QStringLiteral("All Files (*)"), folder.path(), FileChoice::ExistingOrNew);
    ASSERT_TRUE(chosen);
    EXPECT_EQ(QDir::cleanPath(*chosen), QDir(folder.path()).filePath(QStringLiteral("brand-new.txt")));
}

TEST(QtDesktopDialogs, ColourDialogOpensOnTheColourGiven)
{
    platform::QtDesktop desktop;
    QColor shown;
    test::answerNextModal([&shown](QWidget *box) {
        auto *dialog = qobject_cast<QColorDialog *>(box);
        ASSERT_NE(dialog, nullptr);
        shown = dialog->currentColor();
        dialog->accept();
    });
    const std::optional<QColor> chosen = desktop.pickColor(QColor(10, 20, 30));
    EXPECT_EQ(shown, QColor(10, 20, 30));
    EXPECT_EQ(chosen, QColor(10, 20, 30));
}

} // namespace
