/*
 * Reads and writes integers by key in an INI file, opening a fresh QSettings on each call so
 * nothing is kept between calls.
 */
#include "system/LayoutSettings.h"

#include <QSettings>

#include "system/Folders.h"

namespace qv {

LayoutSettings::LayoutSettings(const Folders& folders)
    : m_path(folders.configFolder() + QStringLiteral("/layout.ini"))
{
}

std::optional<int> LayoutSettings::number(const QString& key) const
{
    const QSettings settings(m_path, QSettings::IniFormat);
    bool ok = false;
    const int value = settings.value(key).toInt(&ok);
    // A missing key or a value that is not a number gives no value, never 0.
    if (!ok) return std::nullopt;
    return value;
}

void LayoutSettings::setNumber(const QString& key, int value)
{
    QSettings settings(m_path, QSettings::IniFormat);
    settings.setValue(key, value);
}

}  // namespace qv
