// Choosing the folder that holds Quillet.cfg.
#include "config/ProgramFolder.h"

#include "QtPrinters.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace quillet {
namespace {

TEST(ProgramFolder, WritableExecutableFolderIsAPortableInstall)
{
    QTemporaryDir executable;
    QTemporaryDir perUser;
    ASSERT_TRUE(executable.isValid() && perUser.isValid());

    EXPECT_EQ(programFolder(executable.path(), perUser.path()), QDir(executable.path()).absolutePath());
}

TEST(ProgramFolder, UnusableExecutableFolderFallsBackToThePerUserFolder)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString missingExecutableDir = root.filePath("not-there");
    const QString perUser = root.filePath("config/Quillet");

    const QString chosen = programFolder(missingExecutableDir, perUser);

    EXPECT_EQ(chosen, QDir(perUser).absolutePath());
    EXPECT_TRUE(QFileInfo(perUser).isDir()); // created on the way
}

} // namespace
} // namespace quillet
