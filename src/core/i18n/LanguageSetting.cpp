#include "i18n/LanguageSetting.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "system/AppState.h"
#include "system/Folders.h"
#include "system/SafeFileWriter.h"
#include "system/UntrustedFile.h"

namespace qv {

namespace {

const QLatin1String kFileName("/idioma.txt");

// At most kMaxBytes of a regular file, which the user may have linked there; false
// when there is no regular file to read.
bool readStart(const QString& path, QByteArray& content)
{
    UntrustedFile file(path, LanguageSetting::kMaxBytes, UntrustedFile::Links::Follow);
    const bool read = file.readStart() == UntrustedFile::Status::Read;
    content = file.bytes();
    return read;
}

}  // namespace

LanguageSetting::LanguageSetting(const Folders& folders) : m_folders(folders) {}

QString LanguageSetting::path() const { return m_folders.settingsFolder() + kFileName; }

QString LanguageSetting::fallbackPath() const { return m_folders.configFolder() + kFileName; }

bool LanguageSetting::hasSeparateFallback() const
{
    const QString settings = m_folders.settingsFolder();
    const QString config = m_folders.configFolder();
    if (config.isEmpty() || QDir::cleanPath(settings) == QDir::cleanPath(config)) return false;
    // The same folder under another name (a link) holds the same file: removing the
    // "fallback" would remove the choice just written.
    const QString canonical = QFileInfo(config).canonicalFilePath();
    return canonical.isEmpty() || canonical != QFileInfo(settings).canonicalFilePath();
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
    QByteArray content;
    // Missing, unreadable or not a regular file: nothing read, Portuguese.
    if (!(hasSeparateFallback() && readStart(fallbackPath(), content))) readStart(path(), content);
    state.languageId = languageOf(content);
}

void LanguageSetting::save(int languageNumber) const
{
    const QByteArray content = " " + QByteArray::number(languageNumber) + " \r\n";
    const bool separate = hasSeparateFallback();
    if (SafeFileWriter(path()).write(content)) {
        if (separate && QFileInfo(fallbackPath()).exists() && !QFile::remove(fallbackPath())) {
            // A copy that stays would hide this choice: it says the same instead.
            SafeFileWriter(fallbackPath()).write(content);
        }
        return;
    }
    if (!separate) return;
    QDir().mkpath(m_folders.configFolder());
    SafeFileWriter(fallbackPath()).write(content);
}

}  // namespace qv
