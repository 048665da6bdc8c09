#include "app/about/DesktopUrl.h"

#include <QDir>
#include <QString>

QUrl DesktopUrl(const std::string& target) {
    const QString text = QString::fromStdString(target);
    const QUrl url(text, QUrl::StrictMode);
    // A one-letter "scheme" would be a drive letter, not a protocol.
    if (url.isValid() && url.scheme().size() > 1) {
        return url;
    }
    return QUrl::fromLocalFile(QDir::current().absoluteFilePath(text));
}
