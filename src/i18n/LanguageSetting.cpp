/*
 * Keeps the chosen language number in a one-line text file in the settings folder. load puts it
 * into AppState.languageId and falls back to 1 when the file is missing or cannot be opened. save
 * writes the number padded with spaces and ended by CR LF, which is the form languageOf reads
 * back.
 */
#include "i18n/LanguageSetting.h"

#include <QFile>

#include "app/AppState.h"
#include "platform/Folders.h"

namespace qv {

LanguageSetting::LanguageSetting(const Folders& folders) : m_folders(folders) {}

QString LanguageSetting::path() const
{
    return m_folders.settingsFolder() + QStringLiteral("/idioma.txt");
}

// The file " 2 \r\n" is cut at the CR to " 2 ", its spaces are dropped to give "2", and the result
// is 2. A file written with LF only, "2\n", keeps its LF and so gives 1. Anything but exactly 2 or
// 3 gives 1.
std::uint8_t LanguageSetting::languageOf(const QByteArray& content)
{
    // Only the first line counts, and only CR ends it: an LF stays part of the line.
    QByteArray line =
        content.left(content.indexOf('\r') < 0 ? content.size() : content.indexOf('\r'));
    line.replace(' ', QByteArray());
    if (line == "2") return 2;
    if (line == "3") return 3;
    return 1;
}

void LanguageSetting::load(AppState& state) const
{
    QFile file(path());
    if (!file.exists() || !file.open(QIODevice::ReadOnly)) {
        state.languageId = 1;
        return;
    }
    state.languageId = languageOf(file.readAll());
}

void LanguageSetting::save(int languageNumber) const
{
    QFile file(path());
    // When the open fails, the old file stays as it was and no error is reported.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return;
    file.write(" " + QByteArray::number(languageNumber) + " \r\n");
}

}  // namespace qv
