// main() for the app tests: one offscreen QApplication for the whole run, then GoogleTest.
#include <QApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The desktop's per-user configuration (the session's autostart entries among it) is never the
    // real one of whoever runs the tests.
    QTemporaryDir desktopConfig;
    if (desktopConfig.isValid())
        qputenv("XDG_CONFIG_HOME", desktopConfig.path().toUtf8());
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
