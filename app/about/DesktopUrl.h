#pragma once
// What the desktop's opener is given on systems without the Windows shell: a web address as it stands,
// a bare file name as a file of the current directory at the moment of the call.

#include <QUrl>

#include <string>

QUrl DesktopUrl(const std::string& target);
