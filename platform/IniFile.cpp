// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/IniFile.h"

#include <QSettings>
#include <QString>

// Typed reads and writes of an INI file through QSettings, where writes stay in memory until
// synced.
struct TIniFile::Impl {
    explicit Impl(const std::string& path) : Settings(QString::fromStdString(path), QSettings::IniFormat) {}
    QSettings Settings;
};

TIniFile::TIniFile(const std::string& path) : P(std::make_unique<Impl>(path)) {}
TIniFile::~TIniFile() = default;

int TIniFile::ReadInteger(const std::string& key, int fallback) const {
    bool ok = false;
    // A missing key yields an empty string, which fails to parse like "12x" does, so both give the
    // fallback.
    const int value = P->Settings.value(QString::fromStdString(key)).toString().toInt(&ok);
    return ok ? value : fallback;
}

bool TIniFile::ReadBool(const std::string& key, bool fallback) const {
    const QString value = P->Settings.value(QString::fromStdString(key)).toString();
    // Only these exact lower-case words count, the form setValue stores a bool in; "1" or "True"
    // gives the fallback.
    if (value == QLatin1String("true")) return true;
    if (value == QLatin1String("false")) return false;
    return fallback;
}

void TIniFile::WriteInteger(const std::string& key, int value) { P->Settings.setValue(QString::fromStdString(key), value); }

void TIniFile::WriteBool(const std::string& key, bool value) { P->Settings.setValue(QString::fromStdString(key), value); }

bool TIniFile::UpdateFile() {
    // The status is meaningful only after sync, which does the writing and also takes in changes
    // other programs made.
    P->Settings.sync();
    return P->Settings.status() == QSettings::NoError;
}
