#include "i18n/LanguageSetting.h"

#include <QFile>

#include "system/AppState.h"
#include "system/Folders.h"

namespace qv {

LanguageSetting::LanguageSetting(const Folders& folders) : m_folders(folders) {}

QString LanguageSetting::path() const
{
    return m_folders.settingsFolder() + QStringLiteral("/idioma.txt");
}

std::uint8_t LanguageSetting::languageOf(const QByteArray& content)
{
    // Only the first line counts, and only CR ends it: an LF stays part of the line.
    const qsizetype end = content.indexOf('\r');
    QByteArray line = content.left(end < 0 ? content.size() : end);
    line.replace(' ', QByteArray());
    if (line == "2") return 2;
    if (line == "3") return 3;
    return 1;
}

void LanguageSetting::load(AppState& state) const
{
    QFile file(path());
    if (!file.open(QIODevice::ReadOnly)) {  // missing or unreadable
        state.languageId = 1;
        return;
    }
    state.languageId = languageOf(file.readAll());
}

void LanguageSetting::save(int languageNumber) const
{
    QFile file(path());
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return;
    file.write(" " + QByteArray::number(languageNumber) + " \r\n");
}

}  // namespace qv
