// The baseline of the start-up benchmark: the least a Qt Widgets program does to show a window.
// Prints "shown" when the window is first shown, then quits.
#include <QApplication>
#include <QMainWindow>
#include <QTimer>

#include <cstdio>

namespace {

class Window final : public QMainWindow {
protected:
    void showEvent(QShowEvent* event) override
    {
        QMainWindow::showEvent(event);
        std::puts("shown");
        std::fflush(stdout);
        QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    }
};

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    Window window;
    window.resize(560, 360);
    window.show();
    return app.exec();
}
