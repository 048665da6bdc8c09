// Shows the About window on the current display and saves what it draws, for the desktop metainfo.
// Usage: ordelin_about_screenshot <file.png>   (under Xvfb: xvfb-run -a ordelin_about_screenshot about.png)

#include "app/about/ApplicationIcon.h"
#include "app/about/TfrmAbout.h"

#include <QApplication>
#include <QTimer>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc != 2) {
        return 2;
    }
    QApplication::setWindowIcon(ApplicationIcon());
    TfrmAbout form;
    form.show();
    int status = 1;
    QTimer::singleShot(500, &form, [&] {
        status = form.grab().save(QString::fromLocal8Bit(argv[1])) ? 0 : 1;
        QApplication::quit();
    });
    QApplication::exec();
    return status;
}
