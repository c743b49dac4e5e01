// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/UserDirs.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <cstdlib>

std::string PicturesFolder() {
    const char* env = std::getenv("XDG_PICTURES_DIR");
    if (env && env[0] == '/') return env;
    // The toolkit reads user-dirs.dirs; without an entry it answers
    // ~/Pictures, which counts only when the user has made it.
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    if (folder.isEmpty() || !QDir::isAbsolutePath(folder)) return std::string();
    if (QDir(folder) == QDir::home() || !QFileInfo(folder).isDir()) return std::string();
    return QDir::cleanPath(folder).toStdString();
}
