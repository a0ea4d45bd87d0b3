// The yardstick for start-up time: the least a Qt program can do to put a frameless, topmost strip
// on the screen.
#include <QApplication>
#include <QWidget>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QWidget strip(nullptr, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::Tool);
    strip.setWindowTitle(QStringLiteral("bare"));
    strip.setGeometry(102, 0, 819, 2);
    strip.show();
    return app.exec();
}
